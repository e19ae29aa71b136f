#pragma once

#include "core/AIProviderAdapter.h"
#include "core/Clock.h"
#include "core/Required.h"
#include "refresh/AccountFiling.h"
#include "refresh/ActivityPresence.h"
#include "refresh/ActivitySignal.h"
#include "refresh/FetchRunner.h"
#include "refresh/ProviderCommands.h"
#include "refresh/ProviderQueries.h"
#include "refresh/RefreshSchedule.h"
#include "refresh/SnapshotFiler.h"
#include "core/TimerSource.h"
#include "refresh/UsageCollectionPolicy.h"
#include "refresh/ZeroConfigScanner.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace meterix {

class AccountRegistry;
class AccountUsageStore;
class AIActivityRuleRegistry;
class InotifyFolderWatcher;
class MeterixPreferences;
class PowerMonitor;
class ProbeGate;
class RunningApplications;

// Where the usage the views show comes from: it owns the adapters, decides
// which providers are active and detected, refreshes them (on a 45 s poll, on
// demand, on activity, on selection), files the readings per account and
// publishes the result. Lives on the GUI thread. It is made of parts, each
// with its own state: RefreshSchedule decides when a provider may be fetched,
// FetchRunner runs the fetches on its pool and holds their waiters,
// SnapshotFiler files the readings and keeps the shown ones, ActivityPresence
// knows who is at work; the manager carries the commands and ties the parts
// together. What it publishes is read through ProviderQueries (published()).
class ProviderManager : public QObject, public ProviderCommands {
    Q_OBJECT

  public:
    using Adapters = QList<std::shared_ptr<AIProviderAdapter>>;

    struct Dependencies {
        Adapters adapters;
        Required<AccountRegistry> accountRegistry;
        Required<AccountUsageStore> usageStore;
        Required<MeterixPreferences> preferences;
        Required<const Clock> clock;
        Given<QString> home; // the user's home
        // Optional: the manager goes without each one that is absent.
        InotifyFolderWatcher* watcher = nullptr;
        AIActivityRuleRegistry* ruleRegistry = nullptr;
        RunningApplications* runningApplications = nullptr;
        // The probe gate the adapters ask: a provider whose probe it declined
        // for want of the slot is refreshed again as soon as the slot frees.
        ProbeGate* probeGate = nullptr;
        PowerMonitor* powerMonitor = nullptr;
        TimerSource* timers = nullptr; // a QtTimerSource of our own when absent
        std::function<bool()> isLidClosed;
        std::function<bool()> isDocked;
        int poolThreads = 16;
        // How long an adapter thread waits idle for the next fetch before it ends.
        std::chrono::milliseconds poolThreadExpiry{5000};
    };

    static constexpr double minCooldownInterval = RefreshSchedule::minCooldownInterval;
    static constexpr double onDemandFloor = RefreshSchedule::onDemandFloor;
    static constexpr double inUseSettleSeconds = RefreshSchedule::inUseSettleSeconds;
    static constexpr std::chrono::milliseconds pollInterval = RefreshSchedule::pollInterval;

    // With startMonitoring false only the state is built: nothing is watched,
    // scanned or polled.
    ProviderManager(Dependencies dependencies, bool startMonitoring, QObject* parent = nullptr);
    ~ProviderManager() override;

    // MARK: commands (GUI thread; `done` runs when the work has finished)
    void refreshAll(bool forceSync, Done done = {}) override;
    void refreshProvider(AIProviderType provider, bool forceSync, Done done = {});
    void refreshOnDemand(const QList<AIProviderType>& providers, RefreshTrigger trigger, Done done = {}) override;
    void toggleProvider(AIProviderType provider) override;
    // The bar opened the provider's card: its reading is fetched now, past the
    // cooldowns, even when the card was open already.
    void providerSelected(AIProviderType provider);
    void rescanAccounts(Done done = {}) override;
    std::optional<ReadWait> readWait(AIProviderType provider) const override;
    void refreshByUser(AIProviderType provider, Done done = {}) override;

    // Stops timers, the watcher and new fetches, and waits up to timeoutMs for
    // fetches in flight. Called when the app quits. False when some fetch was
    // still running at the end of the wait.
    bool shutdown(int timeoutMs);

    // What it publishes and the questions asked of it, read.
    const ProviderQueries& published() const override { return published_; }

    // MARK: activity (the watcher's sets arrive here on the GUI thread)
    void handleActivity(const QSet<ActivitySignal>& signals_);
    void refreshRunningApps();
    void registerAlternateProfilePaths();

    // MARK: sleep and wake
    void handleWillSleep();
    void handleDidWake();

    // MARK: filing (one fetch's readings)
    void apply(QList<UsageSnapshot> fetched, AIProviderType provider);

  Q_SIGNALS:
    // Some field of the published state changed (sent once per change, after
    // it is made). Every view observes the published state through this one signal,
    // so a new field needs no signal of its own.
    void changed();

  private:
    void registerAdapter(const std::shared_ptr<AIProviderAdapter>& adapter);
    void runStartUp();
    // Start-up's steps: the tools found take their adapters (and, until the
    // user chose, the bar); once they are read, activity is watched.
    void adoptAvailable(const Adapters& available);
    void startMonitoringActivity();
    void startPeriodicPolling();
    void refreshProviderImpl(AIProviderType provider, bool forceSync, bool ignoreCooldown, Done done);
    void refreshAllImpl(bool forceSync, Done done);
    void finishFetch(AIProviderType provider, const FetchRunner::Outcome& outcome);
    void retryDeclinedProbes(const QStringList& keys);
    void rescanRegistry(Done then);
    void updateWatcherAccountPaths();
    void updateRunningAppsWatching();
    void setActiveProviders(const QList<AIProviderType>& providers);
    void markInUse(const ActivitySignal& signal);
    void refreshRepresentative(AIProviderType provider);
    bool allowsCollection() const { return schedule_.allowsCollection(); }

    Dependencies deps_;
    ZeroConfigScanner scanner_;
    // The parts: when to fetch, who is at work, what was filed, and (last,
    // destroyed and waited for first) the fetches themselves.
    RefreshSchedule schedule_;
    ActivityPresence presence_;
    SnapshotFiler filer_;

    ProviderQueries::Adapters adapters_;
    // The active and detected providers and the refreshes running, as
    // published; the rest it reads from the parts above.
    ProviderQueries published_;

    bool accepting_ = true;
    bool monitoring_ = false;

    // Declared last: destroyed (and waited for) first.
    FetchRunner fetches_;
};

} // namespace meterix
