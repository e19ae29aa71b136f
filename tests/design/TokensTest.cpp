#include "design/AmbientElevation.h"
#include "design/MeterixFont.h"
#include "design/ShadowCache.h"
#include "design/Surface.h"

#include "support/WaitUntil.h"
#include "support/gui/GrabSupport.h"
#include "support/gui/Looks.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QRawFont>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace meterix {
namespace {

using Scheme = Appearance::Scheme;

class Tokens : public ::testing::Test {
protected:
    void TearDown() override { test::showLook(std::nullopt); }
};

TEST_F(Tokens, OpacityMultipliesAndIsHeldWithinRange) {
    EXPECT_NEAR(withOpacity(QColor::fromRgbF(0, 0, 0, 0.5f), 0.5).alphaF(), 0.25, 0.005);
    EXPECT_EQ(withOpacity(Qt::red, 3).alpha(), 255);
    EXPECT_EQ(withOpacity(Qt::red, -1).alpha(), 0);
}

TEST_F(Tokens, FontSizesAreLogicalPixels) {
    EXPECT_GT(MeterixFont::pointSizeForPixels(-3, 0), 0); // never a null size, whatever the screen says
    for (const auto& [font, pixels] : {std::pair{MeterixFont::hero(), 28.0}, std::pair{MeterixFont::barValue(), 11.5},
                                       std::pair{MeterixFont::sectionHeader(), 9.5}}) {
        // Rendered at the requested pixel size, not a third larger.
        EXPECT_NEAR(QFontInfo(font).pixelSize(), pixels, 1.0);
    }
}

TEST_F(Tokens, TheRoundedFaceCoversHangul) {
    const QFont font = MeterixFont::row();
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("NanumSquareRound")) << "fonts-nanum is not installed";
    const QRawFont raw = QRawFont::fromFont(font);
    EXPECT_TRUE(raw.supportsCharacter(QChar(0xD55C))); // 한
    EXPECT_TRUE(raw.supportsCharacter(QChar('%')));
}

TEST_F(Tokens, SectionHeaderStyle) {
    const QFont f = MeterixFont::sectionHeaderStyle();
    // Mixed case is shown upper-cased: it measures like the upper-case text.
    const QFontMetricsF fm(f);
    EXPECT_DOUBLE_EQ(fm.horizontalAdvance(QStringLiteral("Quota")), fm.horizontalAdvance(QStringLiteral("QUOTA")));
}

TEST_F(Tokens, ElevationIsClampedBelowAtZero) {
    for (const double below : {-2.0, std::nan("")})
        EXPECT_EQ(ambientElevation(below).layers(Scheme::light), AmbientElevation(0).layers(Scheme::light)) << below;
    EXPECT_TRUE(std::isfinite(AmbientElevation(INFINITY).margins().bottom()));
}

TEST_F(Tokens, ElevationLayers) {
    const auto one = AmbientElevation(1).layers(Scheme::light);
    EXPECT_GT(one[0].radius, 0);
    // The contact layer stays at elevation 0; the others collapse under the surface.
    const auto zero = AmbientElevation(0).layers(Scheme::dark);
    EXPECT_DOUBLE_EQ(zero[0].radius, 0);
    EXPECT_DOUBLE_EQ(zero[1].offsetY, 0);
    EXPECT_DOUBLE_EQ(zero[2].radius, one[2].radius);
    EXPECT_EQ(zero[2].color, Surface::color(Surface::Token::shadowContact, Scheme::dark));
}

QImage shadowOf(double elevation) {
    QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    AmbientElevation(elevation).paint(p, QRectF(60, 60, 80, 40), 10, Appearance::shared().scheme());
    return img;
}

TEST_F(Tokens, ShadowsFallBelowAndOutsideTheSurface) {
    test::showLook(Scheme::light);
    const QImage img = shadowOf(1);
    EXPECT_EQ(qAlpha(img.pixel(100, 80)), 0); // nothing drawn on the surface itself
    const int below = qAlpha(img.pixel(100, 108));
    const int above = qAlpha(img.pixel(100, 52));
    EXPECT_GT(below, 0);
    EXPECT_GT(below, above);
    // A negative lift draws exactly what elevation 0 draws.
    EXPECT_EQ(shadowOf(-2), shadowOf(0));
    EXPECT_NE(shadowOf(0), shadowOf(1));
    EXPECT_GT(AmbientElevation(1).margins().bottom(), AmbientElevation(1).margins().top());
}

