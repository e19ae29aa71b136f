#pragma once

#include "core/AIProviderType.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

namespace meterix {

class ProviderQueries;

// What the views may ask of the provider manager: the commands a user's action
// gives and the one fact the refresh button is weighed by. The views are handed
// this, never the manager; they read what it publishes through PresentedState,
// which reads it from published().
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
    // The manager's published state, which PresentedState reads and follows.
    virtual const ProviderQueries& published() const = 0;

protected:
    ~ProviderCommands() = default;
};

} // namespace meterix
