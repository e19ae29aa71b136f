#include "core/Clock.h"
#include "providers/claude/ClaudeCodeAdapter.h"

#include "core/L10n.h"
#include "core/Localization.h"
#include "core/Numbers.h"
#include "core/UsageTier.h"
#include "core/ReadingWords.h"
#include "support/ClaudeConfiguration.h"
#include "support/QtPrinters.h"
#include "support/Speaking.h"
#include "support/Worded.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace meterix;

namespace {

const QDateTime kNow(QDate(2026, 2, 10), QTime(12, 0), Qt::UTC);

QJsonObject parseJson(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QJsonObject config(const QJsonObject& utilization, const QJsonObject& extraBlock = {}) {
    QJsonObject block{{QStringLiteral("utilization"), utilization}};
    for (auto it = extraBlock.begin(); it != extraBlock.end(); ++it)
        block.insert(it.key(), it.value());
    return QJsonObject{{QStringLiteral("cachedUsageUtilization"), block}};
}

} // namespace

TEST(ClaudeCachedUsage, MissingBlockOrUtilizationGivesNothing) {
    EXPECT_FALSE(ClaudeCodeAdapter::snapshot(QJsonObject{}, kNow));
    EXPECT_FALSE(ClaudeCodeAdapter::snapshot(parseJson(R"({"cachedUsageUtilization":{}})"), kNow));
    EXPECT_FALSE(
        ClaudeCodeAdapter::snapshot(parseJson(R"({"cachedUsageUtilization":{"utilization":[]}})"), kNow));
    EXPECT_FALSE(ClaudeCodeAdapter::snapshot(parseJson(R"({"cachedUsageUtilization":"x"})"), kNow));
}

TEST(ClaudeCachedUsage, ReadingOfAnotherAccountGivesNothing) {
    const QJsonObject mismatched = parseJson(R"({"oauthAccount":{"accountUuid":"A"},
        "cachedUsageUtilization":{"accountUuid":"B","utilization":{}}})");
    EXPECT_FALSE(ClaudeCodeAdapter::snapshot(mismatched, kNow));
    EXPECT_TRUE(ClaudeCodeAdapter::snapshot(
        parseJson(R"({"cachedUsageUtilization":{"accountUuid":"B","utilization":{}}})"), kNow));
    EXPECT_TRUE(ClaudeCodeAdapter::snapshot(
        parseJson(R"({"oauthAccount":{"accountUuid":"A"},"cachedUsageUtilization":{"utilization":{}}})"),
        kNow));
    EXPECT_TRUE(ClaudeCodeAdapter::snapshot(parseJson(R"({"oauthAccount":{"accountUuid":"A"},
        "cachedUsageUtilization":{"accountUuid":"A","utilization":{}}})"),
                                            kNow));
}

TEST(ClaudeCachedUsage, EmptyUtilizationIsAFullUntimedReading) {
    const auto s = ClaudeCodeAdapter::snapshot(config(QJsonObject{}), kNow);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->headlineRemainingPercentage, 100);
    EXPECT_FALSE(s->headlineResetAt);
    EXPECT_FALSE(s->weeklyRemainingPercentage);
    EXPECT_TRUE(s->modelQuotas.isEmpty());
    EXPECT_EQ(s->capturedAt, kNow) << "without fetchedAtMs the reading is dated now";
}

