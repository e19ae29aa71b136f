#include "providers/cursor/CursorAdapter.h"

#include "core/PlatformPaths.h"
#include "core/ProviderCases.h"

namespace meterix {

CursorAdapter::CursorAdapter(QStringList supportFolders, const Clock& clock)
    : supportFolders_(std::move(supportFolders)), clock_(clock) {}

bool CursorAdapter::checkAvailability() {
    const bool found = PlatformPaths::anyExists(supportFolders_);
    detected_.set(found);
    return found;
}

UsageSnapshot CursorAdapter::fetchUsage(bool) {
    const bool found = checkAvailability();
    return UsageSnapshot::unavailable(
        AIProviderType::cursor,
        found ? UsageUnavailableReason::notMeasured : UsageUnavailableReason::notConfigured, clock_.now());
}

} // namespace meterix
