#pragma once

#include "shell/ProviderSegmentView.h"

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace meterix {

// Where the floating bar's parts go, from sizes alone: the stack of the cat's
// band, the capsule and the detail card in the content (the bleed included),
// and the pieces inside the capsule. No widget is asked.
struct BarLayout {
    using Form = ProviderSegmentView::Form;

    static constexpr double leadingInset = 9;
    static constexpr double trailingInset = 9;
    static constexpr double itemSpacing = 5;
    static constexpr double dividerHeight = 14;
    static constexpr double dividerTrailingGap = 1;

    QSizeF contentSize;
    QRectF capsule;
    QRectF card; // empty without a card

    static double capsuleWidth(int segmentCount, Form form);
    // The roomiest form of the segments with which the whole bar, its bleed
    // included, fits across the visible width of its screen: the figures go
    // only when even the snug form does not fit.
    static Form formFor(int segmentCount, double availableWidth);
    // cardShift moves the card sideways from under the capsule's centre; the
    // content widens evenly on both sides, so the capsule stays centred in it.
    static BarLayout of(int segmentCount, bool catEnabled, std::optional<QSizeF> cardSize, bool opensUpward,
                        double cardShift, Form form);

    // The capsule's pieces, in the coordinates of the widget that holds them,
    // whose box is the capsule rounded outward to whole pixels.
    struct Pieces {
        QRect box;
        QRect grip;
        QRect divider;
        QList<QRectF> labels; // each segment's label, left to right
        QRect strip;          // the refresh strip along the bottom edge
    };
    // grip and rule are the sizes the grab handle and the divider draw at.
    static Pieces pieces(const QRectF& capsule, QSize grip, QSize rule, int segmentCount, Form form);

    // The smallest whole-pixel rectangle holding r.
    static QRect outward(const QRectF& r);
};

} // namespace meterix
