#pragma once

#include "design/EndlessPulse.h"

#include <QCoreApplication>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>

namespace meterix::test {

// Every running pulse of a widget takes the frame its timer would take now,
// at the time its clock says: a test moves the clock, then steps.
inline void stepPulses(QWidget& widget) {
    for (EndlessPulse* pulse : widget.findChildren<EndlessPulse*>())
        for (QTimer* frames : pulse->findChildren<QTimer*>())
            if (frames->isActive()) {
                QTimerEvent tick(frames->timerId());
                QCoreApplication::sendEvent(frames, &tick);
            }
}

} // namespace meterix::test