TEST(ClaudeCachedUsage, FullReading) {
    const QJsonObject c = parseJson(R"({
      "oauthAccount": {"accountUuid": "u-1", "emailAddress": "kim@example.com", "organizationType": "claude_max"},
      "cachedUsageUtilization": {
        "accountUuid": "u-1",
        "fetchedAtMs": 1770721200000,
        "utilization": {
          "five_hour": {"utilization": 130, "resets_at": "2026-02-10T14:30:00.123456+00:00"},
          "seven_day": {"utilization": -10, "resets_at": "2026-02-12T12:00:00Z"},
          "limits": [
            {"percent": 25, "kind": "session", "group": "session", "severity": "critical", "is_active": true,
             "resets_at": "2026-02-10T13:00:00Z"},
            {"percent": 60.5, "kind": "weekly_opus", "group": "weekly", "severity": "info"},
            {"kind": "weekly_sonnet", "group": "weekly"},
            {"percent": 10, "kind": "daily_tokens", "group": "per_day_cap", "severity": "warning", "is_active": false}
          ],
          "extra_usage": {"is_enabled": true, "utilization": 40, "monthly_limit": 50, "used_credits": 12.9}
        }}})");
    const auto s = ClaudeCodeAdapter::snapshot(c, kNow);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->accountID, QStringLiteral("u-1"));
    EXPECT_EQ(s->accountEmail, QStringLiteral("kim@example.com"));
    EXPECT_EQ(s->planName, QStringLiteral("Claude Max"));
    EXPECT_EQ(s->capturedAt, QDateTime::fromMSecsSinceEpoch(1770721200000, Qt::UTC));
    EXPECT_EQ(s->lastUpdated, s->capturedAt);
    EXPECT_EQ(s->headlineRemainingPercentage, 0);
    EXPECT_EQ(s->headlineResetAt, momentAfter(kNow, 2.5 * 3600)) << "fraction removed, measured from now";
    EXPECT_EQ(s->weeklyRemainingPercentage, 100);
    EXPECT_EQ(s->weeklyResetAt, momentAfter(kNow, 2 * 86400.0));
    ASSERT_EQ(s->modelQuotas.size(), 4);
    EXPECT_EQ(s->modelQuotas[0].name, QuotaLabel(QuotaKind::sessionFiveHours));
    EXPECT_EQ(s->modelQuotas[0].quotaType, QuotaLabel(QuotaKind::fiveHourSession));
    EXPECT_EQ(s->modelQuotas[0].remainingPercentage, 75);
    EXPECT_EQ(s->modelQuotas[0].resetAt, momentAfter(kNow, 3600.0));
    EXPECT_EQ(s->modelQuotas[0].paceText, QuotaLabel(QuotaKind::notes).withNote(QuotaNote::critical).withNote(QuotaNote::bindingLimit));
    EXPECT_EQ(s->modelQuotas[1].name, QuotaLabel(QuotaKind::weeklyOfModel).withSubject(QStringLiteral("Opus")));
    EXPECT_EQ(s->modelQuotas[1].quotaType, QuotaLabel(QuotaKind::weeklyLimit));
    EXPECT_DOUBLE_EQ(s->modelQuotas[1].remainingPercentage, 39.5);
    EXPECT_FALSE(s->modelQuotas[1].paceText);
    EXPECT_EQ(s->modelQuotas[2].name, QStringLiteral("Daily Tokens"));
    EXPECT_EQ(s->modelQuotas[2].quotaType, QStringLiteral("Per Day Cap"));
    EXPECT_EQ(s->modelQuotas[2].paceText, QuotaLabel(QuotaKind::notes).withNote(QuotaNote::warning));
    EXPECT_EQ(s->modelQuotas[3].name, QuotaLabel(QuotaKind::extraUsageCredits));
    EXPECT_EQ(s->modelQuotas[3].quotaType, QuotaLabel(QuotaKind::monthlyCredit));
    EXPECT_EQ(s->modelQuotas[3].remainingPercentage, 60);
    EXPECT_EQ(s->modelQuotas[3].paceText, QuotaLabel(QuotaKind::amountOfTotal).withAmount(QStringLiteral("12")).withTotal(QStringLiteral("50")).withCurrency(QStringLiteral("USD")));
    EXPECT_FALSE(s->modelQuotas[3].resetAt);
}

