#include "design/LiveActivityDot.h"

#include "core/L10n.h"
#include "core/Localization.h"
#include "design/EndlessPulse.h"
#include "design/ShadowCache.h"
#include "design/Surface.h"

#include <QPainter>

namespace meterix {

namespace {
constexpr double kPulseSeconds = 1.4; // one swell, then it starts again from rest
constexpr double kHaloRadius = 6;
constexpr double kCoreRadius = 2.5;
} // namespace

LiveActivityDot::LiveActivityDot(const Appearance& appearance, Localization& localization, const Clock& clock,
                                 QColor color, QWidget* parent)
    : QWidget(parent), color_(color), pulse_(new EndlessPulse(appearance, clock, this, kPulseSeconds,
                                                              QEasingCurve(QEasingCurve::OutQuad), false)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    name();
    connect(&localization, &Localization::preferenceChanged, this, &LiveActivityDot::name);
}

bool LiveActivityDot::pulsing() const {
    return pulse_->isRunning();
}

void LiveActivityDot::name() {
    setAccessibleName(L10n::refreshingUsage().text());
}

void LiveActivityDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    const double v = pulse_->value();
    const double halo = kHaloRadius * haloScale(v);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(color_, 0.35 * haloOpacity(v)));
    p.drawEllipse(c, halo, halo);
    const ShadowCache::Shadow glow = ShadowCache::roundedRect(QSizeF(2 * kCoreRadius, 2 * kCoreRadius), kCoreRadius,
                                                              3, withOpacity(color_, 0.8), devicePixelRatioF());
    p.drawPixmap(c - QPointF(kCoreRadius + glow.padding, kCoreRadius + glow.padding), glow.pixmap);
    p.setBrush(color_);
    p.drawEllipse(c, kCoreRadius, kCoreRadius);
}

} // namespace meterix
