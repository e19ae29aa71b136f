#pragma once

#include "accounts/AccountSource.h"
#include "core/AIProviderType.h"
#include "core/UsageSnapshot.h"

#include <QHash>
#include <QList>

#include <functional>

namespace meterix {

// Who the user is connected to, by one rule that the panel's header counts and
// the settings' accounts list, one line per provider: a provider on the bar is
// connected when the account scan found an account of it, when its reading
// came (or is owed to a signed-in user) without one the scan lists, or when it
// was asked with the user's own key, whatever the answer but a refusal of the
// key (a network down is no missing key).
struct ConnectedProviders {
    struct Entry {
        AIProviderType provider{};
        QList<AccountSource> places; // where its accounts were found, or how it was read
        bool operator==(const Entry&) const = default;
    };
    QList<Entry> entries; // in the bar's order

    QList<AIProviderType> providers() const;
    bool operator==(const ConnectedProviders&) const = default;

    // placesOf: where the scan found the provider's accounts (none: the scan
    // lists no account of it).
    static ConnectedProviders of(const QList<AIProviderType>& active,
                                 const QHash<AIProviderType, UsageSnapshot>& readings,
                                 const std::function<QList<AccountSource>(AIProviderType)>& placesOf);
    // Whether the reading was asked with the user's own key or token that the
    // provider did not refuse.
    static bool readWithKey(const UsageSnapshot& reading);
};

} // namespace meterix
