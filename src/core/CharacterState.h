#pragma once

namespace meterix {

// The mood a remaining percentage puts the companion's face in. celebrating is
// never derived from a percentage; a caller shows it for a moment of its own.
enum class CharacterState { energetic, focused, tired, sleeping, celebrating };

// energetic from 80, focused from 30, tired from 10, else sleeping; each lower
// bound belongs to the livelier mood, and a value that is not a number sleeps.
CharacterState characterStateFrom(double percentage);

} // namespace meterix
