#include "core/Settings.h"

#include "core/HostEnvironment.h"
#include "core/Paths.h"

namespace meterix {

QString AppSettings::path(const QString& configHome) {
    return joinPath(configHome, QStringLiteral("Meterix/Meterix.conf"));
}

std::shared_ptr<QSettings> AppSettings::shared() {
    static const std::shared_ptr<QSettings> settings =
        std::make_shared<QSettings>(path(HostEnvironment::current().configHome), QSettings::IniFormat);
    return settings;
}

void removeStaleSettingsWindowFrame(QSettings& settings) {
    settings.remove(QStringLiteral("NSWindow Frame com_apple_SwiftUI_Settings_window"));
}

} // namespace meterix
