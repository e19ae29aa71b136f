#pragma once

#include "design/FeedbackSink.h"

#include <atomic>
#include <memory>

namespace meterix {

class MeterixPreferences;

// The single gate for every sound. Its switch follows the preferences' sound
// setting, from the moment the composition root hands them in, so the settings
// and the engine never disagree; every operation reads it first and does
// nothing at all while it is off. GUI thread (the switch itself is atomic).
class SoundEffectsEngine {
public:
    static SoundEffectsEngine& shared();

    bool isSoundEnabled() const;
    void setSoundEnabled(bool on);
    // Takes the setting now and on every change of it. On until then.
    void followSoundSetting(MeterixPreferences& preferences);

    // The short snap sound at volume 0.25.
    void playSnapSound();
    // The celebration sound at volume 0.35.
    void playCelebrationSound();

    static constexpr double snapVolume = 0.25;
    static constexpr double celebrationVolume = 0.35;

    // Replaces where output goes (nothing: silence, as until the composition
    // root hands the desktop's sound); returns the sink that was in use.
    std::shared_ptr<FeedbackSink> setSink(std::shared_ptr<FeedbackSink> sink);

private:
    SoundEffectsEngine();
    std::shared_ptr<FeedbackSink> sink_;
    std::atomic<bool> soundEnabled_{true};
};

} // namespace meterix
