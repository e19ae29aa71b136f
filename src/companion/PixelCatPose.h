#pragma once

#include "companion/PixelCatSprites.h"

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <utility>

namespace meterix {

// The cat as drawn at one moment, and where each of its parts goes in the cat
// view's coordinates. The view is as wide as the capsule (80 at least); its cat
// band (24 high) sits headroom below its top, lifted 20 above the capsule.
// Pure geometry: no widget is asked.
struct PixelCatPose {
    static constexpr double bandHeight = 24;
    static constexpr double headroom = 20; // above the band: hop, heart, bubble
    static constexpr double footroom = 6;  // below the band: the shadow
    static constexpr double liftAboveCapsule = 20;
    static constexpr double frameWidth = 32;
    static constexpr double frameHeight = 26;
    static constexpr double spriteSide = 16 * 1.35; // the frame's 16 cells

    // Where the moving values stand.
    double x = 0;
    double facing = 1; // 1 facing right, -1 facing left, in between while turning
    double jump = 0;
    double zOffset = 0;
    double heartOffset = 0;
    QSizeF drag;
    // What the engine shows.
    CatSprite frame = CatSprite::walk1;
    bool facingLeft = false;
    bool held = false;
    bool sleeping = false;
    double zOpacity = 0;
    double heartOpacity = 0;
    double layerWidth = 180; // the view's width, 80 at least

    // The view's geometry over a capsule given in its parent's coordinates.
    static QRectF over(const QRectF& capsule);
    // How far the cat may walk in a layer this wide.
    static std::pair<double, double> walkRange(double layerWidth);
    // Where a cat standing at positionX has its middle.
    static QPointF standingPoint(double positionX);

    // The 32 x 26 frame, centred on the band, moved right by the position.
    QRectF frameRect() const;
    QPointF spriteTopLeft() const;
    // The sprite's horizontal scale as drawn: -1 mirrored, 1 as the frame is,
    // in between while the cat turns. The head leads the way it faces.
    double spriteScale() const;
    QRectF bubbleRect() const;
    QRectF heartRect() const;
    QRectF shadowEllipse() const;
    QRect shadowRect() const;
    // The band above the capsule where the cat's pixels are, which takes the
    // pointer for it.
    QRect hitAreaRect() const;
    bool showsBubble() const { return sleeping && zOpacity > 0.001; }
    bool showsHeart() const { return heartOpacity > 0.01; }

    // The sleep bubble's letters and their measures.
    struct Bubble {
        QFont small;
        QFont large;
        double zAdvance;
        double spacing;
        double width;
        double height;
        double ascent;
        double descent;
    };
    static const Bubble& bubble();
    static constexpr double heartPointSize = 11;

    static QRect outward(const QRectF& r);
};

} // namespace meterix
