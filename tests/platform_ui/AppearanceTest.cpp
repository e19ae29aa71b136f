#include "platform/ui/Appearance.h"

#include <QApplication>
#include <QWidget>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace meterix {
namespace {

using Scheme = Appearance::Scheme;

// The portal's preference decides; without one (0, or a value it does not
// define) the palette's lightness does, 128 the first light value; with
// neither, light.
TEST(Appearance, TheSchemeIsResolvedFromThePortalThenThePalette) {
    struct Row {
        std::optional<uint> portal;
        std::optional<QColor> window;
        Scheme scheme;
    };
    const Row rows[] = {
        {1u, QColor(240, 240, 240), Scheme::dark},
        {2u, QColor(30, 30, 30), Scheme::light},
        {0u, QColor(30, 30, 30), Scheme::dark},
        {std::nullopt, QColor(240, 240, 240), Scheme::light},
        {std::nullopt, QColor::fromHsl(0, 0, 127), Scheme::dark},
        {std::nullopt, QColor::fromHsl(0, 0, 128), Scheme::light},
        {std::nullopt, std::nullopt, Scheme::light},
        {0u, QColor(), Scheme::light},
        {7u, std::nullopt, Scheme::light},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Appearance::resolve(r.portal, r.window), r.scheme)
            << r.portal.value_or(99) << " " << (r.window ? r.window->lightness() : -1);
}

TEST(Appearance, PortalChangesAreAnnouncedOncePerRealChange) {
    Appearance appearance(std::nullopt);
    QSignalSpy changed(&appearance, &Appearance::changed);
    appearance.applyPortalColorScheme(1u);
    EXPECT_EQ(appearance.scheme(), Scheme::dark);
    appearance.applyPortalColorScheme(1u);
    EXPECT_EQ(changed.count(), 1);
    appearance.applyPortalColorScheme(2u);
    EXPECT_EQ(appearance.scheme(), Scheme::light);
    EXPECT_EQ(changed.count(), 2);
}

TEST(Appearance, DarkPaletteIsFollowedWhenThePortalSaysNothing) {
    const QPalette original = QApplication::palette();
    Appearance appearance(std::nullopt);
    EXPECT_EQ(appearance.scheme(), Scheme::light); // the offscreen platform's palette is light
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(28, 28, 30));
    QApplication::setPalette(dark);
    EXPECT_EQ(appearance.scheme(), Scheme::dark);
    appearance.applyPortalColorScheme(2u); // an explicit preference wins
    EXPECT_EQ(appearance.scheme(), Scheme::light);
    QApplication::setPalette(original);
}

TEST(Appearance, ReducedMotionFollowsTheDesktopsAnimationSwitch) {
    Appearance appearance(std::nullopt);
    EXPECT_FALSE(appearance.reduceMotion());
    appearance.applyPortalAnimationsEnabled(false);
    EXPECT_TRUE(appearance.reduceMotion());
    appearance.applyPortalAnimationsEnabled(true);
    EXPECT_FALSE(appearance.reduceMotion());
    appearance.applyPortalAnimationsEnabled(false);
    appearance.applyPortalAnimationsEnabled(std::nullopt); // the setting vanished: animate
    EXPECT_FALSE(appearance.reduceMotion());
}

class PaintCounter final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(Appearance, AChangeRepaintsEveryWidget) {
    Appearance appearance(std::nullopt);
    PaintCounter widget;
    widget.resize(20, 20);
    widget.show();
    QCoreApplication::processEvents();
    const int before = widget.paints;
    appearance.applyPortalColorScheme(2u); // no change: nothing to redraw
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.paints, before);
    appearance.applyPortalColorScheme(1u);
    QCoreApplication::processEvents();
    EXPECT_GT(widget.paints, before);
    widget.hide();
}

} // namespace
} // namespace meterix
