#pragma once

#include "core/Clock.h"
#include "core/Required.h"
#include "panels/ConnectedProviders.h"
#include "refresh/PresentedState.h"

#include <QLocale>
#include <QUrl>

#include <functional>

namespace meterix {

class AccountRegistry;
class Appearance;
class Localization;
class MenuBarNavigator;
class MeterixPreferences;
class ProviderCommands;

// What the panel's screens work with. The panel's root builds one and hands it
// to the factory of every screen it registers; a screen keeps the pointers (the
// objects outlive the panel). Any of them but the clock, the look and the
// language may be missing in a test.
struct MenuScreenContext {
    ProviderCommands* manager = nullptr;
    MeterixPreferences* preferences = nullptr;
    AccountRegistry* accounts = nullptr;
    MenuBarNavigator* navigator = nullptr;
    // The clock the screens read: a context built without one does not compile.
    Required<const Clock> clock;
    // Ends the application (the quit command and its key).
    std::function<void()> quit;
    // The look and the language the screens follow: the composition root
    // hands the process's own.
    Appearance* appearance = nullptr;
    Localization* localization = nullptr;
    // The desktop's locale, which reset times are written in.
    QLocale locale;
    // The user's home folder, which the places' paths are shown from ("~").
    QString home;
    // Opens a link with the desktop's handler; false when nothing could.
    std::function<bool(const QUrl&)> openLink = defaultOpenLink;
    static bool defaultOpenLink(const QUrl& url);

    // The manager's published state as the screens show it, masking applied
    // (empty without a manager).
    PresentedState presentedState() const;
    // One provider's accounts as its screen shows them (none without a manager).
    PresentedAccounts presentedAccounts(AIProviderType provider) const;
    // Every place accounts were found, in the registry's order, as shown
    // (none without a registry).
    QList<AccountSource> presentedSources() const;
    // Who the user is connected to among the providers on the bar, the
    // providers the header counts (none without a manager).
    ConnectedProviders connected(const PresentedState& state) const;
};

} // namespace meterix
