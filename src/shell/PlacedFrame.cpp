#include "shell/PlacedFrame.h"

#include <QMetaObject>
#include <QWidget>

namespace meterix {

void PlacedFrame::place(const QRect& frame) {
    if (frame.isEmpty()) return;
    if (frame != placed_) placedAgain_ = false;
    placed_ = frame;
    if (frame != window_.geometry()) window_.setGeometry(frame);
}

void PlacedFrame::reported() {
    if (placed_.isEmpty() || window_.geometry() == placed_ || placedAgain_) return;
    placedAgain_ = true;
    // After the report has been taken in: the window is asked to stand where
    // it was placed, which Qt then takes as its position at once.
    QMetaObject::invokeMethod(
        &window_,
        [this] {
            if (window_.geometry() != placed_) window_.setGeometry(placed_);
        },
        Qt::QueuedConnection);
}

} // namespace meterix
