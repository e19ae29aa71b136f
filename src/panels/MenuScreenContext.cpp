#include "panels/MenuScreenContext.h"

#include "accounts/AccountRegistry.h"

#include <QDesktopServices>
#include <QSet>

namespace meterix {

PresentedState MenuScreenContext::presentedState() const {
    return manager ? PresentedState::of(*manager, PresentedState::masksEmails(preferences)) : PresentedState{};
}

PresentedAccounts MenuScreenContext::presentedAccounts(AIProviderType provider) const {
    return manager ? PresentedState::accountsOf(*manager, provider, PresentedState::masksEmails(preferences))
                   : PresentedAccounts{};
}

QList<AccountSource> MenuScreenContext::presentedSources() const {
    QList<AccountSource> shown;
    if (!accounts) return shown;
    const bool mask = PresentedState::masksEmails(preferences);
    for (const AccountSource& source : accounts->allSources())
        shown.append(PresentedState::presented(source, mask));
    return shown;
}

ConnectedProviders MenuScreenContext::connected(const PresentedState& state) const {
    const AccountRegistry* registry = accounts;
    const bool mask = PresentedState::masksEmails(preferences);
    return ConnectedProviders::of(state.activeProviders, state.snapshots, [registry, mask](AIProviderType p) {
        // Each place once, as the registry lists places: by id and folder.
        QList<AccountSource> places;
        QSet<QString> seen;
        if (!registry) return places;
        for (const ResolvedAccount& account : registry->accounts(p))
            for (const AccountSource& source : account.sources) {
                const QString key = source.id + QLatin1Char('|') + source.rootPath.value_or(QString());
                if (seen.contains(key)) continue;
                seen.insert(key);
                places.append(PresentedState::presented(source, mask));
            }
        return places;
    });
}

bool MenuScreenContext::defaultOpenLink(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace meterix
