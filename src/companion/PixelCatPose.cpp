#include "companion/PixelCatPose.h"

#include "companion/PixelArtCanvas.h"
#include "platform/ui/SymbolImage.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace meterix {

namespace {

static_assert(PixelCatPose::spriteSide == 16 * PixelArtCanvas::catPixelSize);

constexpr double kBubbleSpacing = 1.5;
// How far the sleep bubble and the heart stand from the frame's centre towards
// the head: the bubble in front of the face, the heart above the head.
constexpr double kBubbleHeadward = 8;
constexpr double kHeartHeadward = 5;

QFont bubbleFont(double pixels) {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(int(std::lround(pixels)));
    f.setWeight(QFont::Black);
    return f;
}

// A gliding cat is drawn on quarter points, the finest offset its stamps and
// outlines tell apart, so a walk reuses a few of each.
double onQuarterPoints(double x) {
    return std::round(x * 4) / 4;
}

double headward(bool facingLeft) {
    return facingLeft ? -1 : 1;
}

} // namespace

const PixelCatPose::Bubble& PixelCatPose::bubble() {
    // Made once, as a sleeping cat asks for them on every frame tick; kept to
    // the end: fonts must not be destroyed after the application.
    static const Bubble* made = [] {
        auto* b = new Bubble;
        b->small = bubbleFont(8);
        b->large = bubbleFont(10);
        b->zAdvance = QFontMetricsF(b->small).horizontalAdvance(QLatin1Char('z'));
        b->spacing = kBubbleSpacing;
        b->width = b->zAdvance + kBubbleSpacing + QFontMetricsF(b->large).horizontalAdvance(QLatin1Char('Z'));
        b->height = QFontMetricsF(b->large).height();
        b->ascent = QFontMetricsF(b->large).ascent();
        b->descent = QFontMetricsF(b->large).descent();
        return b;
    }();
    return *made;
}

QRectF PixelCatPose::over(const QRectF& capsule) {
    return QRectF(capsule.left(), capsule.top() - liftAboveCapsule - headroom, std::max(capsule.width(), 80.0),
                  headroom + bandHeight + footroom);
}

std::pair<double, double> PixelCatPose::walkRange(double layerWidth) {
    return {12, std::max(layerWidth - spriteSide - 12, 36.0)};
}

QPointF PixelCatPose::standingPoint(double positionX) {
    return QPointF(onQuarterPoints(positionX) + frameWidth / 2, headroom + bandHeight / 2);
}

QRectF PixelCatPose::frameRect() const {
    return QRectF(onQuarterPoints(x), headroom + (bandHeight - frameHeight) / 2, frameWidth, frameHeight);
}

QPointF PixelCatPose::spriteTopLeft() const {
    const QRectF f = frameRect();
    return QPointF(f.center().x() - spriteSide / 2 + drag.width(), f.bottom() - spriteSide + jump + drag.height());
}

double PixelCatPose::spriteScale() const {
    return PixelCatSprites::headsLeft(frame) ? -facing : facing;
}

QRectF PixelCatPose::bubbleRect() const {
    const double w = bubble().width;
    const double h = bubble().height;
    const QRectF f = frameRect();
    const double dx = headward(facingLeft) * kBubbleHeadward;
    return QRectF(f.center().x() - w / 2 + dx, f.bottom() - h + zOffset - 18, w, h);
}

QRectF PixelCatPose::heartRect() const {
    const double side = SymbolImage::boxSide(heartPointSize) * 1.2;
    const QRectF f = frameRect();
    const double cy = f.bottom() - SymbolImage::boxSide(heartPointSize) / 2 + heartOffset - 16;
    const double cx = f.center().x() + headward(facingLeft) * kHeartHeadward;
    return QRectF(cx - side / 2, cy - side / 2, side, side);
}

QRectF PixelCatPose::shadowEllipse() const {
    const QRectF f = frameRect();
    const double w = spriteSide * 0.8;
    return QRectF(f.center().x() - w / 2, f.bottom() - 3.5 + 1, w, 3.5);
}

QRect PixelCatPose::shadowRect() const {
    return outward(shadowEllipse());
}

QRect PixelCatPose::hitAreaRect() const {
    // It stays put while the cat walks (a moving widget would have the bar
    // repaint under it at every step); which part of it is the cat is told
    // from the pointer.
    return outward(QRectF(0, headroom + (bandHeight - frameHeight) / 2, layerWidth,
                          liftAboveCapsule - (bandHeight - frameHeight) / 2));
}

QRect PixelCatPose::outward(const QRectF& r) {
    const int left = int(std::floor(r.left())), top = int(std::floor(r.top()));
    return QRect(left, top, int(std::ceil(r.right())) - left, int(std::ceil(r.bottom())) - top);
}

} // namespace meterix
