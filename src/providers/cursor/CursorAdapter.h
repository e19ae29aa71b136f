#pragma once

#include "core/AIProviderAdapter.h"
#include "core/Clock.h"
#include "core/Locked.h"
#include "core/PlatformPaths.h"
#include "core/ProviderCases.h"

#include <QStringList>

namespace meterix {

// The Cursor editor publishes no usage figure that can be read: the adapter only
// finds out whether it is installed. Nothing touches the network.
class CursorAdapter final : public AIProviderAdapter {
public:
  // supportFolders: where its support folder may lie.
  CursorAdapter(QStringList supportFolders, const Clock& clock);

  // Where its support folder lies on Linux.
  static QList<InstallPlace> installPlaces() { return {{InstallPlace::Root::configHome, "Cursor"}}; }

  AIProviderType type() const override { return AIProviderType::cursor; }
  // The result of the last check or fetch; false before the first.
  bool isDetected() const override { return detected_.get(); }
  bool checkAvailability() override;
  // A snapshot without figures: notMeasured when installed, else notConfigured.
  UsageSnapshot fetchUsage(bool forceSync) override;

private:
  Locked<bool> detected_{false};
  QStringList supportFolders_;
  const Clock& clock_;
};

} // namespace meterix
