#include "design/MissingFigure.h"

#include "core/Clock.h"
#include "core/L10n.h"
#include "core/Numbers.h"
#include "design/Surface.h"

namespace meterix {

std::optional<UsageUnavailableReason> missingFigureReason(const UsageSnapshot& s) {
    if (s.isSimulated()) return s.shownUnavailableReason();
    if (!displayedPercent(s.headlineRemainingPercentage)) return UsageUnavailableReason::malformedResponse;
    return std::nullopt;
}

std::optional<QString> missingFigureText(const UsageSnapshot& s) {
    if (s.isSimulated()) return s.unavailableText();
    if (const auto reason = missingFigureReason(s)) return displayText(*reason);
    return std::nullopt;
}

bool countsAsConnected(const UsageSnapshot& s) {
    const auto missing = missingFigureReason(s);
    return !missing || meansSignedIn(*missing);
}

UsageUnavailableNotice missingFigureNotice(const UsageSnapshot& s, const QDateTime& now) {
    const UsageUnavailableReason reason = missingFigureReason(s).value_or(UsageUnavailableReason::notConfigured);
    UsageUnavailableNotice n = notice(reason, s.provider, s.setupLookup);
    if (reason == UsageUnavailableReason::rateLimited)
        if (const auto left = secondsUntil(now, s.headlineResetAt))
            n.detail += QLatin1Char(' ') + L10n::resetLine(*left).text();
    return n;
}

std::optional<UsageTier> ambientTier(const QList<AIProviderType>& activeProviders,
                                     const QHash<AIProviderType, UsageSnapshot>& readings, const QDateTime& now) {
    std::optional<double> lowest;
    for (AIProviderType p : activeProviders) {
        const auto it = readings.constFind(p);
        if (it == readings.constEnd() || missingFigureReason(*it) || it->isHeadlineWindowElapsed(now)) continue;
        if (!lowest || it->headlineRemainingPercentage < *lowest) lowest = it->headlineRemainingPercentage;
    }
    if (!lowest) return std::nullopt;
    return usageTierFrom(*lowest);
}

QColor ambientTint(const std::optional<UsageTier>& tier, Appearance::Scheme scheme) {
    return tier ? toQColor(gradient(*tier).first()) : withOpacity(LabelColor::secondary(scheme), 0.15);
}

QList<QColor> missingFigureTileColors(Appearance::Scheme scheme) {
    return {withOpacity(LabelColor::secondary(scheme), 0.4), withOpacity(LabelColor::secondary(scheme), 0.2)};
}

} // namespace meterix
