#include "panels/StackHeightTracker.h"

#include <algorithm>
#include <cmath>

namespace meterix {

std::optional<double> StackHeightTracker::accept(double measured) {
    if (!std::isfinite(measured) || !(measured > 0)) return std::nullopt;
    latest_ = measured;
    if (held_ && !(mayGrow_ && measured > stackHeight_ + tolerance)) return std::nullopt;
    if (std::abs(measured - stackHeight_) <= tolerance) return std::nullopt;
    stackHeight_ = measured;
    return measured;
}

void StackHeightTracker::hold(bool mayGrow) {
    held_ = stackHeight_ > 0;
    mayGrow_ = mayGrow;
}

std::optional<double> StackHeightTracker::release() {
    if (!held_) return std::nullopt;
    held_ = false;
    return accept(latest_);
}

double StackHeightTracker::scrollHeight(double stackHeight, double limit) {
    if (!std::isfinite(stackHeight)) return 1;
    const double top = std::isfinite(limit) ? std::clamp(limit, 1.0, maxScrollHeight) : maxScrollHeight;
    return std::clamp(stackHeight, 1.0, top);
}

} // namespace meterix
