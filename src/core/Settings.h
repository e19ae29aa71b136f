#pragma once

#include <QSettings>

#include <memory>

namespace meterix {

// The app's own settings: one key per setting, in one file.
namespace AppSettings {
// The file under a config home.
QString path(const QString& configHome);
// The process's, on the file of its own config home, made on first use.
// Shared by the preferences and the language choice; GUI thread only.
std::shared_ptr<QSettings> shared();
} // namespace AppSettings

// The launch-time clean-up of a key that older settings windows left behind.
void removeStaleSettingsWindowFrame(QSettings& settings);

} // namespace meterix
