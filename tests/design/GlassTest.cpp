#include "design/AmbientElevation.h"
#include "design/LiquidGlassStyle.h"
#include "design/LiquidGlassView.h"
#include "design/Metric.h"
#include "design/Radius.h"
#include "design/Surface.h"

#include "support/gui/Looks.h"

#include <QEnterEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace meterix {
namespace {

using Scheme = Appearance::Scheme;

QImage glass(const LiquidGlassStyle& style, Scheme scheme, QSize size = QSize(200, 80)) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    style.paint(p, QRectF(30, 20, size.width() - 60, size.height() - 45), scheme);
    return img;
}

class Glass : public ::testing::Test {
protected:
    void TearDown() override { test::showLook(std::nullopt); }
};

TEST_F(Glass, WashOpacityFollowsHoverAndStrength) {
    const double idle = liquidGlass(17, Qt::red, false, 1, 1).washOpacity();
    EXPECT_GT(liquidGlass(17, Qt::red, true, 1, 1).washOpacity(), idle);
    EXPECT_DOUBLE_EQ(liquidGlass(17, Qt::red, false, 1, 0.5).washOpacity(), idle / 2);
    EXPECT_DOUBLE_EQ(liquidGlass(17, Qt::red, false, 1, std::nan("")).washOpacity(), 0.0);
}

TEST_F(Glass, HoveredGlassUsesTheHoveredShellFill) {
    const QImage idle = glass(liquidCapsule(17, false), Scheme::light);
    const QImage hovered = glass(liquidCapsule(17, true), Scheme::light);
    EXPECT_NE(idle.pixelColor(100, 50), hovered.pixelColor(100, 50));
}

TEST_F(Glass, CapsuleHasNoWashAndTheShadowOfElevationOne) {
    const LiquidGlassStyle capsule = liquidCapsule(Radius::bar, false);
    // A clear tint leaves no colour behind however strong it is.
    LiquidGlassStyle strong = capsule;
    strong.tintStrength = 10;
    EXPECT_EQ(glass(strong, Scheme::light), glass(capsule, Scheme::light));
    EXPECT_EQ(capsule.shadowMargins(), AmbientElevation(1).margins());
}

TEST_F(Glass, TintWashesTheTopLeadingCorner) {
    const QImage plain = glass(liquidGlass(17, Qt::transparent, false, 1, 1), Scheme::light);
    const QImage tinted = glass(liquidGlass(17, QColor(255, 0, 0), false, 1, 1), Scheme::light);
    const QColor cornerPlain = plain.pixelColor(40, 28);
    const QColor cornerTinted = tinted.pixelColor(40, 28);
    EXPECT_GT(cornerTinted.red() - cornerTinted.blue(), cornerPlain.red() - cornerPlain.blue());
}

TEST_F(Glass, NegativeElevationDrawsAsZero) {
    EXPECT_EQ(glass(liquidGlass(17, Qt::blue, false, -3, 1), Scheme::dark),
              glass(liquidGlass(17, Qt::blue, false, 0, 1), Scheme::dark));
    EXPECT_NE(glass(liquidGlass(17, Qt::blue, false, 1, 1), Scheme::dark),
              glass(liquidGlass(17, Qt::blue, false, 0, 1), Scheme::dark));
}

TEST_F(Glass, TheViewFollowsThePointer) {
    LiquidGlassView view(Appearance::shared(), liquidCapsule(Radius::bar, false), Metric::panelBleed);
    view.resize(240, int(Metric::barHeight + 2 * Metric::panelBleed));
    QSignalSpy hovered(&view, &LiquidGlassView::hoveredChanged);
    QEnterEvent enter(QPointF(50, 30), QPointF(50, 30), QPointF(50, 30));
    QCoreApplication::sendEvent(&view, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(hovered, (QList<QVariantList>{{true}, {false}}));
}

} // namespace
} // namespace meterix
