#pragma once

#include "design/SpringAnimator.h"

#include <QColor>
#include <QObject>

namespace meterix {

// The capsule's tint, gliding from the colour it shows to the one it is sent to.
class BarTint : public QObject {
    Q_OBJECT

public:
    explicit BarTint(const QColor& start, QObject* parent = nullptr);

    // The tint as drawn now.
    QColor current() const;
    bool isGliding() const { return mix_.state() == QAbstractAnimation::Running; }
    // Sends it to target: gliding there when animate, else there at once.
    void glideTo(const QColor& target, bool animate);

Q_SIGNALS:
    void moved();

private:
    QColor from_;
    QColor to_;
    SpringAnimator mix_;
};

} // namespace meterix