TEST(ClaudeCachedUsage, LimitsWithANonObjectAreIgnoredWholeAndFallbacksAppear) {
    const QJsonObject c = config(parseJson(R"({
        "five_hour": {"utilization": 20},
        "seven_day": {"utilization": 30, "resets_at": "not a date"},
        "limits": [{"percent": 5, "kind": "session"}, 7]})"));
    const auto s = ClaudeCodeAdapter::snapshot(c, kNow);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->modelQuotas.size(), 2);
    EXPECT_EQ(s->modelQuotas[0].name, QuotaLabel(QuotaKind::sessionFiveHours));
    EXPECT_EQ(s->modelQuotas[0].remainingPercentage, 80);
    EXPECT_EQ(s->modelQuotas[1].name, QuotaLabel(QuotaKind::weeklyAllModels));
    EXPECT_EQ(s->modelQuotas[1].remainingPercentage, 70);
    EXPECT_FALSE(s->weeklyResetAt);

    const auto onlyWeekly = ClaudeCodeAdapter::snapshot(config(parseJson(R"({"seven_day":{"utilization":30},
        "limits":[{"kind":"session"}]})")),
                                                        kNow);
    ASSERT_EQ(onlyWeekly->modelQuotas.size(), 1)
        << "a limit without percent is skipped; only existing windows fall back";
    EXPECT_EQ(onlyWeekly->modelQuotas[0].quotaType, QuotaLabel(QuotaKind::weeklyLimit));
}

TEST(ClaudeCachedUsage, NumbersMustBeJsonNumbers) {
    const auto s = ClaudeCodeAdapter::snapshot(config(parseJson(R"({"five_hour":{"utilization":"20"},
        "seven_day":{"utilization":true}, "extra_usage":{"is_enabled":1,"utilization":4}})")),
                                               kNow);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->headlineRemainingPercentage, 100);
    EXPECT_FALSE(s->weeklyRemainingPercentage);
    EXPECT_TRUE(s->modelQuotas.isEmpty());
}

// The members of a switched-on extra_usage (4 % used) and the spend beside it;
// the pace text as shown, the same in either language.
TEST(ClaudeCachedUsage, ExtraUsageRules) {
    const struct {
        const char *rule, *extra, *spend, *pace;
    } rows[] = {
        {"no amounts: the share alone", "", "null", nullptr},
        {"no scale: whole units, cut toward zero", R"(,"monthly_limit":50,"used_credits":12.9)", "null", "12 / 50 USD"},
        {"no scale, below zero", R"(,"monthly_limit":100,"used_credits":-3.7,"currency":"EUR")", "null", "-3 / 100 EUR"},
        {"two decimals: minor units", R"(,"monthly_limit":5000,"used_credits":2276.0,"currency":"EUR","decimal_places":2)",
         "null", "22.76 / 50.00 EUR"},
        {"zero decimals", R"(,"monthly_limit":5000,"used_credits":2276,"currency":"JPY","decimal_places":0)", "null",
         "2276 / 5000 JPY"},
        {"a fraction of a minor unit is cut", R"(,"monthly_limit":5000,"used_credits":-7.9,"decimal_places":2)", "null",
         "-0.07 / 50.00 USD"},
        {"the spend gives the scale", R"(,"monthly_limit":5000,"used_credits":2276.0)",
         R"({"used":{"amount_minor":2276,"exponent":2,"currency":"EUR"},"limit":{"amount_minor":5000,"exponent":2}})",
         "22.76 / 50.00 EUR"},
        {"a spend without a limit gives none", R"(,"monthly_limit":50,"used_credits":12)",
         R"({"used":{"amount_minor":1200,"exponent":2},"limit":null})", "12 / 50 USD"},
        {"beyond 64 bits: the line without its text", R"(,"monthly_limit":1e300,"used_credits":1)", "null", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        const QByteArray usage = QByteArray(R"({"extra_usage":{"is_enabled":true,"utilization":4)") + row.extra +
                                 R"(},"spend":)" + row.spend + "}";
        const auto s = ClaudeCodeAdapter::snapshot(config(parseJson(usage.constData())), kNow);
        ASSERT_TRUE(s && s->modelQuotas.size() == 1);
        EXPECT_EQ(s->modelQuotas[0].remainingPercentage, 96);
        for (const ResolvedLanguage language : {ResolvedLanguage::english, ResolvedLanguage::korean}) {
            test::speak(language);
            EXPECT_EQ(labelText(s->modelQuotas[0].paceText), row.pace ? std::optional(QString::fromUtf8(row.pace)) : std::nullopt);
        }
        test::speak();
    }
    EXPECT_TRUE(ClaudeCodeAdapter::snapshot(config(parseJson(R"({"extra_usage":{"is_enabled":false,"utilization":4}})")), kNow)
                    ->modelQuotas.isEmpty());
}

TEST(ClaudeCachedUsage, FutureOrAbsurdFetchTimesAreDatedNow) {
    const auto future = ClaudeCodeAdapter::snapshot(
        config(QJsonObject{}, QJsonObject{{QStringLiteral("fetchedAtMs"), 1e300}}), kNow);
    ASSERT_TRUE(future);
    EXPECT_EQ(future->capturedAt, kNow);
    const auto tomorrow = ClaudeCodeAdapter::snapshot(
        config(QJsonObject{},
               QJsonObject{{QStringLiteral("fetchedAtMs"), double(kNow.toMSecsSinceEpoch() + 86400000)}}),
        kNow);
    EXPECT_EQ(tomorrow->capturedAt, kNow);
    const auto text = ClaudeCodeAdapter::snapshot(
        config(QJsonObject{}, QJsonObject{{QStringLiteral("fetchedAtMs"), QStringLiteral("1770724800000")}}),
        kNow);
    EXPECT_EQ(text->capturedAt, kNow);
    const auto old = ClaudeCodeAdapter::snapshot(
        config(QJsonObject{}, QJsonObject{{QStringLiteral("fetchedAtMs"), -1e300}}), kNow);
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->capturedAt.isValid());
    EXPECT_LT(old->capturedAt, kNow);
}

