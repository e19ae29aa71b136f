#pragma once

#include "companion/CatGesture.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

class QEvent;
class QWidget;

namespace meterix {

class PixelCatEngine;

// Turns the pointer into the cat engine's events: hover with the open hand, tap,
// lift, carry, drop. A bare widget over the band above the capsule takes the
// pointer (a mask on the cat's own view would repaint the whole band under it
// at every step), keeps the presses on the cat's frame and passes the others
// on to the bar, so the capsule stays the bar's.
class PixelCatPointer : public QObject {
    Q_OBJECT

public:
    // area's parent holds it; catFrame tells where the cat's frame is in the
    // area's coordinates (nothing while it is carried); hovering tells the bar
    // whether the pointer is over the cat.
    PixelCatPointer(QWidget* areaParent, PixelCatEngine& engine, std::function<std::optional<QRectF>()> catFrame,
                    std::function<void(bool)> hovering);
    ~PixelCatPointer() override;

    QWidget* area() const { return area_; }
    void setHoveringCat(bool hovering);
    // The view went out of sight: a press under way goes with it.
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handle(QEvent* event);
    bool isOnCat(QPointF areaPoint) const;
    void updateHover(QPointF areaPoint);

    CatGesture gesture_;
    std::function<std::optional<QRectF>()> catFrame_;
    std::function<void(bool)> hovering_;
    QPointer<QWidget> area_;
    bool hoveringCat_ = false;
};

} // namespace meterix
