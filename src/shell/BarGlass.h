#pragma once

#include "design/LiquidGlassStyle.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>

#include <optional>

class QRegion;
class QWidget;

namespace meterix {

// Paints the bar's glass capsule. The glass is stamped: the cat repaints a
// corner of it on every step it takes, and drawing the glass anew (its shadow,
// fills and rims) costs far more. It is made again only when its place, tint
// or hover change.
class BarGlass {
public:
    // Paints the glass on widget where exposed reaches it, in scheme; gliding
    // while the tint changes every frame.
    void paint(QWidget& widget, const QRegion& exposed, const QRectF& capsule, const QColor& tint, bool hovered,
               bool gliding, Appearance::Scheme scheme);
    // Whether a paint now would draw something else than the last one drew.
    bool differsFrom(const QRectF& capsule, const QColor& tint) const {
        return capsule != paintedCapsule_ || tint != paintedTint_;
    }

private:
    struct Made {
        QRectF capsule;
        QColor tint;
        bool hovered = false;
        LiquidGlassStyle style;
        QRectF box; // the glass and its shadow
        QByteArray key;
    };
    std::optional<Made> made_;
    QRectF paintedCapsule_;
    QColor paintedTint_;
};

} // namespace meterix