TEST(ClaudeCachedUsage, CountdownRules) {
    EXPECT_EQ(ClaudeCodeAdapter::countdown(QJsonValue(QStringLiteral("2026-02-10T12:00:10Z")), kNow), 10.0);
    EXPECT_FALSE(ClaudeCodeAdapter::countdown(QJsonValue(QStringLiteral("2026-02-10T12:00:00Z")), kNow));
    EXPECT_FALSE(ClaudeCodeAdapter::countdown(QJsonValue(QStringLiteral("2026-02-09T12:00:00Z")), kNow));
    EXPECT_FALSE(ClaudeCodeAdapter::countdown(QJsonValue(QStringLiteral("2026-02-11")), kNow));
    EXPECT_FALSE(ClaudeCodeAdapter::countdown(QJsonValue(QStringLiteral("2026-02-11T00:00:00")), kNow))
        << "zone required";
    // Seconds since 1970, as the client's status line writes "resets_at".
    EXPECT_EQ(ClaudeCodeAdapter::countdown(QJsonValue(1770724900), kNow), 100.0);
    EXPECT_FALSE(ClaudeCodeAdapter::countdown(QJsonValue(1770724800), kNow));
    EXPECT_EQ(ClaudeCodeAdapter::countdown(QJsonValue(QStringLiteral("2026-02-10T14:00:00.5+02:00")), kNow),
              std::nullopt);
    EXPECT_EQ(
        ClaudeCodeAdapter::countdown(QJsonValue(QStringLiteral("2026-02-10T15:00:00.999999+02:00")), kNow),
        3600.0);
}

TEST(ClaudeCachedUsage, IdentityAndPlanNames) {
    EXPECT_EQ(ClaudeCodeAdapter::identity(QJsonObject{}), ClaudeCodeAdapter::ConfigIdentity{});
    const auto who = ClaudeCodeAdapter::identity(parseJson(
        R"({"oauthAccount":{"accountUuid":"id","emailAddress":"e@x","organizationType":"claude_free"}})"));
    EXPECT_EQ(who.accountID, QStringLiteral("id"));
    EXPECT_EQ(who.email, QStringLiteral("e@x"));
    EXPECT_EQ(who.planName, QStringLiteral("Claude Free"));
    EXPECT_EQ(ClaudeCodeAdapter::identity(parseJson(R"({"oauthAccount":{"organizationType":"CLAUDE_MAX"}})"))
                  .planName,
              QStringLiteral("Claude Max"));
    EXPECT_EQ(ClaudeCodeAdapter::identity(parseJson(R"({"oauthAccount":{"accountUuid":5}})")).accountID,
              std::nullopt);
    // An empty type names no plan (rather than an empty plan name).
    EXPECT_EQ(ClaudeCodeAdapter::identity(parseJson(R"({"oauthAccount":{"organizationType":""}})")).planName,
              std::nullopt);
}

