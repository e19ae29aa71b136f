#pragma once

#include "core/AIProviderType.h"
#include "core/UsageSnapshot.h"

#include <QHash>
#include <QList>

#include <functional>

namespace meterix {

// Who the user is connected to, by the one rule the panel's header counts: a
// provider on the bar is connected when the account scan found an account of
// it, when its reading came (or is owed to a signed-in user) without one the
// scan lists, or when it was asked with the user's own key, whatever the
// answer but a refusal of the key (a network down is no missing key). These
// are providers; the settings list places, where accounts were found.
struct ConnectedProviders {
    QList<AIProviderType> providers; // in the bar's order

    // hasAccounts: whether the scan found an account of the provider.
    static ConnectedProviders of(const QList<AIProviderType>& active,
                                 const QHash<AIProviderType, UsageSnapshot>& readings,
                                 const std::function<bool(AIProviderType)>& hasAccounts);
};

} // namespace meterix
