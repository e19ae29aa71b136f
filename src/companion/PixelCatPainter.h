#pragma once

#include "companion/PixelCatPose.h"
#include "core/PixelCatBreed.h"
#include "platform/ui/Appearance.h"

#include <QHash>
#include <QRegion>

class QPainter;

namespace meterix {

// Draws the cat on the bar in a pose: its soft ground shadow, the frame in the
// user's coat, the sleep bubble and the heart; and tells which cells that
// covers, for windows cut to them.
class PixelCatPainter {
public:
    void paint(QPainter& p, const PixelCatPose& pose, PixelCatBreed breed, bool hopping,
               Appearance::Scheme scheme) const;
    // The cells drawn in pose, the shadow on the capsule aside.
    QRegion cells(const PixelCatPose& pose) const;

private:
    QRegion silhouette(const PixelCatPose& pose, bool mirrored) const;
    void paintSprite(QPainter& p, const PixelCatPose& pose, PixelCatBreed breed, bool hopping,
                     Appearance::Scheme scheme) const;
    static void paintShadow(QPainter& p, const PixelCatPose& pose, Appearance::Scheme scheme);
    static void paintBubble(QPainter& p, const PixelCatPose& pose, Appearance::Scheme scheme);
    static void paintHeart(QPainter& p, const PixelCatPose& pose);

    mutable QHash<quint64, QRegion> silhouettes_;
    static constexpr qsizetype kSilhouettesKept = 64; // a walk and a sit in both directions
};

} // namespace meterix
