#include "providers/kimi/KimiAdapter.h"

#include "core/Clock.h"
#include "core/IsoDate.h"
#include "core/Json.h"
#include "core/L10n.h"
#include "core/Numbers.h"
#include "core/ProviderCases.h"
#include "core/QuotaLabel.h"
#include "core/TextUtil.h"
#include "core/UsageTransport.h"

#include <algorithm>

namespace meterix {

namespace {

// Keys seldom change; past this many, all are forgotten and learnt again.
constexpr qsizetype kRememberedKeys = 16;

const QString kCodingUsagePath = QStringLiteral("/usages");

// One usage window of the coding plan: what is left of it and when it renews.
struct Window {
    double percentage = 0;
    std::optional<QDateTime> resetAt;
};

// A window as Kimi's client reads it: "limit" with "used", or "limit" with
// "remaining" (used = limit - remaining); counts may be numbers or decimal
// texts. A limit of 0 or less leaves nothing. The renewal is a moment
// ("reset_at", "resetAt", "reset_time", "resetTime") or seconds from now
// ("reset_in", "resetIn", "ttl").
std::optional<Window> windowFrom(const QJsonObject& data, const QDateTime& now) {
    const auto limit = json::numberOrDecimal(data, QLatin1String("limit"));
    auto used = json::numberOrDecimal(data, QLatin1String("used"));
    if (!used) {
        const auto remaining = json::numberOrDecimal(data, QLatin1String("remaining"));
        if (remaining && limit) used = *limit - *remaining;
    }
    if (!limit) return std::nullopt;
    Window window;
    if (*limit > 0) window.percentage = std::clamp((*limit - used.value_or(0)) / *limit * 100.0, 0.0, 100.0);
    for (const char* key : {"reset_at", "resetAt", "reset_time", "resetTime"}) {
        if (const auto text = json::string(data, QLatin1String(key))) {
            window.resetAt = parseRfc3339(*text);
            // A renewal further off than any allowance runs is no renewal.
            if (window.resetAt && secondsBetween(now, *window.resetAt) > kLongestResetSeconds) window.resetAt.reset();
            if (window.resetAt) break;
        }
    }
    if (!window.resetAt) {
        for (const char* key : {"reset_in", "resetIn", "ttl"}) {
            const auto seconds = json::numberOrDecimal(data, QLatin1String(key));
            if (seconds && *seconds > 0 && resetSecondsWithinReach(*seconds)) {
                const QDateTime at = addSeconds(now, *seconds);
                if (at.isValid()) window.resetAt = at;
                break;
            }
        }
    }
    return window;
}

// A limit's window ("window": {"duration", "timeUnit"}) in minutes, when its
// unit is minutes, hours or days.
std::optional<qint64> windowMinutes(const QJsonObject& item) {
    const auto window = json::object(item, QLatin1String("window")).value_or(item);
    const auto duration = json::numberOrDecimal(window, QLatin1String("duration"));
    const QString unit = json::string(window, QLatin1String("timeUnit")).value_or(QString());
    if (!duration || !(*duration >= 1 && *duration <= 1e6)) return std::nullopt;
    const auto whole = static_cast<qint64>(*duration);
    if (unit.contains(QLatin1String("MINUTE"))) return whole;
    if (unit.contains(QLatin1String("HOUR"))) return whole * 60;
    if (unit.contains(QLatin1String("DAY"))) return whole * 24 * 60;
    return std::nullopt;
}

// One of the plan's shorter limits, named as Kimi's client names it: its own
// "name", "title" or "scope" (in the item or its detail), else its length.
struct Limit {
    Window window;
    QuotaLabel name;
    bool fiveHours = false;
};

std::optional<Limit> limitFrom(const QJsonObject& item, const QDateTime& now) {
    const QJsonObject detail = json::object(item, QLatin1String("detail")).value_or(item);
    const auto window = windowFrom(detail, now);
    if (!window) return std::nullopt;
    const auto minutes = windowMinutes(item);
    Limit limit{*window, minutes ? QuotaLabel(QuotaKind::window).withCount(*minutes)
                                 : QuotaLabel(QuotaKind::requestRateLimit),
                minutes == 5 * 60};
    for (const char* key : {"name", "title", "scope"}) {
        const auto own = json::string(item, QLatin1String(key)).value_or(
            json::string(detail, QLatin1String(key)).value_or(QString()));
        if (const auto shown = shownWord(own)) {
            limit.name = QuotaLabel(*shown);
            break;
        }
    }
    return limit;
}

// More limits than any plan has are not shown.
constexpr qsizetype kMaxLimits = 16;

} // namespace

QStringList KimiAdapter::keyVariables() {
    return {QStringLiteral("MOONSHOT_API_KEY"), QStringLiteral("KIMI_API_KEY")};
}

KimiAdapter::KimiAdapter(UsageTransport& transport, QString baseAddress, QString homeDirectory,
                         EnvironmentLookup environment, const Clock& clock, QString internationalBaseAddress,
                         QString codingBaseAddress)
    : KeyedAdapter(AIProviderType::kimi,
                   ApiKeySource{keyVariables(), QStringLiteral("/.config/moonshot/api_key")},
                   QStringLiteral("/v1/users/me/balance"), transport, std::move(baseAddress),
                   std::move(homeDirectory), std::move(environment), clock),
      internationalBaseAddress_(std::move(internationalBaseAddress)), codingBaseAddress_(std::move(codingBaseAddress)) {
}

QString KimiAdapter::codingUsageEndpoint() const { return joinAddress(codingBaseAddress_, kCodingUsagePath); }

bool KimiAdapter::isCodingPlanKey(const QString& key) { return key.startsWith(QLatin1String("sk-kimi-")); }

QList<HttpHeader> KimiAdapter::requestHeaders(const QString& key) const {
    return {{"Authorization", "Bearer " + key.toUtf8()}};
}

UsageAnswer KimiAdapter::ask(const QString& key) const {
    if (isCodingPlanKey(key)) {
        const auto coding = httpUrl(codingUsageEndpoint());
        if (!coding) return UsageAnswer::failed(UsageUnavailableReason::providerError);
        return transport().answer(makeRequest(*coding, key));
    }
    const auto china = endpointUrl(endpointPath());
    const auto international = httpUrl(internationalBalanceEndpoint());
    if (!china || !international) return UsageAnswer::failed(UsageUnavailableReason::providerError);

    const QString fingerprint = UsageSnapshot::fingerprint(key);
    const auto known = platforms_.withValue([&](QHash<QString, Platform>& platforms) -> std::optional<Platform> {
        const auto it = platforms.constFind(fingerprint);
        if (it == platforms.constEnd()) return std::nullopt;
        return *it;
    });
    Platform platform = known.value_or(Platform::china);
    UsageAnswer answer = transport().answer(makeRequest(platform == Platform::china ? *china : *international, key));
    if (!known && answer.status == 401) {
        platform = Platform::international;
        answer = transport().answer(makeRequest(*international, key));
    }
    if (!answer.failure)
        platforms_.withValue([&](QHash<QString, Platform>& platforms) {
            if (platforms.size() >= kRememberedKeys && !platforms.contains(fingerprint)) platforms.clear();
            platforms.insert(fingerprint, platform);
        });
    return answer;
}

UsageSnapshot KimiAdapter::snapshotFromAnswer(const UsageAnswer& answer) const {
    if (answer.url.isValid() && answer.url == httpUrl(codingUsageEndpoint())) return snapshotFromCodingAnswer(answer);
    if (answer.failure) return unavailable(answer);
    // The China host is asked first, so an address both platforms share reads as China's.
    const Platform platform =
        answer.url == endpointUrl(endpointPath()) ? Platform::china : Platform::international;
    const auto body = json::parseObject(answer.body);
    auto snapshot = body ? snapshotFromBalance(*body, platform) : std::nullopt;
    return snapshot ? *snapshot : unavailable(UsageUnavailableReason::malformedResponse);
}

UsageSnapshot KimiAdapter::snapshotFromCodingAnswer(const UsageAnswer& answer) const {
    // Whatever goes wrong, the snapshot names the key for what it is.
    const auto planKey = [&](UsageUnavailableReason reason) {
        return UsageSnapshot::unavailable(AIProviderType::kimi, reason, now(), std::nullopt,
                                          QuotaLabel::providerWord("kimi", "codingPlanKey"));
    };
    if (answer.failure) {
        UsageSnapshot refused = unavailable(answer);
        refused.planName = QuotaLabel::providerWord("kimi", "codingPlanKey");
        return refused;
    }
    const auto body = json::parseObject(answer.body);
    if (!body) return planKey(UsageUnavailableReason::malformedResponse);

    const QDateTime at = now();
    // "usage" is the weekly allowance; "limits" the shorter windows, each with
    // its figures in "detail" (or in itself).
    const auto usage = json::object(*body, QLatin1String("usage"));
    const auto weekly = usage ? windowFrom(*usage, at) : std::nullopt;
    // Every limit is shown, as Kimi's client lists them; the five-hour one, else
    // the first, is the headline beside the week.
    QList<Limit> limits;
    for (const QJsonValue& value : json::array(*body, QLatin1String("limits")).value_or(QJsonArray())) {
        if (limits.size() >= kMaxLimits) break;
        if (!value.isObject()) continue;
        if (auto limit = limitFrom(value.toObject(), at)) limits.append(std::move(*limit));
    }
    if (!weekly && limits.isEmpty()) return planKey(UsageUnavailableReason::notMeasured);

    const auto five = std::find_if(limits.cbegin(), limits.cend(), [](const Limit& l) { return l.fiveHours; });
    const Limit* const shortLimit = five != limits.cend() ? &*five : limits.isEmpty() ? nullptr : &limits.first();
    QList<ModelQuotaItem> items;
    for (const Limit& limit : limits)
        items.append(ModelQuotaItem(limit.name, limit.window.percentage, limit.name, limit.window.resetAt));
    if (weekly)
        items.append(ModelQuotaItem(QuotaKind::weeklyWindow, weekly->percentage, QuotaKind::weeklyWindow,
                                    weekly->resetAt));
    const std::optional<Window> shortWindow = shortLimit ? std::optional(shortLimit->window) : std::nullopt;
    const QuotaLabel shortName = shortLimit ? shortLimit->name : QuotaLabel(QuotaKind::weeklyWindow);
    const Window& hourly = shortWindow ? *shortWindow : *weekly;
    const std::optional<Window> week = shortWindow ? weekly : std::nullopt;
    return success({
        .headlineRemainingPercentage = hourly.percentage,
        .weeklyRemainingPercentage = week ? std::optional(week->percentage) : std::nullopt,
        .modelQuotas = items,
        .planName = QuotaLabel::providerWord("kimi", "codingPlan"),
        .headlineQuotaName = shortName,
        .headlineResetAt = hourly.resetAt,
        .weeklyResetAt = week ? week->resetAt : std::nullopt,
    });
}

std::optional<UsageSnapshot> KimiAdapter::snapshotFromBalance(const QJsonObject& body, Platform platform) const {
    const auto data = json::object(body, QLatin1String("data"));
    if (!data) return std::nullopt;
    const auto available = json::number(*data, QLatin1String("available_balance"));
    if (!available) return std::nullopt;

    const bool dollars = platform == Platform::international;
    const QString sign = dollars ? QStringLiteral("$") : QStringLiteral("¥");
    const auto percentage = [](double amount) { return std::clamp(amount / kFullBalance * 100.0, 0.0, 100.0); };
    const auto item = [&](QuotaKind name, double amount, const QuotaLabel& type) {
        return ModelQuotaItem(QuotaLabel(name).withAmount(amountText(sign, amount)), percentage(amount), type);
    };

    QList<ModelQuotaItem> items{
        item(QuotaKind::totalBalance, *available,
             QuotaLabel(QuotaKind::currencyBalance).withCurrency(dollars ? QStringLiteral("USD") : QStringLiteral("CNY")))};
    if (const auto cash = json::number(*data, QLatin1String("cash_balance")))
        items.append(item(QuotaKind::cashBalance, *cash, QuotaKind::cash));
    if (const auto voucher = json::number(*data, QLatin1String("voucher_balance")))
        items.append(item(QuotaKind::vouchers, *voucher, QuotaKind::voucher));

    return success({
        .headlineRemainingPercentage = percentage(*available),
        .weeklyRemainingPercentage = percentage(*available),
        .modelQuotas = items,
    });
}

} // namespace meterix
