#include "panels/ConnectedProviders.h"

#include "design/MissingFigure.h"

namespace meterix {

namespace {

// How a provider without a listed account was read: by its key, or on this
// machine (a command-line client, a local server, local files).
AccountSource placeOf(AIProviderType provider, const UsageSnapshot& reading) {
    AccountSource place;
    place.id = rawValue(provider);
    place.kind = ConnectedProviders::readWithKey(reading) ? AccountSourceKind::api : AccountSourceKind::cli;
    place.displayName = displayName(provider);
    return place;
}

} // namespace

bool ConnectedProviders::readWithKey(const UsageSnapshot& reading) {
    if (reading.strategyUsed == FetchStrategy::oauthKeychain) return true;
    if (!reading.unavailableReason) return false;
    switch (*reading.unavailableReason) {
    case UsageUnavailableReason::signedInWithAPIKey:
    case UsageUnavailableReason::rateLimited:
    case UsageUnavailableReason::networkFailure:
    case UsageUnavailableReason::malformedResponse:
    case UsageUnavailableReason::providerError:
    case UsageUnavailableReason::missingPermission:
        return true;
    default:
        return false;
    }
}

QList<AIProviderType> ConnectedProviders::providers() const {
    QList<AIProviderType> list;
    for (const Entry& e : entries) list.append(e.provider);
    return list;
}

ConnectedProviders ConnectedProviders::of(const QList<AIProviderType>& active,
                                          const QHash<AIProviderType, UsageSnapshot>& readings,
                                          const std::function<QList<AccountSource>(AIProviderType)>& placesOf) {
    ConnectedProviders c;
    QList<AIProviderType> seen;
    for (AIProviderType p : active) {
        if (seen.contains(p)) continue;
        seen.append(p);
        const QList<AccountSource> found = placesOf ? placesOf(p) : QList<AccountSource>{};
        if (!found.isEmpty()) {
            c.entries.append({p, found});
            continue;
        }
        const auto it = readings.constFind(p);
        if (it == readings.constEnd() || !(countsAsConnected(*it) || readWithKey(*it))) continue;
        c.entries.append({p, {placeOf(p, *it)}});
    }
    return c;
}

} // namespace meterix
