#pragma once

#include <optional>

namespace meterix {

// The panel's scrolling area follows the height of the screen it holds: a new
// measurement is taken only when it is positive and more than half a point away
// from the last one, so measuring noise never redraws or resizes the window. The
// area itself is never less than 1 pt nor more than 560 pt tall; a taller screen
// scrolls. While the panel is open, a move to another screen holds the height
// it has: the panel never shrinks for it, and grows for it only where that
// moves nothing under the pointer that chose the screen (a panel hanging from
// its top edge); the new screen scrolls inside it. The hold ends when the
// panel opens anew on the overview.
class StackHeightTracker {
  public:
    static constexpr double tolerance = 0.5;
    static constexpr double maxScrollHeight = 560;

    // The new height to spring to, or nothing when the measurement is ignored
    // (or held: it is kept for the hold's end).
    std::optional<double> accept(double measured);
    // Keeps the height taken so far, once there is one: never less from now
    // on, and never more either unless it may grow.
    void hold(bool mayGrow);
    // Ends a hold: the height measured meanwhile, when it is a new one.
    std::optional<double> release();
    // The scrolling area's height for a stack height, no taller than limit
    // either (the room the panel has on a short screen).
    static double scrollHeight(double stackHeight, double limit = maxScrollHeight);

  private:
    double stackHeight_ = 0;
    double latest_ = 0;
    bool held_ = false;
    bool mayGrow_ = false;
};

} // namespace meterix
