#include "shell/PanelReanchor.h"
#include "shell/PanelHitTest.h"

#include "PanelControllerFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace meterix {
namespace {

using PanelReanchoring = test::PanelControllerFixture;
using test::kExternal;
using test::kLaptop;

// MARK: - Screens

TEST_F(PanelReanchoring, DisplayChangeWithACardAboveKeepsTheBarUnderIt) {
    screens_ = {kLaptop, kExternal};
    save(2000, 900, 280, 74); // low on the external display: the card opens upward
    auto& c = launch();
    c.updateContentSize(QSizeF(280.5, 74));
    c.checkPlacementDirection();
    ASSERT_TRUE(c.opensUpward());
    selected_ = true;
    c.updateContentSize(QSizeF(398, 440));
    ASSERT_EQ(panel_->frame(), QRectF(1941, 534, 398, 440));

    screens_ = {kLaptop};
    c.screenParametersChanged();
    const QRectF resting(1152, 818, 280, 74);
    // The whole window moved with the bar: the bar's part is the resting frame.
    EXPECT_EQ(PanelHitTest::barFrameWithin(panel_->frame(), resting.size(), true), resting);
}

TEST_F(PanelReanchoring, DisplayChangeOntoAHalfPixelEdgeLeavesTheBarAtWholePixels) {
    save(580, 29, 280, 74);
    auto& c = launch();
    c.updateContentSize(QSizeF(280.5, 74));
    ASSERT_EQ(panel_->frame(), QRectF(580, 29, 280, 74));
    screens_ = {{QRectF(0, 0, 1440, 900), QRectF(0, 40.5, 1440, 859.5)}}; // a taller panel at 1.5 times the scale
    c.screenParametersChanged(); // the bar's top comes back 8 below 40.5
    EXPECT_EQ(panel_->frame(), QRectF(580, 49, 280, 74));
}

TEST_F(PanelReanchoring, DisplayChangeThatLeavesTheBarInPlaceWritesNothing) {
    auto& c = launch();
    c.updateContentSize(QSizeF(280.5, 74));
    const int changes = panel_->frameChanges;
    prefs_.setPanelOriginX(1); // something else wrote it: a no-op pass must not repair it
    c.screenParametersChanged();
    EXPECT_EQ(panel_->frameChanges, changes);
    EXPECT_DOUBLE_EQ(prefs_.panelOriginX(), 1);
}

// Only a drag saves where the bar stands. A smaller screen moves the bar to
// where it fits and writes nothing; when the room comes back, within the run
// or at the next start, the bar is where the user left it, or at the top
// centre while the user never moved it.
TEST_F(PanelReanchoring, ScreensMoveTheBarWithoutSavingAndGiveItsPlaceBack) {
    const ScreenArea small{QRectF(0, 0, 960, 540), QRectF(0, 0, 960, 540)};
    const QSizeF bar(900.5, 74); // thirteen segments
    struct Row {
        const char* name;
        std::optional<QRectF> saved; // the user's last drop, if any
        QRectF onLaptop;             // where the bar stands with room for it
    };
    const QList<Row> rows{
        {"never moved: the top centre", std::nullopt, QRectF(270, 29, 900, 74)},
        {"left on the right of the laptop", QRectF(500, 400, 900, 74), QRectF(500, 400, 900, 74)},
        {"left low on the laptop", QRectF(20, 780, 900, 74), QRectF(20, 780, 900, 74)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.saved) save(r.saved->x(), r.saved->y(), r.saved->width(), r.saved->height());
        else save(-1, -1, -1, -1);
        const QRectF before = saved();
        auto onScreen = [&] {
            EXPECT_TRUE(small.visibleFrame.contains(panel_->frame())) << panel_->frame().x();
            EXPECT_EQ(saved(), before);
        };

        screens_ = {kLaptop};
        auto& c = launch();
        c.updateContentSize(bar);
        EXPECT_EQ(panel_->frame(), r.onLaptop);
        screens_ = {small};
        c.screenParametersChanged();
        onScreen();
        c.updateContentSize(QSizeF(880.5, 74)); // a size report on the small screen saves nothing either
        onScreen();
        c.updateContentSize(bar);
        screens_ = {kLaptop};
        c.screenParametersChanged();
        EXPECT_EQ(panel_->frame(), r.onLaptop);

        screens_ = {small}; // the next start on the small screen, and the one after on the laptop
        launch().updateContentSize(bar);
        onScreen();
        screens_ = {kLaptop};
        launch().updateContentSize(bar);
        EXPECT_EQ(panel_->frame(), r.onLaptop);
        EXPECT_EQ(saved(), before);
    }
}

} // namespace
} // namespace meterix
