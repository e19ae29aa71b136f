#pragma once

#include <QRect>

class QWidget;

namespace meterix {

// Where one of our frameless windows stands: where its controller placed it.
// Qt's own idea of a window's position can go stale under a reparenting window
// manager: a configure notification read before the manager has put its frame
// in place tells Qt the window stands at the frame's origin (0, 0), and while
// the window then stays put nothing tells Qt otherwise; a window mapped at
// once and resized while the manager takes it in can be given back its first
// size the same way. The controllers read the frame placed here instead, and
// a move or resize Qt reports to anything else is answered by placing the
// window again (once per placement, so a manager that keeps the window
// elsewhere is not fought): Qt then knows where the window is, for whatever it
// maps to the screen. Logical pixels. GUI thread.
class PlacedFrame {
public:
    explicit PlacedFrame(QWidget& window) : window_(window) {}

    QRect rect() const { return placed_; }
    // Puts the window there (an empty rectangle is not a place).
    void place(const QRect& frame);
    // The window system has reported the window at its current position or size.
    void reported();

private:
    QWidget& window_;
    QRect placed_;
    bool placedAgain_ = false;
};

} // namespace meterix
