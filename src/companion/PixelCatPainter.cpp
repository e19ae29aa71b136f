#include "companion/PixelCatPainter.h"

#include "companion/PixelArtCanvas.h"
#include "design/CachedPainting.h"
#include "design/Surface.h"
#include "platform/ui/SymbolImage.h"

#include <QPainter>

#include <cmath>

namespace meterix {

namespace {

const QColor kHeartColor = QColor::fromRgbF(0.94f, 0.15f, 0.28f);
const double kSprite = PixelCatPose::spriteSide;

} // namespace

QRegion PixelCatPainter::cells(const PixelCatPose& pose) const {
    if (pose.held) return {};
    // The sprite's own cells, both ways round while it turns.
    const double scale = pose.spriteScale();
    QRegion r;
    if (scale > -0.99) r = silhouette(pose, false);
    if (scale < 0.99) r += silhouette(pose, true);
    if (pose.showsBubble()) r += PixelCatPose::outward(pose.bubbleRect());
    if (pose.showsHeart()) r += PixelCatPose::outward(pose.heartRect());
    return r;
}

QRegion PixelCatPainter::silhouette(const PixelCatPose& pose, bool mirrored) const {
    // Built once per frame, side and sub-pixel offset, then moved by whole
    // pixels: the cat steps by whole points, so a walk reuses a handful.
    const QPointF origin = pose.spriteTopLeft();
    const QPoint whole(int(std::floor(origin.x())), int(std::floor(origin.y())));
    const QPointF fraction = origin - QPointF(whole);
    const quint64 key = (quint64(pose.frame) << 32) | (quint64(mirrored) << 31) |
                        (quint64(std::lround(fraction.x() * 100)) << 16) | quint64(std::lround(fraction.y() * 100));
    auto it = silhouettes_.constFind(key);
    if (it == silhouettes_.constEnd()) {
        // A hop passes through a new offset on every frame: those are let go
        // before they pile up over days of taps.
        if (silhouettes_.size() >= kSilhouettesKept) silhouettes_.clear();
        it = silhouettes_.insert(key, PixelArtCanvas::silhouette(PixelCatSprites::frame(pose.frame),
                                                                 PixelArtCanvas::catPixelSize, fraction, mirrored));
    }
    return it->translated(whole);
}

void PixelCatPainter::paint(QPainter& p, const PixelCatPose& pose, PixelCatBreed breed, bool hopping,
                            Appearance::Scheme scheme) const {
    p.setRenderHint(QPainter::Antialiasing);
    paintShadow(p, pose, scheme);
    paintSprite(p, pose, breed, hopping, scheme);
    if (pose.showsBubble()) paintBubble(p, pose, scheme);
    if (pose.showsHeart()) paintHeart(p, pose);
}

void PixelCatPainter::paintSprite(QPainter& p, const PixelCatPose& pose, PixelCatBreed breed, bool hopping,
                                  Appearance::Scheme scheme) const {
    const PixelCatFrame& frame = PixelCatSprites::frame(pose.frame);
    const QPointF topLeft = pose.spriteTopLeft();
    const double scale = pose.spriteScale();
    const auto draw = [&](QPainter& q) {
        q.save();
        q.translate(topLeft.x() + kSprite / 2, 0);
        q.scale(scale, 1);
        q.translate(-kSprite / 2, 0);
        PixelArtCanvas::paint(q, frame, meterix::palette(breed), PixelArtCanvas::catPixelSize,
                              QPointF(0, topLeft.y()));
        q.restore();
    };
    // Mid-turn or mid-hop the cells are drawn as they are: those frames pass
    // and would only crowd the stamps out.
    if ((scale != 1 && scale != -1) || hopping) {
        draw(p);
        return;
    }
    const QByteArray key = "cat|" + rawValue(breed).toLatin1() + '|' + QByteArray::number(int(pose.frame)) +
                           (scale < 0 ? "|mirrored" : "|plain");
    CachedPainting::draw(p, QRectF(topLeft, QSizeF(kSprite, kSprite)).adjusted(-1, -1, 1, 1), key, scheme,
                         draw);
}

void PixelCatPainter::paintShadow(QPainter& p, const PixelCatPose& pose, Appearance::Scheme scheme) {
    const QRectF ellipse = pose.shadowEllipse();
    // Stamped like the sprite: it moves with every step of a walk.
    CachedPainting::draw(p, ellipse.adjusted(-1, -1, 1, 1), "cat-shadow", scheme, [&](QPainter& q) {
        q.setPen(Qt::NoPen);
        q.setBrush(QColor::fromRgbF(0, 0, 0, 0.35f));
        q.drawEllipse(ellipse);
    });
}

void PixelCatPainter::paintBubble(QPainter& p, const PixelCatPose& pose, Appearance::Scheme scheme) {
    const QRectF b = pose.bubbleRect();
    const PixelCatPose::Bubble& type = PixelCatPose::bubble();
    const double baseline = b.top() + (b.height() + type.ascent - type.descent) / 2;
    p.setOpacity(std::clamp(pose.zOpacity, 0.0, 1.0));
    for (int pass = 0; pass < 2; ++pass) {
        // A soft shadow one point below, then the letters.
        const QColor c = pass == 0 ? QColor::fromRgbF(0, 0, 0, 0.4f) : LabelColor::primary(scheme);
        const double dy = pass == 0 ? 1 : 0;
        p.setPen(c);
        p.setFont(type.small);
        p.drawText(QPointF(b.left(), baseline + dy), QStringLiteral("z"));
        p.setFont(type.large);
        p.drawText(QPointF(b.left() + type.zAdvance + type.spacing, baseline + dy), QStringLiteral("Z"));
    }
    p.setOpacity(1);
}

void PixelCatPainter::paintHeart(QPainter& p, const PixelCatPose& pose) {
    const QRectF h = pose.heartRect();
    const double scale = pose.heartOpacity > 0.5 ? 1.2 : 0.8;
    p.setOpacity(std::clamp(pose.heartOpacity, 0.0, 1.0));
    p.save();
    p.translate(h.center());
    p.scale(scale, scale);
    SymbolImage::paint(p, QPointF(0, 0.5), PixelCatPose::heartPointSize, QStringLiteral("heart.fill"),
                       QColor::fromRgbF(0, 0, 0, 0.3f), SymbolWeight::bold);
    SymbolImage::paint(p, QPointF(), PixelCatPose::heartPointSize, QStringLiteral("heart.fill"), kHeartColor,
                       SymbolWeight::bold);
    p.restore();
    p.setOpacity(1);
}

} // namespace meterix
