#pragma once

#include "accounts/AccountSource.h"
#include "accounts/ResolvedAccount.h"
#include "core/AIProviderAdapter.h"
#include "core/UsageSnapshot.h"
#include "refresh/AccountFiling.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <memory>
#include <optional>

namespace meterix {

class AccountRegistry;
class ActivityPresence;
class ProviderManager;
class SnapshotFiler;

// What the provider manager publishes, and the questions asked of it: the one
// place its state is read from (PresentedState reads it here for the views).
// The manager writes it, and its changed signal tells of every change; this
// only reads the manager's parts, so a read never starts or changes anything.
class ProviderQueries {
  public:
    using Adapters = QHash<AIProviderType, std::shared_ptr<AIProviderAdapter>>;

    ProviderQueries(const ProviderManager& manager, const AccountRegistry& registry, const SnapshotFiler& filer,
                    const ActivityPresence& presence, const Adapters& adapters);

    // The manager that publishes this: its changed signal follows every change.
    const ProviderManager& manager() const { return manager_; }

    // MARK: published state
    const QHash<AIProviderType, UsageSnapshot>& snapshots() const;
    const QHash<AIProviderType, QMap<QString, UsageSnapshot>>& accountSnapshots() const;
    const QSet<RunningKey>& runningAccounts() const;
    const QSet<RunningKey>& runningAppAccounts() const;
    const QList<AIProviderType>& activeProviders() const { return activeProviders_; }
    const QSet<AIProviderType>& detectedProviders() const { return detectedProviders_; }
    const QSet<AIProviderType>& activeInUseProviders() const;
    bool isRefreshing() const { return runningRefreshAlls_ > 0; }

    // MARK: queries
    QList<ResolvedAccount> accounts(AIProviderType provider) const;
    std::optional<UsageSnapshot> snapshot(AIProviderType provider, const QString& accountID) const;
    std::optional<UsageSnapshot> bestKnownSnapshot(AIProviderType provider, const QString& accountID) const;
    std::optional<ResolvedAccount> displayedAccount(AIProviderType provider) const;
    bool isAccountRunning(AIProviderType provider, const QString& accountID) const;
    // Detected at start-up, or (a tool installed later) by its adapter now.
    bool isProviderDetected(AIProviderType provider) const;
    // It has written activity in the last few seconds.
    bool isProviderInUse(AIProviderType provider) const { return activeInUseProviders().contains(provider); }
    bool isAppRunning(AIProviderType provider) const;
    QList<AccountSource> runningApps(const ResolvedAccount& account) const;

  private:
    // The one writer of the fields below.
    friend class ProviderManager;

    const ProviderManager& manager_;
    const AccountRegistry& registry_;
    const SnapshotFiler& filer_;
    const ActivityPresence& presence_;
    const Adapters& adapters_;

    QList<AIProviderType> activeProviders_;
    QSet<AIProviderType> detectedProviders_;
    int runningRefreshAlls_ = 0;
};

} // namespace meterix
