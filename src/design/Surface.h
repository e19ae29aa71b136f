#pragma once

#include "core/UsageTier.h"
#include "platform/ui/Appearance.h"

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

namespace meterix {

// A colour given as sRGB components 0...1 for the light and the dark look.
struct AdaptiveColor {
    Rgb light;
    Rgb dark;
    QColor resolve(Appearance::Scheme scheme) const;
};

QColor toQColor(const Rgb& rgb);
QList<QColor> toQColors(const QList<Rgb>& colors);

// The shared surface colours. Each call resolves against the scheme its caller
// draws in, so a light/dark switch needs nothing but a repaint.
class Surface {
public:
    enum class Token {
        shellTint,        // fill of glass shells (bar, card, panel)
        shellTintHovered, // the same fill while the pointer is over it
        shellRim,         // rim stroke of glass shells
        topSheen,         // highlight at the top of glass shells
        plateFill,        // fill of inset plates (sections, rows, tiles)
        plateRim,         // rim of inset plates
        hairline,         // hairline rules and separators
        track,            // unfilled track of gauges and bars
        hoverWash,        // wash behind a hovered control
        pressWash,        // wash behind a pressed control
        shadowDiffuse,    // the wide shadow layer
        shadowMid,        // the middle shadow layer
        shadowContact,    // the tight contact shadow
    };

    static const AdaptiveColor& adaptive(Token token);
    static QColor color(Token token, Appearance::Scheme scheme);

    static QColor shellRim(Appearance::Scheme scheme) { return color(Token::shellRim, scheme); }
    static QColor plateFill(Appearance::Scheme scheme) { return color(Token::plateFill, scheme); }
    static QColor plateRim(Appearance::Scheme scheme) { return color(Token::plateRim, scheme); }
    static QColor hairline(Appearance::Scheme scheme) { return color(Token::hairline, scheme); }
    static QColor track(Appearance::Scheme scheme) { return color(Token::track, scheme); }
    static QColor hoverWash(Appearance::Scheme scheme) { return color(Token::hoverWash, scheme); }
    static QColor pressWash(Appearance::Scheme scheme) { return color(Token::pressWash, scheme); }
};

// The text colours of the system's hierarchical styles, by appearance.
class LabelColor {
public:
    static QColor primary(Appearance::Scheme scheme);
    static QColor secondary(Appearance::Scheme scheme);
    static QColor tertiary(Appearance::Scheme scheme);
};

// A colour with its alpha multiplied by opacity.
QColor withOpacity(QColor color, qreal opacity);
// The colour t of the way from a to b (each component, alpha included), t held
// to 0...1.
QColor mixColors(const QColor& a, const QColor& b, double t);

// The greys of a gauge or bar whose figure is withheld: the secondary label
// colour at 28 % and 16 %.
QList<QColor> withheldGaugeColors(Appearance::Scheme scheme);

// A 0.5-pt rule in the hairline colour along the top edge of rect.
void paintHairlineRule(QPainter& painter, const QRectF& rect, Appearance::Scheme scheme);

} // namespace meterix
