#include "companion/PixelCatMotion.h"

#include "companion/PixelCatPose.h"

namespace meterix {

PixelCatMotion::PixelCatMotion(const PixelCatEngine& engine, CatMotion motion, QObject* parent)
    : QObject(parent), engine_(engine), clock_(std::chrono::milliseconds(33), std::move(motion), this),
      x_(clock_, engine.positionX()), facing_(clock_, engine.isFacingLeft() ? -1 : 1) {
    connect(&clock_, &CatAnimationClock::stepped, this, &PixelCatMotion::stepped);
    for (CatAnimatedValue* v : {&x_, &facing_, &jump_, &zOpacity_, &zOffset_, &heartOpacity_, &heartOffset_})
        connect(v, &CatAnimatedValue::valueChanged, this, &PixelCatMotion::moved);
}

void PixelCatMotion::follow(PixelCatEngine::Property property, CatAnimation how) {
    using P = PixelCatEngine::Property;
    switch (property) {
    case P::position:
        // A walking step glides over its frame tick, stepped on the view's
        // clock: each new step goes on from where the last one stands.
        x_.animateTo(engine_.positionX(), how);
        break;
    case P::facing:
        facing_.animateTo(engine_.isFacingLeft() ? -1 : 1, CatAnimation::withSpring(SpringSpec{0.22, 0.82}));
        break;
    case P::jump:
        jump_.animateTo(engine_.jumpOffsetY(), how);
        break;
    case P::zBubble:
        zOpacity_.animateTo(engine_.zBubbleOpacity(), how);
        zOffset_.animateTo(engine_.zBubbleOffset(), how);
        break;
    case P::heart:
        heartOpacity_.animateTo(engine_.heartOpacity(), how);
        heartOffset_.animateTo(engine_.heartOffset(), how);
        break;
    case P::held:
    case P::action:
    case P::frame:
        break;
    }
}

void PixelCatMotion::pose(PixelCatPose& pose) const {
    pose.x = x_.value();
    pose.facing = facing_.value();
    pose.jump = jump_.value();
    pose.zOpacity = zOpacity_.value();
    pose.zOffset = zOffset_.value();
    pose.heartOpacity = heartOpacity_.value();
    pose.heartOffset = heartOffset_.value();
}

} // namespace meterix
