#pragma once

#include "platform/ui/Appearance.h"

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>

class QPainter;

namespace meterix {

// The panel used by keyboard alone. Within a root widget the keys reach every
// button that is shown and enabled and is not part of another (a row's own
// views are the row's), in the order they are seen: top to bottom, then left to
// right. Tab and Down move to the next, Shift-Tab and Up to the one before
// (round at either end), Enter presses the one with focus and Space does so as
// any button does; the control that takes focus is scrolled into full sight in
// every scrolling area that holds it (the screen's own and the panel's). The
// control with focus carries a ring in the accent colour on its own outline
// (its radius from the "focusRingRadius" property when it sets one), with a
// line of the glass's own colour just inside it, so the ring stands apart from
// whatever the control draws at its edge (a switch's blue track, a prominent
// button's accent plate). Focus moves only by these keys, so a ring is only
// ever shown to a keyboard user.
// When the control with focus goes (its screen rebuilt with a new reading),
// focus goes to the control in its place in the order.
class KeyboardFocus : public QObject {
    Q_OBJECT

  public:
    // Follows the keys sent to root's window from now on; they move through
    // the controls of scope's widget (root itself unless given).
    explicit KeyboardFocus(const Appearance& appearance, QWidget* root, std::function<QWidget*()> scope = {});
    ~KeyboardFocus() override;

    static constexpr double ringWidth = 2;
    // The line of glass between the ring and the control's own drawing.
    static constexpr double haloWidth = 1.5;
    // What a control whose drawing fills its shape (a switch's track) leaves
    // clear around it, so that the ring lies beside it rather than on it.
    static constexpr int ringRoom = 4;
    static constexpr const char* radiusProperty = "focusRingRadius";
    // Set true on a button that does nothing (a plain line): the keys pass it by.
    static constexpr const char* passedByProperty = "keyboardPassesBy";

    // The controls the keys reach in root, in their order.
    static QList<QWidget*> chain(const QWidget* root);
    // Moves focus to the next control (or the one before); false without any.
    static bool move(QWidget* root, bool forward);
    // Gives focus to root's first control; false without any.
    static bool focusFirst(QWidget* root);
    // Whether focus is on a control inside root.
    static bool holdsFocus(const QWidget* root);
    // Scrolls every area that holds control (the innermost first) so that it
    // is wholly in sight, with revealMargin to spare where there is room.
    static void reveal(QWidget* control);
    static constexpr int revealMargin = 8;
    // The scroll value at which the span [top, top + length) of the content is
    // wholly seen in a viewport that tall, now at value (0 to maximum): value
    // itself when it is, else the least move that shows it with margin to
    // spare (less margin when there is no room; its top when it is taller
    // than the viewport).
    static int scrollValueShowing(int value, int maximum, int viewport, int top, int length, int margin);
    // The centre line of a control's ring, in its own coordinates, or of a
    // line inward further in.
    static QPainterPath ringPath(const QWidget* control, double inward = 0);
    // Draws the ring of control, in its own coordinates, over what it drew.
    static void paintRing(QPainter& painter, const QWidget* control, Appearance::Scheme scheme);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const Appearance& appearance_;
    bool handleKey(QKeyEvent* key);
    void followFocus(QWidget* old, QWidget* now);
    void restore();

    QWidget* scope() const;
    void watchWindow();

    QPointer<QWidget> root_;
    std::function<QWidget*()> scope_;
    QPointer<QWindow> window_;
    QPointer<QWidget> ringed_;
    QPointer<QWidget> lost_; // the control focus last left
    bool painting_ = false;
    qsizetype lastIndex_ = -1; // where in the order focus last was
};

} // namespace meterix