TEST(ClaudeCachedUsage, ALimitWithoutAGroupIsTypedByItsKind) {
    const auto s = ClaudeCodeAdapter::snapshot(config(parseJson(R"({"limits":[{"percent":1,"kind":"weekly_all"}]})")), kNow);
    ASSERT_TRUE(s && s->modelQuotas.size() == 1);
    EXPECT_EQ(s->modelQuotas[0].name, QuotaLabel(QuotaKind::weeklyAllModels));
    EXPECT_EQ(s->modelQuotas[0].quotaType, QuotaLabel(QStringLiteral("Weekly All")));
}

// Fractions were stripped wherever ".digits" stood, so "2026.9-03-01..." was read
// as a date; now a fraction counts only after the seconds.
TEST(ClaudeCachedUsage, FractionsOnlyAfterTheSeconds) {
    const struct {
        const char* resetsAt;
        std::optional<double> countdown;
    } rows[] = {
        {"2026.9-03-01T12:00:00.5Z", std::nullopt}, {"2026-02.5-10T13:00:00Z", std::nullopt},
        {"2026-02-10T13.7:00:00Z", std::nullopt},   {"2026-02-10T13:00:00.5.5Z", std::nullopt},
        {"2026-02-10T13:00:00.Z", std::nullopt},    {"2026-02-10T13:00:00.123456Z", 3600},
        {"2026-02-10T15:00:00.999999+02:00", 3600}, {"2026-02-10T13:00:00Z", 3600},
    };
    for (const auto& row : rows) {
        const auto s = ClaudeCodeAdapter::snapshot(
            config(
                QJsonObject{{QStringLiteral("five_hour"),
                             QJsonObject{{QStringLiteral("utilization"), 10},
                                         {QStringLiteral("resets_at"), QString::fromLatin1(row.resetsAt)}}}}),
            kNow);
        ASSERT_TRUE(s) << row.resetsAt;
        EXPECT_EQ(s->headlineRemainingPercentage, 90) << row.resetsAt;
        EXPECT_EQ(s->headlineResetAt, momentAfter(kNow, row.countdown)) << row.resetsAt;
    }
}

