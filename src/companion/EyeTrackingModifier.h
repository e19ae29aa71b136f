#pragma once

#include "companion/CatAnimatedValue.h"

#include <QObject>
#include <QSizeF>

#include <functional>

class QWidget;

namespace meterix {

// Moves a face's pupils toward the pointer while it hovers the face's widget
// (a 28 pt face centred at 14, 14), and back to the middle when it leaves, on
// the eye-tracking spring. The offset goes out through the binding. It lives as
// long as the widget it watches.
class EyeTrackingModifier : public QObject {
    Q_OBJECT

  public:
    using Binding = std::function<void(QSizeF)>;

    // A maximum that is not a finite number counts as the default 2; a
    // negative one by its size.
    EyeTrackingModifier(QWidget* content, Binding pupilOffset, CatMotion motion, double maxOffset = 2);

    // The offset for a pointer at location in the content: each axis
    // (v - 14) / 14 x maxOffset, clamped to +-maxOffset; a coordinate that is not
    // a number leaves its axis centred.
    static QSizeF pupilOffsetFor(QPointF location, double maxOffset = 2);

    double maxOffset() const { return maxOffset_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void moveTo(QSizeF offset);

    QWidget* content_;
    Binding binding_;
    double maxOffset_;
    CatAnimationClock clock_;
    CatAnimatedValue dx_{clock_};
    CatAnimatedValue dy_{clock_};
};

// Applies the modifier to content; it lives as long as the content.
EyeTrackingModifier* trackCursorForPupils(QWidget* content, EyeTrackingModifier::Binding pupilOffset,
                                          CatMotion motion, double maxOffset = 2);

} // namespace meterix
