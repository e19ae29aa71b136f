#pragma once

#include "companion/CatAnimatedValue.h"
#include "companion/PixelCatEngine.h"

#include <QObject>

namespace meterix {

struct PixelCatPose;

// The cat view's moving values, sent where the engine's changes ask: the
// walk's position, the turn, the hop, the sleep bubble and the heart. Every
// step of a value repaints and reshapes the bar's window: a turn or a hop of
// pixel art needs thirty a second, not the display's sixty.
class PixelCatMotion : public QObject {
    Q_OBJECT

public:
    PixelCatMotion(const PixelCatEngine& engine, CatMotion motion, QObject* parent = nullptr);

    // Sends the values one of the engine's properties moves to its new place.
    void follow(PixelCatEngine::Property property, CatAnimation how);
    // Within a step: the values' changes that arrive now belong to it.
    bool isStepping() const { return clock_.isStepping(); }
    bool isHopping() const { return jump_.isMoving(); }
    // Where the values stand now, into pose.
    void pose(PixelCatPose& pose) const;

Q_SIGNALS:
    void moved();
    // A step's changes are all out.
    void stepped();

private:
    const PixelCatEngine& engine_;
    CatAnimationClock clock_;
    CatAnimatedValue x_;
    CatAnimatedValue facing_; // 1 facing right, -1 facing left
    CatAnimatedValue jump_{clock_};
    CatAnimatedValue zOpacity_{clock_};
    CatAnimatedValue zOffset_{clock_};
    CatAnimatedValue heartOpacity_{clock_};
    CatAnimatedValue heartOffset_{clock_};
};

} // namespace meterix
