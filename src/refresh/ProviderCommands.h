#pragma once

#include "core/AIProviderType.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>

namespace meterix {

class ProviderManager;

// What the views may ask of the provider manager: the commands a user's action
// gives and the few facts those commands are weighed by. The views are handed
// this, never the manager; they observe what it publishes through
// PresentedState, which reads it from published().
class ProviderCommands {
public:
    enum class RefreshTrigger { userAction, activity };
    using Done = std::function<void()>;
    // Why a refresh of the provider asked for now would not read anything anew,
    // and from when it would: its last fetch's cooldown, or the floor of its
    // command-line probe.
    struct ReadWait {
        enum class Why { cooldown, probeFloor };
        Why why = Why::cooldown;
        QDateTime until;
        bool operator==(const ReadWait&) const = default;
    };

    // `done` runs when the work has finished.
    virtual void refreshAll(bool forceSync, Done done = {}) = 0;
    virtual void refreshOnDemand(const QList<AIProviderType>& providers, RefreshTrigger trigger, Done done = {}) = 0;
    virtual void toggleProvider(AIProviderType provider) = 0;
    virtual void rescanAccounts(Done done = {}) = 0;
    // Nothing when the provider can be read now, or reads already.
    virtual std::optional<ReadWait> readWait(AIProviderType provider) const = 0;
    // The refresh buttons' command: reads the provider anew unless readWait
    // says it cannot yet; then nothing starts and done runs at once.
    virtual void refreshByUser(AIProviderType provider, Done done = {}) = 0;
    virtual const QList<AIProviderType>& activeProviders() const = 0;
    virtual const QSet<AIProviderType>& detectedProviders() const = 0;
    virtual bool isProviderDetected(AIProviderType provider) const = 0;
    // The manager whose published state PresentedState reads and follows.
    virtual const ProviderManager& published() const = 0;

protected:
    ~ProviderCommands() = default;
};

} // namespace meterix
