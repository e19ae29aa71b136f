#include "shell/PanelHitTest.h"

#include <gtest/gtest.h>

namespace meterix {
namespace {

TEST(PanelHits, BarBandIsAtTheTopOrTheBottomOfTheWindow) {
    const QSizeF window(398, 440);
    EXPECT_TRUE(PanelHitTest::isLocationInsideBar({0, 58}, window, false, 58));
    EXPECT_TRUE(PanelHitTest::isLocationInsideBar({398, 0}, window, false, 58));
    EXPECT_FALSE(PanelHitTest::isLocationInsideBar({10, 58.5}, window, false, 58));
    EXPECT_FALSE(PanelHitTest::isLocationInsideBar({398.5, 10}, window, false, 58));
    EXPECT_FALSE(PanelHitTest::isLocationInsideBar({-0.5, 10}, window, false, 58));
    EXPECT_TRUE(PanelHitTest::isLocationInsideBar({10, 382}, window, true, 58));
    EXPECT_FALSE(PanelHitTest::isLocationInsideBar({10, 381}, window, true, 58));
    // With the cat the band is 78.
    EXPECT_TRUE(PanelHitTest::isLocationInsideBar({10, 78}, window, false, 78));
}

TEST(PanelHits, CardColumnIsTheCentredCardWidthBesideTheBand) {
    const QSizeF window(398, 440);
    EXPECT_FALSE(PanelHitTest::isLocationInsideCard({199, 200}, window, false, 58, false));
    EXPECT_TRUE(PanelHitTest::isLocationInsideCard({40, 58}, window, false, 58, true));
    EXPECT_TRUE(PanelHitTest::isLocationInsideCard({358, 440}, window, false, 58, true));
    EXPECT_FALSE(PanelHitTest::isLocationInsideCard({39.5, 200}, window, false, 58, true));
    EXPECT_FALSE(PanelHitTest::isLocationInsideCard({358.5, 200}, window, false, 58, true));
    EXPECT_FALSE(PanelHitTest::isLocationInsideCard({199, 57}, window, false, 58, true));
    EXPECT_TRUE(PanelHitTest::isLocationInsideCard({199, 382}, window, true, 58, true));
    EXPECT_FALSE(PanelHitTest::isLocationInsideCard({199, 383}, window, true, 58, true));
}

TEST(PanelHits, BarPartOfAWindowWithACard) {
    const QRectF panel(521, 29, 398, 440);
    EXPECT_EQ(PanelHitTest::barFrameWithin(panel, QSizeF(280, 74), false),
              QRectF(580, 29, 280, 74));
    EXPECT_EQ(PanelHitTest::barFrameWithin(panel, QSizeF(280, 74), true),
              QRectF(580, 395, 280, 74));
}

// Under a reparenting window manager what was last heard of the window's
// place can be stale; an event of the window's own tells where it stands.
TEST(PanelHits, TheWindowStandsWhereItsOwnEventSaysItDoes) {
    const QRectF known(0, 0, 280, 94); // heard of last: the manager's frame origin
    const struct {
        std::optional<QPointF> location; // in the window; none: another window's event
        QRectF frame;
    } rows[] = {
        {QPointF(30, 57), QRectF(580, 4, 280, 94)},
        {std::nullopt, known},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PanelHitTest::frameUnder(known, QPointF(610, 61), row.location), row.frame);
}

} // namespace
} // namespace meterix