// Current clients cache limits scoped to one model or surface, which name it.
TEST(ClaudeCachedUsage, ScopedWeeklyLimitsAreNamedByTheirScope) {
    const struct {
        const char* scope;
        const char* name;
    } rows[] = {
        {R"({"model":{"id":"claude-fable-1","display_name":"Fable"},"surface":null})", "Weekly (Fable)"},
        {R"({"model":{"display_name":"  "},"surface":{"display_name":"Claude  Code"}})",
         "Weekly (Claude Code)"},
        // Nothing usable: the kind spelled out, as before.
        {R"({"model":{"display_name":7}})", "Weekly Scoped"},
        {R"("Fable")", "Weekly Scoped"},
        {R"({"model":{"display_name":"Fa\u202Eble"}})", "Weekly Scoped"},
    };
    for (const auto& row : rows) {
        const QByteArray limit = QByteArray(R"({"kind":"weekly_scoped","group":"weekly","percent":34,)"
                                            R"("resets_at":"2026-02-14T05:59:00.000000+00:00","scope":)") +
                                 row.scope + '}';
        const auto s = ClaudeCodeAdapter::snapshot(
            config(QJsonObject{{QStringLiteral("limits"), QJsonArray{parseJson(limit.constData())}}}), kNow);
        ASSERT_TRUE(s) << row.scope;
        ASSERT_EQ(s->modelQuotas.size(), 1) << row.scope;
        EXPECT_EQ(labelText(s->modelQuotas[0].name), QString::fromUtf8(row.name)) << row.scope;
        EXPECT_EQ(s->modelQuotas[0].remainingPercentage, 66);
        EXPECT_EQ(s->modelQuotas[0].quotaType, QuotaLabel(QuotaKind::weeklyLimit));
        EXPECT_EQ(s->modelQuotas[0].resetAt, momentAfter(kNow, 3 * 86400.0 + 17 * 3600.0 + 59 * 60.0));
    }
    // Only the scoped kind reads its scope.
    const QJsonObject both = parseJson(R"({"cachedUsageUtilization":{"utilization":{"limits":[
        {"kind":"weekly_opus","percent":1,"scope":{"model":{"display_name":"Fable"}}},
        {"kind":"weekly_scoped","percent":1,"scope":{"model":{"display_name":"Fable"}}}]}}})");
    const auto scoped = ClaudeCodeAdapter::snapshot(both, kNow);
    ASSERT_TRUE(scoped && scoped->modelQuotas.size() == 2);
    EXPECT_EQ(labelText(scoped->modelQuotas[0].name), QStringLiteral("Weekly (Opus)"));
    EXPECT_EQ(labelText(scoped->modelQuotas[1].name), QStringLiteral("Weekly (Fable)"));
}

// The reading keeps each window's reset moment, also once it has passed (the
// views then show the window as ended); the weeks of one model family fill in
// when the reading has no named limits; a window the service leaves null is none.
TEST(ClaudeCachedUsage, WindowsKeepTheirResetMoments) {
    const QDateTime before(QDate(2026, 2, 10), QTime(11, 0), Qt::UTC); // kNow is 12:00
    const struct {
        const char* utilization;
        QStringList lines; // "name remaining countdown reset"
        const char* hourlyReset;
        const char* weeklyReset;
    } rows[] = {
        // The service's answer as the client caches it: six fractional digits, null families.
        {R"({"five_hour":{"utilization":92.0,"resets_at":"2026-02-10T11:59:59.943648+00:00"},
             "seven_day":{"utilization":61.0,"resets_at":"2026-02-14T09:00:00.412981+00:00"},
             "seven_day_oauth_apps":null,"seven_day_opus":null,
             "seven_day_sonnet":{"utilization":35.0,"resets_at":"2026-02-14T09:00:00.413001+00:00"},
             "iguana_necktie":null,
             "extra_usage":{"is_enabled":false,"monthly_limit":null,"used_credits":null,"utilization":null}})",
         {"Session (5h) 8 - 2026-02-10T11:59:59Z", "Weekly (all models) 39 334800 2026-02-14T09:00:00Z",
          "Weekly (Sonnet) 65 334800 2026-02-14T09:00:00Z"},
         "2026-02-10T11:59:59Z",
         "2026-02-14T09:00:00Z"},
        // Resets given as seconds since 1970, as the client's status line writes them.
        {R"({"five_hour":{"utilization":10,"resets_at":1770728400},
             "seven_day":{"utilization":20,"resets_at":1770000000},
             "seven_day_opus":{"utilization":30}})",
         {"Session (5h) 90 3600 2026-02-10T13:00:00Z", "Weekly (all models) 80 - 2026-02-02T02:40:00Z",
          "Weekly (Opus) 70 - -"},
         "2026-02-10T13:00:00Z",
         "2026-02-02T02:40:00Z"},
        // Named limits carry their own moments; the family windows are not repeated.
        {R"({"five_hour":{"utilization":40,"resets_at":"2026-02-10T14:00:00Z"},
             "seven_day_sonnet":{"utilization":35,"resets_at":"2026-02-14T09:00:00Z"},
             "limits":[{"kind":"session","group":"session","percent":40,"resets_at":"2026-02-10T14:00:00Z"},
                       {"kind":"weekly_sonnet","group":"weekly","percent":35,"resets_at":"2026-02-10T10:00:00Z"}]})",
         {"Session (5h) 60 7200 2026-02-10T14:00:00Z", "Weekly (Sonnet) 65 - 2026-02-10T10:00:00Z"},
         "2026-02-10T14:00:00Z",
         nullptr},
        // No reset, or one that is no date: neither a countdown nor a moment.
        {R"({"five_hour":{"utilization":5,"resets_at":"soon"},"seven_day":{"utilization":6,"resets_at":null}})",
         {"Session (5h) 95 - -", "Weekly (all models) 94 - -"},
         nullptr,
         nullptr},
    };
    for (const auto& row : rows) {
        const auto s = ClaudeCodeAdapter::snapshot(
            config(parseJson(row.utilization),
                   QJsonObject{{QStringLiteral("fetchedAtMs"), double(before.toMSecsSinceEpoch())}}),
            kNow);
        ASSERT_TRUE(s) << row.utilization;
        const QStringList got = test::claudeQuotaLines(*s, kNow, true);
        EXPECT_EQ(got, row.lines) << row.utilization;
        auto moment = [](const char* iso) {
            return iso ? std::optional<QDateTime>(QDateTime::fromString(QLatin1String(iso), Qt::ISODate))
                       : std::nullopt;
        };
        EXPECT_EQ(s->headlineResetAt, moment(row.hourlyReset)) << row.utilization;
        EXPECT_EQ(s->weeklyResetAt, moment(row.weeklyReset)) << row.utilization;
        EXPECT_EQ(s->capturedAt, before);
        EXPECT_EQ(s->isHeadlineWindowElapsed(kNow), s->headlineResetAt && *s->headlineResetAt <= kNow);
    }
}

