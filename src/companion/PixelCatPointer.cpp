#include "companion/PixelCatPointer.h"

#include <QMouseEvent>
#include <QWidget>

namespace meterix {

PixelCatPointer::PixelCatPointer(QWidget* areaParent, PixelCatEngine& engine,
                                 std::function<std::optional<QRectF>()> catFrame, std::function<void(bool)> hovering)
    : gesture_(engine), catFrame_(std::move(catFrame)), hovering_(std::move(hovering)) {
    area_ = new QWidget(areaParent);
    area_->setObjectName(QStringLiteral("catHitArea"));
    area_->setAttribute(Qt::WA_NoSystemBackground);
    area_->setAttribute(Qt::WA_TranslucentBackground);
    area_->setMouseTracking(true);
    area_->installEventFilter(this);
    // It draws nothing: the cat's repaints, which cross it, skip it.
    area_->setUpdatesEnabled(false);
}

PixelCatPointer::~PixelCatPointer() {
    delete area_;
}

void PixelCatPointer::setHoveringCat(bool hovering) {
    if (hovering == hoveringCat_) return;
    hoveringCat_ = hovering;
    if (hovering_) hovering_(hovering);
}

void PixelCatPointer::cancel() {
    gesture_.cancel();
    setHoveringCat(false);
}

bool PixelCatPointer::isOnCat(QPointF areaPoint) const {
    const std::optional<QRectF> frame = catFrame_();
    return frame && frame->contains(areaPoint);
}

void PixelCatPointer::updateHover(QPointF areaPoint) {
    const bool on = isOnCat(areaPoint);
    setHoveringCat(on);
    if (!area_) return;
    if (on)
        area_->setCursor(Qt::OpenHandCursor);
    else
        area_->unsetCursor();
}

bool PixelCatPointer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && handle(event)) return true;
    return QObject::eventFilter(watched, event);
}

bool PixelCatPointer::handle(QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
        updateHover(static_cast<QEnterEvent*>(event)->position());
        return false;
    case QEvent::Leave:
        if (!gesture_.isPressed()) updateHover(QPointF(-1e6, -1e6));
        return false;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !isOnCat(e->position())) {
            e->ignore(); // the band beside the cat is the bar's
            return true;
        }
        setHoveringCat(true);
        gesture_.press(e->globalPosition());
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!gesture_.isPressed()) {
            updateHover(e->position());
            e->ignore();
            return true;
        }
        gesture_.move(e->globalPosition());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !gesture_.isPressed()) {
            e->ignore();
            return true;
        }
        gesture_.release(e->globalPosition());
        updateHover(e->position());
        return true;
    }
    default:
        return false;
    }
}

} // namespace meterix
