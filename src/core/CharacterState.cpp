#include "core/CharacterState.h"

namespace meterix {

CharacterState characterStateFrom(double p) {
    if (p >= 80) return CharacterState::energetic;
    if (p >= 30) return CharacterState::focused;
    if (p >= 10) return CharacterState::tired;
    return CharacterState::sleeping; // NaN compares false everywhere above
}

} // namespace meterix
