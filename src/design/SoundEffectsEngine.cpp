#include "design/SoundEffectsEngine.h"

#include "core/MeterixPreferences.h"

namespace meterix {

namespace {

class SilentSink final : public FeedbackSink {
public:
    void playSound(SystemSound::Event, double) override {}
};

std::shared_ptr<FeedbackSink> silentSink() {
    static const std::shared_ptr<FeedbackSink> sink = std::make_shared<SilentSink>();
    return sink;
}

} // namespace

SoundEffectsEngine::SoundEffectsEngine() : sink_(silentSink()) {}

SoundEffectsEngine& SoundEffectsEngine::shared() {
    static SoundEffectsEngine* engine = new SoundEffectsEngine(); // lives as long as the process
    return *engine;
}

bool SoundEffectsEngine::isSoundEnabled() const {
    return soundEnabled_.load();
}

void SoundEffectsEngine::setSoundEnabled(bool on) {
    soundEnabled_.store(on);
}

void SoundEffectsEngine::followSoundSetting(MeterixPreferences& preferences) {
    setSoundEnabled(preferences.soundEnabled());
    // The engine outlives every preferences object it follows.
    QObject::connect(&preferences, &MeterixPreferences::soundEnabledChanged,
                     [this, &preferences] { setSoundEnabled(preferences.soundEnabled()); });
}

void SoundEffectsEngine::playSnapSound() {
    if (!isSoundEnabled()) return;
    sink_->playSound(SystemSound::Event::snap, snapVolume);
}

void SoundEffectsEngine::playCelebrationSound() {
    if (!isSoundEnabled()) return;
    sink_->playSound(SystemSound::Event::celebration, celebrationVolume);
}

std::shared_ptr<FeedbackSink> SoundEffectsEngine::setSink(std::shared_ptr<FeedbackSink> sink) {
    std::shared_ptr<FeedbackSink> previous = std::move(sink_);
    sink_ = sink ? std::move(sink) : silentSink();
    return previous;
}

} // namespace meterix
