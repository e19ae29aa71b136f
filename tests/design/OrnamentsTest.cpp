#include "core/L10n.h"
#include "core/Localization.h"
#include "platform/ui/Appearance.h"
#include "design/EndlessPulse.h"
#include "design/GrabberHandle.h"
#include "design/HairlineDivider.h"
#include "design/LiquidCapsuleGauge.h"
#include "design/LiveActivityDot.h"
#include "design/PressableButton.h"

#include "support/FakeClock.h"
#include "support/Speaking.h"
#include "support/gui/GrabSupport.h"
#include "support/gui/Pulses.h"
#include "support/gui/Looks.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <cmath>

namespace meterix {
namespace {

class Ornaments : public ::testing::Test {
protected:
    void SetUp() override { test::showLook(Appearance::Scheme::light); }
    void TearDown() override {
        test::showLook(std::nullopt);
        test::reduceMotion(std::nullopt);
        test::speak();
    }
};

TEST_F(Ornaments, GrabberGrowsAndDarkensWhenActive) {
    GrabberHandle grabber(Appearance::shared(), false);
    const double idleHeight = grabber.currentHeight(), idleOpacity = grabber.currentOpacity();
    EXPECT_FALSE(grabber.isActive());
    grabber.setActive(true); // not on screen: at once
    EXPECT_TRUE(grabber.isActive());
    EXPECT_GT(grabber.currentHeight(), idleHeight);
    EXPECT_GT(grabber.currentOpacity(), idleOpacity);
    EXPECT_EQ(grabber.sizeHint().height(), qCeil(grabber.currentHeight())); // room for the grown handle

    GrabberHandle shown(Appearance::shared(), false);
    shown.show();
    shown.setActive(true); // on screen: the hover spring carries it
    EXPECT_DOUBLE_EQ(shown.currentHeight(), idleHeight); // not there yet
    shown.hide();
}

TEST_F(Ornaments, GrabberPaintsItsCapsuleOnly) {
    GrabberHandle idle(Appearance::shared(), false);
    const QImage img = test::renderWidget(idle, 4.0);
    // 12 of 15 high: the top row stays clear, the middle is inked.
    EXPECT_EQ(qAlpha(img.pixel(6, 2)), 0);
    EXPECT_GT(qAlpha(img.pixel(6, 30)), 0);
}

// A repaint that misses where a pressable control draws (a neighbour's
// reaching over its margin) leaves its content undrawn.
TEST_F(Ornaments, APressableDrawsOnlyForRepaintsThatReachItsContent) {
    struct Inset final : PressableButton {
        int drawn = 0;
        void paintContent(QPainter&, const QRectF&) override { ++drawn; }
        QRectF contentBounds() const override { return QRectF(rect()).adjusted(0, 10, 0, 0); }
    } button;
    button.resize(40, 30);
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    struct Row {
        QRegion region;
        int drawn;
    };
    for (const Row& r : {Row{QRegion(0, 0, 40, 4), 0}, Row{QRegion(0, 0, 40, 12), 1}, Row{QRegion(0, 20, 40, 4), 1}}) {
        button.drawn = 0;
        button.render(&image, QPoint(), r.region);
        EXPECT_EQ(button.drawn, r.drawn) << r.region.boundingRect().height();
    }
}

TEST_F(Ornaments, HairlineDividerFadesOutAtBothEnds) {
    HairlineDivider divider(Appearance::shared(), 14);
    const QImage img = test::renderWidget(divider, 2.0);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(0, img.height() - 1)), 0);
    EXPECT_GT(qAlpha(img.pixel(0, img.height() / 2)) + qAlpha(img.pixel(1, img.height() / 2)), 0);
}

