#include "panels/ConnectedProviders.h"

#include "design/MissingFigure.h"

namespace meterix {

namespace {

// Whether the reading was asked with the user's own key or token that the
// provider did not refuse.
bool readWithKey(const UsageSnapshot& reading) {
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

} // namespace

ConnectedProviders ConnectedProviders::of(const QList<AIProviderType>& active,
                                          const QHash<AIProviderType, UsageSnapshot>& readings,
                                          const std::function<bool(AIProviderType)>& hasAccounts) {
    ConnectedProviders c;
    for (AIProviderType p : active) {
        if (c.providers.contains(p)) continue;
        if (hasAccounts && hasAccounts(p)) {
            c.providers.append(p);
            continue;
        }
        const auto it = readings.constFind(p);
        if (it == readings.constEnd() || !(countsAsConnected(*it) || readWithKey(*it))) continue;
        c.providers.append(p);
    }
    return c;
}

} // namespace meterix
