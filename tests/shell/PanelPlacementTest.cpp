#include "shell/PanelPlacement.h"

#include "PanelControllerFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace meterix {
namespace {

using PanelPlacing = test::PanelControllerFixture;
using Kind = PanelPlacement::InitialPlacement::Kind;

// MARK: - First placement

// The bar's first frame at launch, and its frame once the content reports its
// size: never saved, since the user did not move it. Unsaved, it is centred 4
// below the visible top; a saved frame high on the screen keeps its left and
// top edges as it grows, one low on the screen its left and bottom edges (the
// card opens upward); a saved size of ten or less takes the saved origin at
// the default size; a negative coordinate counts as unsaved.
TEST_F(PanelPlacing, TheSavedFrameDecidesTheFirstPlacementAndWhichEdgesStayAsItGrows) {
    struct Row {
        std::optional<QRectF> saved;
        QRectF launched;
        QSizeF content;
        QRectF grown;
        bool upward;
    };
    const Row rows[] = {
        {std::nullopt, QRectF(530, 29, 380, 58), QSizeF(280.5, 74), QRectF(580, 29, 280, 74), false},
        {QRectF(100, 200, 300, 74), QRectF(100, 200, 300, 74), QSizeF(351.5, 100), QRectF(100, 200, 351, 100), false},
        {QRectF(100, 700, 300, 74), QRectF(100, 700, 300, 74), QSizeF(351.5, 100), QRectF(100, 674, 351, 100), true},
        {QRectF(300, 300, 10, 74), QRectF(300, 300, 380, 58), QSizeF(209.5, 74), QRectF(300, 300, 209, 74), false},
        {QRectF(-1, 300, 300, 74), QRectF(530, 29, 380, 58), QSizeF(280.5, 74), QRectF(580, 29, 280, 74), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.saved.value_or(QRectF())));
        if (r.saved) save(r.saved->x(), r.saved->y(), r.saved->width(), r.saved->height());
        const QRectF before = saved();
        auto& c = launch();
        ASSERT_TRUE(panel_);
        EXPECT_EQ(panel_->frame(), r.launched);
        EXPECT_FALSE(panel_->isRevealed());
        c.updateContentSize(r.content);
        EXPECT_EQ(panel_->frame(), r.grown);
        EXPECT_EQ(c.opensUpward(), r.upward);
        EXPECT_EQ(saved(), before);
    }
    EXPECT_EQ(PanelPlacement::chooseInitialPlacement(300, -0.5, 300, 74, engine_).placement.kind, Kind::topCenter);
}

TEST_F(PanelPlacing, WithoutScreensTheFirstPlacementUsesTheFallbackFrame) {
    screens_.clear();
    const auto choice = PanelPlacement::chooseInitialPlacement(100, 100, 300, 74, engine_);
    EXPECT_EQ(choice.placement.kind, Kind::topCenter);
    EXPECT_EQ(choice.initialFrame, QRectF(530, 4, 380, 58));
}

TEST_F(PanelPlacing, SavedFrameOffEveryScreenFallsBackToOriginThenTopCentre) {
    // The frame reaches no screen, but its origin at the default size does.
    auto c = PanelPlacement::chooseInitialPlacement(1430, 100, 4000, 74, engine_);
    EXPECT_EQ(c.placement.kind, Kind::restored); // its first ten pixels are on the screen
    c = PanelPlacement::chooseInitialPlacement(1500, 100, 300, 74, engine_);
    EXPECT_EQ(c.placement.kind, Kind::topCenter);
    c = PanelPlacement::chooseInitialPlacement(1420, 850, 5, 5, engine_);
    EXPECT_EQ(c.placement.kind, Kind::restoredOrigin);
    EXPECT_EQ(c.initialFrame, QRectF(1420, 850, 380, 58));
}

TEST_F(PanelPlacing, AbsurdOrUnreadableSavedValuesCountAsUnset) {
    // Four times the largest screen is the most a saved value may reach.
    auto choose = [this](double x, double y, double w, double h) {
        return PanelPlacement::chooseInitialPlacement(x, y, w, h, engine_).placement.kind;
    };
    EXPECT_EQ(choose(100, 100, 1e300, 74), Kind::restoredOrigin);
    EXPECT_EQ(choose(100, 100, 300, 6000), Kind::restoredOrigin);
    EXPECT_EQ(choose(100, 100, 300, 5760), Kind::restored);
    EXPECT_EQ(choose(1e300, 100, 300, 74), Kind::topCenter);
    EXPECT_EQ(choose(100, std::numeric_limits<double>::infinity(), 300, 74), Kind::topCenter);
    EXPECT_EQ(choose(100, 100, std::nan(""), 74), Kind::restoredOrigin);

    // The settings file itself says "inf" and "nan": read back as never saved.
    settings_->setValue(QStringLiteral("panelOriginX"), QStringLiteral("inf"));
    settings_->setValue(QStringLiteral("panelOriginY"), QStringLiteral("nan"));
    settings_->setValue(QStringLiteral("panelWidth"), QStringLiteral("1e308"));
    settings_->setValue(QStringLiteral("panelHeight"), QStringLiteral("74"));
    launch();
    EXPECT_EQ(panel_->frame(), QRectF(530, 29, 380, 58));
}

} // namespace
} // namespace meterix
