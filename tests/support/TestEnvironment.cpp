#include "support/TestEnvironment.h"

#include "providers/DefaultProviders.h"

#include <QDir>

#include <cstdlib>
#include <ctime>

namespace meterix::test {

void prepareTestEnvironment(const QString& root) {
    const QByteArray r = root.toLocal8Bit();
    QDir(root).mkpath(QStringLiteral(".config"));
    QDir(root).mkpath(QStringLiteral(".local/share"));
    ::setenv("HOME", r.constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (r + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (r + "/.local/share").constData(), 1);
    ::setenv("TZ", "UTC", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* name : {"CLAUDE_CONFIG_DIR", "CODEX_HOME", "METERIX_LOG_PRIVATE", "LANGUAGE", "LC_ALL",
                             "LC_MESSAGES"})
        ::unsetenv(name);
    // Every provider's key, from its descriptor: a developer's own key never
    // reaches a test.
    for (const ProviderDescriptor* provider : providerDescriptors())
        for (const QString& name : provider->keyVariables)
            ::unsetenv(name.toLocal8Bit().constData());
    ::setenv("LANG", "C.UTF-8", 1);
    tzset();
    // The catalogue the app installs, from the same list.
    ProviderCatalogue::install(providerDescriptors());
}

} // namespace meterix::test
