#include "shell/BarLayout.h"

#include "design/GrabberHandle.h"
#include "design/HairlineDivider.h"
#include "design/Metric.h"
#include "shell/TabBarLoadingBar.h"

#include <algorithm>
#include <cmath>

namespace meterix {

namespace {

constexpr double kGrabberSlot = BarLayout::leadingInset + GrabberHandle::capsuleWidth;
constexpr double kDividerSlot = HairlineDivider::lineWidth + BarLayout::dividerTrailingGap;

} // namespace

double BarLayout::capsuleWidth(int segmentCount, Form form) {
    const int n = std::max(0, segmentCount);
    return kGrabberSlot + kDividerSlot + n * ProviderSegmentView::labelWidthFor(form) + (n + 1) * itemSpacing +
           trailingInset;
}

BarLayout::Form BarLayout::formFor(int segmentCount, double availableWidth) {
    for (const Form form : {Form::full, Form::snug})
        if (capsuleWidth(segmentCount, form) + 2 * Metric::panelBleed <= availableWidth) return form;
    return Form::ringOnly;
}

BarLayout BarLayout::of(int segmentCount, bool catEnabled, std::optional<QSizeF> cardSize, bool opensUpward,
                        double cardShift, Form form) {
    const double bleed = Metric::panelBleed;
    const double catBand = catEnabled ? Metric::pixelCatBand : 0;
    const double barWidth = capsuleWidth(segmentCount, form);
    const double barStack = catBand + Metric::barHeight;
    double width = barWidth;
    double height = barStack;
    if (cardSize) {
        width = std::max(width, cardSize->width() + 2 * std::abs(cardShift));
        height += Metric::stackGap + cardSize->height();
    }
    BarLayout l;
    l.contentSize = QSizeF(width + 2 * bleed, height + 2 * bleed);
    double barTop = bleed;
    if (cardSize) {
        double cardTop = bleed + barStack + Metric::stackGap;
        if (opensUpward) {
            cardTop = bleed;
            barTop = bleed + cardSize->height() + Metric::stackGap;
        }
        l.card = QRectF(bleed + (width - cardSize->width()) / 2 + cardShift, cardTop, cardSize->width(),
                        cardSize->height());
    }
    l.capsule = QRectF(bleed + (width - barWidth) / 2, barTop + catBand, barWidth, Metric::barHeight);
    return l;
}

BarLayout::Pieces BarLayout::pieces(const QRectF& capsule, QSize grip, QSize rule, int segmentCount, Form form) {
    Pieces p;
    p.box = outward(capsule);
    const QPointF inner = capsule.topLeft() - QPointF(p.box.topLeft());
    const double h = Metric::barHeight;
    // The grip and the divider stand in the middle of the bar's height, well
    // inside its rounded end: at their own sizes, never the bar's (theirs are
    // fixed, and would hang from the bar's top edge).
    p.grip = QRect(int(std::lround(inner.x() + leadingInset)), int(std::lround(inner.y() + (h - grip.height()) / 2)),
                   grip.width(), grip.height());
    double x = inner.x() + kGrabberSlot + itemSpacing;
    p.divider = QRect(int(std::lround(x)), int(std::lround(inner.y() + (h - rule.height()) / 2)), rule.width(),
                      rule.height());
    x += kDividerSlot + itemSpacing;
    const double labelWidth = ProviderSegmentView::labelWidthFor(form);
    for (int i = 0; i < segmentCount; ++i) {
        p.labels.append(QRectF(x, inner.y() + (h - ProviderSegmentView::labelHeight) / 2, labelWidth,
                               ProviderSegmentView::labelHeight));
        x += labelWidth + itemSpacing;
    }
    const double stripTop = h - TabBarLoadingBar::bottomInset - TabBarLoadingBar::stripHeight;
    p.strip = QRect(int(std::lround(inner.x() + TabBarLoadingBar::sideInset)), int(std::floor(inner.y() + stripTop)),
                    std::max(1, int(std::lround(capsule.width() - 2 * TabBarLoadingBar::sideInset))),
                    int(std::ceil(TabBarLoadingBar::stripHeight + 0.5)));
    return p;
}

QRect BarLayout::outward(const QRectF& r) {
    const int left = int(std::floor(r.left()));
    const int top = int(std::floor(r.top()));
    return QRect(left, top, int(std::ceil(r.right())) - left, int(std::ceil(r.bottom())) - top);
}

} // namespace meterix
