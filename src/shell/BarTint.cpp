#include "shell/BarTint.h"

#include "design/JellySprings.h"

#include <algorithm>

namespace meterix {

BarTint::BarTint(const QColor& start, QObject* parent)
    : QObject(parent), from_(start), to_(start), mix_(JellySprings::gauge, 1.0) {
    connect(&mix_, &SpringAnimator::valueChanged, this, &BarTint::moved);
}

QColor BarTint::current() const {
    const double t = std::clamp(mix_.value(), 0.0, 1.0);
    auto channel = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(channel(from_.redF(), to_.redF()), channel(from_.greenF(), to_.greenF()),
                            channel(from_.blueF(), to_.blueF()), channel(from_.alphaF(), to_.alphaF()));
}

void BarTint::glideTo(const QColor& target, bool animate) {
    if (target == to_) return;
    from_ = current();
    to_ = target;
    mix_.setTarget(0.0, false);
    mix_.setTarget(1.0, animate);
}

} // namespace meterix