// An Enterprise seat answers "five_hour": null: its one figure is the week's.
// It used to read "100 percent left, Abundant" on the bar and the ring, with
// the week's 88 % only under the quota lines. The ring keeps the session's name
// only where a session was reported.
TEST(ClaudeCachedUsage, WithoutASessionWindowTheWeekHeadsTheReading) {
    const struct {
        const char* what;
        const char* utilization;
        double headline;
        const char* resetAt;
        const char* english; // bar text, then the ring's own caption when it has one
        const char* korean;
    } rows[] = {
        {"enterprise seat", R"({"five_hour":null,"seven_day":{"utilization":12.0,"resets_at":"2026-02-14T09:00:00Z"}})",
         88, "2026-02-14T09:00:00Z", "88 percent left, Abundant | Weekly (all models)",
         "잔여 88 퍼센트, 여유 | 주간 (전체 모델)"},
        {"session and week", R"({"five_hour":{"utilization":70,"resets_at":"2026-02-10T13:00:00Z"},
                                  "seven_day":{"utilization":12.0}})",
         30, "2026-02-10T13:00:00Z", "30 percent left, Caution", "잔여 30 퍼센트, 주의"},
        {"session alone", R"({"five_hour":{"utilization":40},"seven_day":null})", 60, "", "60 percent left, Steady",
         "잔여 60 퍼센트, 안정"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto s = ClaudeCodeAdapter::snapshot(config(parseJson(row.utilization)), kNow);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->headlineRemainingPercentage, row.headline);
        EXPECT_EQ(s->headlineResetAt ? s->headlineResetAt->toString(Qt::ISODate) : QString(),
                  QString::fromLatin1(row.resetAt));
        for (const auto& [language, expected] : {std::pair{ResolvedLanguage::english, row.english},
                                                 std::pair{ResolvedLanguage::korean, row.korean}}) {
            test::speak(language);
            QStringList shown{L10n::remainingPercentTier(*displayedPercent(s->headlineRemainingPercentage),
                                                         label(usageTierFrom(s->headlineRemainingPercentage)))
                                  .text()};
            if (const auto caption = labelText(s->headlineQuotaName)) shown << *caption;
            EXPECT_EQ(shown.join(QStringLiteral(" | ")), QString::fromUtf8(expected));
        }
        test::speak();
    }
}
