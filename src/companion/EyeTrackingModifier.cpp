#include "companion/EyeTrackingModifier.h"

#include "design/JellySprings.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace meterix {

namespace {
constexpr double kCentre = 14;
constexpr std::chrono::milliseconds kStep{16};
} // namespace

EyeTrackingModifier::EyeTrackingModifier(QWidget* content, Binding pupilOffset, CatMotion motion,
                                         double maxOffset)
    : QObject(content), content_(content), binding_(std::move(pupilOffset)),
      maxOffset_(std::isfinite(maxOffset) ? std::abs(maxOffset) : 2), clock_(kStep, std::move(motion), this) {
    // Both axes step together: one offset goes out per step.
    connect(&clock_, &CatAnimationClock::stepped, this, [this] {
        if (binding_) binding_(QSizeF(dx_.value(), dy_.value()));
    });
    if (content_) {
        content_->setMouseTracking(true);
        content_->installEventFilter(this);
    }
}

QSizeF EyeTrackingModifier::pupilOffsetFor(QPointF location, double maxOffset) {
    auto axis = [maxOffset](double v) {
        if (!std::isfinite(v)) return 0.0;
        return std::clamp((v - kCentre) / kCentre * maxOffset, -maxOffset, maxOffset);
    };
    return QSizeF(axis(location.x()), axis(location.y()));
}

void EyeTrackingModifier::moveTo(QSizeF offset) {
    const CatAnimation spring = CatAnimation::withSpring(JellySprings::eyeTrack());
    dx_.animateTo(offset.width(), spring);
    dy_.animateTo(offset.height(), spring);
    // A move that landed at once (no spring under way) is told here.
    if (!clock_.isRunning() && binding_) binding_(QSizeF(dx_.value(), dy_.value()));
}

bool EyeTrackingModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_) {
        switch (event->type()) {
        case QEvent::Enter:
            moveTo(pupilOffsetFor(static_cast<QEnterEvent*>(event)->position(), maxOffset_));
            break;
        case QEvent::MouseMove:
            moveTo(pupilOffsetFor(static_cast<QMouseEvent*>(event)->position(), maxOffset_));
            break;
        case QEvent::Leave:
            moveTo(QSizeF(0, 0));
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

EyeTrackingModifier* trackCursorForPupils(QWidget* content, EyeTrackingModifier::Binding pupilOffset,
                                          CatMotion motion, double maxOffset) {
    return new EyeTrackingModifier(content, std::move(pupilOffset), std::move(motion), maxOffset);
}

} // namespace meterix