TEST_F(Tokens, ShadowsAreBlurredOnceAndReused) {
    test::forgetDrawnImages();
    const auto first = ShadowCache::roundedRect(QSizeF(40, 20), 5, 6, QColor(0, 0, 0, 100), 1.0);
    const auto again = ShadowCache::roundedRect(QSizeF(40, 20), 5, 6, QColor(0, 0, 0, 100), 1.0);
    EXPECT_EQ(first.pixmap.cacheKey(), again.pixmap.cacheKey());
    const auto sharper = ShadowCache::roundedRect(QSizeF(40, 20), 5, 6, QColor(0, 0, 0, 100), 2.0); // another pixel ratio
    EXPECT_NE(sharper.pixmap.cacheKey(), first.pixmap.cacheKey());
    // Both are held.
    EXPECT_EQ(ShadowCache::roundedRect(QSizeF(40, 20), 5, 6, QColor(0, 0, 0, 100), 1.0).pixmap.cacheKey(),
              first.pixmap.cacheKey());
}

TEST_F(Tokens, LargeShadowsAreLetGoOnceNoneIsAskedForAndBlurredAlikeWhenAskedAgain) {
    test::forgetDrawnImages();
    const QColor ink(0, 0, 0, 100);
    const auto small = ShadowCache::roundedRect(QSizeF(40, 20), 5, 6, ink, 1.0);    // ~10 KB
    const auto large = ShadowCache::roundedRect(QSizeF(400, 60), 17, 15, ink, 1.0); // ~190 KB
    // The grace runs on the application's timer; its end is brought forward
    // rather than waited for.
    auto* release = QCoreApplication::instance()->findChild<QTimer*>(QStringLiteral("shadowCacheRelease"));
    ASSERT_NE(release, nullptr);
    EXPECT_TRUE(release->isActive());
    EXPECT_EQ(release->interval(), 10000);
    release->start(0);
    EXPECT_TRUE(test::waitUntil([&] { return !release->isActive(); }));
    EXPECT_EQ(ShadowCache::roundedRect(QSizeF(40, 20), 5, 6, ink, 1.0).pixmap.cacheKey(),
              small.pixmap.cacheKey());
    const auto again = ShadowCache::roundedRect(QSizeF(400, 60), 17, 15, ink, 1.0);
    EXPECT_NE(again.pixmap.cacheKey(), large.pixmap.cacheKey());
    EXPECT_EQ(again.pixmap.toImage(), large.pixmap.toImage());
    EXPECT_EQ(ShadowCache::roundedRect(QSizeF(400, 60), 17, 15, ink, 1.0).pixmap.cacheKey(), again.pixmap.cacheKey());
    EXPECT_EQ(release->interval(), 10000); // asked for again: the whole grace anew
}

TEST_F(Tokens, ANewLookForgetsEveryCachedShadow) {
    test::showLook(Scheme::light);
    const auto shadow = [] { return ShadowCache::roundedRect(QSizeF(40, 20), 5, 6, QColor(0, 0, 0, 100), 1.0); };
    const qint64 light = shadow().pixmap.cacheKey();
    ASSERT_EQ(shadow().pixmap.cacheKey(), light);
    test::showLook(Scheme::dark);
    EXPECT_NE(shadow().pixmap.cacheKey(), light);
}

// A 10 x 10 square's shadow: its ink spread evenly into the padding and kept;
// too small a blur leaves the edge sharp.
TEST_F(Tokens, AShadowSpreadsItsInkSymmetricallyAndKeepsIt) {
    const QImage soft = ShadowCache::roundedRect(QSizeF(10, 10), 0, 6, Qt::black, 1.0).pixmap.toImage();
    const auto ink = [&soft](int x, int y) { return qAlpha(soft.pixel(x, y)); }; // the square spans 10..19
    qint64 total = 0;
    for (int y = 0; y < soft.height(); ++y)
        for (int x = 0; x < soft.width(); ++x) total += ink(x, y);
    EXPECT_NEAR(double(total), 100 * 255, 100 * 255 * 0.02);
    EXPECT_LT(ink(15, 15), 255);
    EXPECT_GT(ink(6, 15), 0);
    EXPECT_NEAR(ink(6, 15), ink(23, 15), 2);
    EXPECT_NEAR(ink(15, 6), ink(15, 23), 2);
    const QImage sharp = ShadowCache::roundedRect(QSizeF(10, 10), 0, 0.5, Qt::black, 1.0).pixmap.toImage();
    EXPECT_EQ(qAlpha(sharp.pixel(1, 5)), 0); // padding 2: the square spans 2..11
    EXPECT_EQ(qAlpha(sharp.pixel(2, 5)), 255);
}

TEST_F(Tokens, HairlineRuleIsHalfAPointAtTheTop) {
    test::showLook(Scheme::light);
    QImage img(20 * 2, 10 * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintHairlineRule(p, QRectF(0, 0, 20, 10), Appearance::shared().scheme());
    p.end();
    EXPECT_GT(qAlpha(img.pixel(10, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(10, 1)), 0);
}

} // namespace
} // namespace meterix