TEST_F(Ornaments, CapsuleGaugeIsNeverNarrowerThanItIsHigh) {
    // Fill widths of a 100 x 8 gauge: at least a circle, at most the gauge.
    for (const auto& [percentage, fill] : {std::pair{0.0, 8.0}, {5.0, 8.0}, {50.0, 50.0}, {150.0, 100.0}, {std::nan(""), 100.0}})
        EXPECT_DOUBLE_EQ(LiquidCapsuleGauge::fillWidth(percentage, 100, 8), fill) << percentage;
    LiquidCapsuleGauge gauge(Appearance::shared(), -5, {QColor(0x28CD41), QColor(0x188028)}, 100, 8, false);
    EXPECT_DOUBLE_EQ(gauge.percentage(), 0);
    const QImage empty = test::renderWidget(gauge, 2);
    EXPECT_GT(empty.pixelColor(8, 8).green(), 150); // the circle at the leading end
    EXPECT_LT(empty.pixelColor(100, 8).green(), 60); // only track further on
    gauge.setPercentage(70); // not on screen: at once
    const QImage filled = test::renderWidget(gauge, 2);
    EXPECT_GT(filled.pixelColor(130, 8).green(), 100);
    LiquidCapsuleGauge glowing(Appearance::shared(), 40, {QColor(0xFF453A), QColor(0xB31B1B)}, 100, 8, true);
    test::saveGrab(test::sheet({empty, filled, test::renderWidget(glowing, 2)}, Qt::white), QStringLiteral("capsule-gauges"));
}

TEST_F(Ornaments, TheLiveDotPulsesOnScreenWithMotionAndIsNamedInTheLanguageHandedIn) {
    Localization language(std::make_shared<QSettings>(QDir::temp().filePath(QStringLiteral("dot-language.ini")),
                                                      QSettings::IniFormat),
                          [] { return QStringList(); });
    language.assignPreference(AppLanguage::korean);
    test::MillisecondClock clock;
    LiveActivityDot dot(Appearance::shared(), language, clock, Qt::green);
    EXPECT_EQ(dot.accessibleName(), QStringLiteral("사용량 새로고침 중"));
    language.assignPreference(AppLanguage::english);
    EXPECT_EQ(dot.accessibleName(), QStringLiteral("Refreshing usage"));
    EXPECT_FALSE(dot.pulsing()); // until it is shown
    dot.show();
    EXPECT_TRUE(dot.pulsing());
    // The halo swells out of the core and fades away, and starts again from
    // rest every 1.4 s.
    const auto frameAt = [&](qint64 ms) {
        clock.ms = ms;
        test::stepPulses(dot);
        return test::renderWidget(dot, 8);
    };
    const auto ink = [](const QImage& image) { return test::inkIn(image, image.rect()); };
    const QImage rest = frameAt(0), swelling = frameAt(350), fading = frameAt(1330);
    EXPECT_GT(ink(swelling), ink(rest));
    EXPECT_LT(ink(fading), ink(swelling));
    EXPECT_GT(test::worstDifference(fading, rest), 0);
    EXPECT_EQ(test::worstDifference(frameAt(1400), rest), 0);
    EXPECT_EQ(test::worstDifference(frameAt(1750), swelling), 0);
    dot.hide();
    EXPECT_FALSE(dot.pulsing());
    test::reduceMotion(true);
    dot.show();
    EXPECT_FALSE(dot.pulsing());
}

TEST_F(Ornaments, PulsePhases) {
    const QEasingCurve linear(QEasingCurve::Linear);
    EXPECT_DOUBLE_EQ(EndlessPulse::valueAtPhase(0.5, linear, true), 1.0);
    EXPECT_DOUBLE_EQ(EndlessPulse::valueAtPhase(0.75, linear, true), 0.5);
    EXPECT_DOUBLE_EQ(EndlessPulse::valueAtPhase(0.75, linear, false), 0.75);
    EXPECT_DOUBLE_EQ(EndlessPulse::valueAtPhase(std::nan(""), linear, false), 0.0);
}

} // namespace
} // namespace meterix
