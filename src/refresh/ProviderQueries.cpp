#include "refresh/ProviderQueries.h"

#include "accounts/AccountRegistry.h"
#include "refresh/ActivityPresence.h"
#include "refresh/SnapshotFiler.h"

namespace meterix {

ProviderQueries::ProviderQueries(const ProviderManager& manager, const AccountRegistry& registry,
                                 const SnapshotFiler& filer, const ActivityPresence& presence,
                                 const Adapters& adapters)
    : manager_(manager), registry_(registry), filer_(filer), presence_(presence), adapters_(adapters) {}

const QHash<AIProviderType, UsageSnapshot>& ProviderQueries::snapshots() const {
    return filer_.snapshots();
}

const QHash<AIProviderType, QMap<QString, UsageSnapshot>>& ProviderQueries::accountSnapshots() const {
    return filer_.accountSnapshots();
}

const QSet<RunningKey>& ProviderQueries::runningAccounts() const {
    return presence_.runningAccounts();
}

const QSet<RunningKey>& ProviderQueries::runningAppAccounts() const {
    return presence_.runningAppAccounts();
}

const QSet<AIProviderType>& ProviderQueries::activeInUseProviders() const {
    return presence_.inUseProviders();
}

QList<ResolvedAccount> ProviderQueries::accounts(AIProviderType provider) const {
    return registry_.accounts(provider);
}

std::optional<UsageSnapshot> ProviderQueries::snapshot(AIProviderType provider, const QString& accountID) const {
    return filer_.snapshot(provider, accountID);
}

std::optional<UsageSnapshot> ProviderQueries::bestKnownSnapshot(AIProviderType provider,
                                                                const QString& accountID) const {
    return filer_.bestKnownSnapshot(provider, accountID);
}

std::optional<ResolvedAccount> ProviderQueries::displayedAccount(AIProviderType provider) const {
    return filer_.displayedAccount(provider);
}

bool ProviderQueries::isAccountRunning(AIProviderType provider, const QString& accountID) const {
    return presence_.isAccountRunning(provider, accountID);
}

bool ProviderQueries::isProviderDetected(AIProviderType provider) const {
    if (detectedProviders_.contains(provider)) return true;
    const auto adapter = adapters_.value(provider);
    return adapter && adapter->isDetected();
}

bool ProviderQueries::isAppRunning(AIProviderType provider) const {
    return presence_.isAppRunning(provider);
}

QList<AccountSource> ProviderQueries::runningApps(const ResolvedAccount& account) const {
    return presence_.runningApps(account);
}

} // namespace meterix
