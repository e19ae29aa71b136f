// DeepSeek and Kimi: prepaid balances shown as fill levels.
#include "providers/deepseek/DeepSeekAdapter.h"
#include "providers/kimi/KimiAdapter.h"

#include "support/FakeClock.h"
#include "support/FakeEnvironment.h"
#include "support/FakeTransport.h"
#include "support/TempHome.h"
#include "support/Worded.h"

#include <gtest/gtest.h>

namespace meterix::test {
namespace {

class BalanceTest : public ::testing::Test {
protected:
    template <class Adapter> UsageSnapshot fetch(const char* variable, const QByteArray& body) {
        env.set(QLatin1String(variable), QStringLiteral("sk-balance"));
        transport.respond(200, body);
        return Adapter(transport, QStringLiteral("https://api.test"), home.path(), env.lookup(), clock)
            .fetchUsage(false);
    }
    UsageSnapshot deepSeek(const QByteArray& body) { return fetch<DeepSeekAdapter>("DEEPSEEK_API_KEY", body); }
    UsageSnapshot kimi(const QByteArray& body) { return fetch<KimiAdapter>("KIMI_API_KEY", body); }

    TempHome home;
    FakeEnvironment env;
    FakeTransport transport;
    FakeClock clock;
};

TEST_F(BalanceTest, DeepSeekShowsTheAmountsAsWritten) {
    const UsageSnapshot s = deepSeek(R"({"is_available":true,"balance_infos":[{"currency":"CNY","total_balance":"10.00",
        "granted_balance":"2.50","topped_up_balance":"7.5"}]})");
    EXPECT_EQ(s.headlineRemainingPercentage, 50);
    EXPECT_EQ(s.weeklyRemainingPercentage, 50);
    ASSERT_EQ(s.modelQuotas.size(), 3);
    EXPECT_EQ(s.modelQuotas[0], ModelQuotaItem(QuotaLabel(QuotaKind::totalBalance).withCurrency(QStringLiteral("CNY")).withAmount(QStringLiteral("10.00")), 50, QuotaKind::accountBalanceType));
    EXPECT_EQ(s.modelQuotas[1], ModelQuotaItem(QuotaLabel(QuotaKind::grantedBalance).withCurrency(QStringLiteral("CNY")).withAmount(QStringLiteral("2.50")), 50, QuotaKind::credits));
    EXPECT_EQ(test::worded(s.modelQuotas[2]), ModelQuotaItem(QStringLiteral("Topped Up (CNY 7.5)"), 50, QStringLiteral("Credits")));
}

TEST_F(BalanceTest, DeepSeekBoundsAndDefaults) {
    EXPECT_EQ(deepSeek(R"({"balance_infos":[{"total_balance":"25"}]})").headlineRemainingPercentage, 100);
    EXPECT_EQ(deepSeek(R"({"balance_infos":[{"total_balance":"-3"}]})").headlineRemainingPercentage, 0);
    const UsageSnapshot off = deepSeek(R"({"is_available":false,"balance_infos":[{"total_balance":"100.00"}]})");
    EXPECT_EQ(off.headlineRemainingPercentage, 0);
    for (const ModelQuotaItem& item : off.modelQuotas) EXPECT_EQ(item.remainingPercentage, 0);
    EXPECT_EQ(labelText(off.modelQuotas[0].name), QStringLiteral("Total Balance (USD 100.00)"));
    EXPECT_EQ(labelText(off.modelQuotas[1].name), QStringLiteral("Granted Balance (USD 0.00)"));
    // Only the first element is read; the rest only need to be objects.
    EXPECT_EQ(deepSeek(R"({"balance_infos":[{"total_balance":"5"},{}]})").headlineRemainingPercentage, 25);
}

TEST_F(BalanceTest, DeepSeekRejectsMalformedBalances) {
    EXPECT_EQ(deepSeek(R"({"balance_infos":[]})").unavailableReason, UsageUnavailableReason::notMeasured);
    for (const char* body : {R"({"balance_infos":[{"total_balance":"ten"}]})",
                             R"({"balance_infos":[{"total_balance":10}]})", R"({"balance_infos":[{"total_balance":"5"},3]})",
                             R"({"balance_infos":[{"total_balance":"nan"}]})", R"({"balance_infos":[{"total_balance":"1e999"}]})",
                             R"({"balance_infos":[{"total_balance":" 5"}]})", R"({"balance_infos":{}})"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(deepSeek(body).unavailableReason, UsageUnavailableReason::malformedResponse);
    }
}

TEST_F(BalanceTest, KimiShowsEachBalanceInYuan) {
    const UsageSnapshot s = kimi(R"({"data":{"available_balance":25,"cash_balance":20,"voucher_balance":5}})");
    EXPECT_EQ(s.headlineRemainingPercentage, 50);
    EXPECT_EQ(s.weeklyRemainingPercentage, 50);
    ASSERT_EQ(s.modelQuotas.size(), 3);
    EXPECT_EQ(s.modelQuotas[0], ModelQuotaItem(QuotaLabel(QuotaKind::totalBalance).withAmount(QStringLiteral("¥25.00")), 50, QuotaLabel(QuotaKind::currencyBalance).withCurrency(QStringLiteral("CNY"))));
    EXPECT_EQ(s.modelQuotas[1], ModelQuotaItem(QuotaLabel(QuotaKind::cashBalance).withAmount(QStringLiteral("¥20.00")), 40, QuotaKind::cash));
    EXPECT_EQ(s.modelQuotas[2], ModelQuotaItem(QuotaLabel(QuotaKind::vouchers).withAmount(QStringLiteral("¥5.00")), 10, QuotaKind::voucher));
}

TEST_F(BalanceTest, KimiBoundsAndMissingParts) {
    const UsageSnapshot rich = kimi(R"({"data":{"available_balance":80}})");
    EXPECT_EQ(rich.headlineRemainingPercentage, 100);
    ASSERT_EQ(rich.modelQuotas.size(), 1);
    EXPECT_EQ(labelText(rich.modelQuotas[0].name), QStringLiteral("Total Balance (¥80.00)"));
    const UsageSnapshot owing = kimi(R"({"data":{"available_balance":-1.5,"cash_balance":"3"}})");
    EXPECT_EQ(owing.headlineRemainingPercentage, 0);
    ASSERT_EQ(owing.modelQuotas.size(), 1);
    EXPECT_EQ(labelText(owing.modelQuotas[0].name), QStringLiteral("Total Balance (¥-1.50)"));
    for (const char* body : {R"({"data":{"available_balance":"25"}})", R"({"data":[]})", R"({"available_balance":5})",
                             R"({"data":{"available_balance":1e999}})"})
        EXPECT_EQ(kimi(body).unavailableReason, UsageUnavailableReason::malformedResponse) << body;
}

// DeepSeek lists one balance per currency; the first funded one leads, so an
// account with an empty USD line before its yuan does not read as empty.
TEST_F(BalanceTest, DeepSeekReadsEveryCurrency) {
    const auto line = [](QuotaKind kind, const char* currency, const char* amount) {
        return QuotaLabel(kind).withCurrency(QLatin1String(currency)).withAmount(QLatin1String(amount));
    };
    const auto total = [&](const char* currency, const char* amount, double p) {
        return ModelQuotaItem(line(QuotaKind::totalBalance, currency, amount), p, QuotaKind::accountBalanceType);
    };
    const auto granted = [&](const char* currency, const char* amount, double p) {
        return ModelQuotaItem(line(QuotaKind::grantedBalance, currency, amount), p, QuotaKind::credits);
    };
    const auto topped = [&](const char* currency, const char* amount, double p) {
        return ModelQuotaItem(line(QuotaKind::toppedUp, currency, amount), p, QuotaKind::credits);
    };
    const struct {
        const char* body;
        double headline;
        QList<ModelQuotaItem> items;
    } rows[] = {
        {R"({"is_available":true,"balance_infos":[
            {"currency":"USD","total_balance":"0.00","granted_balance":"0.00","topped_up_balance":"0.00"},
            {"currency":"CNY","total_balance":"47.44","granted_balance":"0.00","topped_up_balance":"47.44"}]})",
         100,
         {total("USD", "0.00", 0), total("CNY", "47.44", 100),
          granted("CNY", "0.00", 100), topped("CNY", "47.44", 100)}},
        {R"({"is_available":true,"balance_infos":[{"currency":"CNY","total_balance":"10.00","topped_up_balance":"10.00"},
            {"currency":"USD","total_balance":"5.00","granted_balance":"5.00"}]})",
         50,
         {total("CNY", "10.00", 50), total("USD", "5.00", 25),
          granted("CNY", "0.00", 50), topped("CNY", "10.00", 50)}},
        {R"({"balance_infos":[{"currency":"USD","total_balance":"0.00"},{"currency":"CNY","total_balance":"-2"},
            {"currency":"EUR","total_balance":"lots"}]})",
         0,
         {total("USD", "0.00", 0), total("CNY", "-2", 0),
          granted("USD", "0.00", 0), topped("USD", "0.00", 0)}},
        {R"({"is_available":false,"balance_infos":[{"currency":"USD","total_balance":"0.00"},
            {"currency":"CNY","total_balance":"47.44"},{"currency":"CNY","total_balance":"47.44"}]})",
         0,
         {total("USD", "0.00", 0), total("CNY", "47.44", 0),
          granted("CNY", "0.00", 0), topped("CNY", "0.00", 0)}},
    };
    for (const auto& row : rows) {
        const UsageSnapshot s = deepSeek(row.body);
        EXPECT_EQ(s.unavailableReason, std::nullopt) << row.body;
        EXPECT_EQ(s.headlineRemainingPercentage, row.headline) << row.body;
        EXPECT_EQ(s.weeklyRemainingPercentage, row.headline) << row.body;
        EXPECT_EQ(s.modelQuotas, row.items) << row.body;
        test::expectOnlyKindsOrOwnNames(s);
    }
}

// A Moonshot key works only where it was issued: the China host refuses an
// international key with 401, and the international host answers in dollars.
// The host that took a key is remembered, so the next refresh asks only it.
TEST_F(BalanceTest, KimiFindsThePlatformOfTheKeyOnce) {
    const QByteArray balance = R"({"code":0,"data":{"available_balance":25,"voucher_balance":5,"cash_balance":20},
        "scode":"0x0","status":true})";
    const QByteArray refused = R"({"error":{"message":"Invalid Authentication","type":"invalid_authentication_error"}})";
    const QStringList cn{QStringLiteral("cn.test")}, both{QStringLiteral("cn.test"), QStringLiteral("intl.test")};
    const struct {
        int china, international;
        std::optional<UsageUnavailableReason> reason;
        QString cash, type; // the second item's name, the first's type
        QStringList firstHosts, nextHosts;
    } rows[] = {
        {200, 401, std::nullopt, QStringLiteral("Cash Balance (¥20.00)"), QStringLiteral("CNY Balance"), cn, cn},
        {401, 200, std::nullopt, QStringLiteral("Cash Balance ($20.00)"), QStringLiteral("USD Balance"), both,
         {QStringLiteral("intl.test")}},
        {401, 401, UsageUnavailableReason::authenticationFailed, {}, {}, both, both},
        {403, 200, UsageUnavailableReason::authenticationFailed, {}, {}, cn, cn}, // 403 names no platform
        {401, 429, UsageUnavailableReason::rateLimited, {}, {}, both, both},      // nothing learnt
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.china * 1000 + row.international);
        env.set(QStringLiteral("KIMI_API_KEY"), QStringLiteral("sk-moonshot"));
        FakeTransport http;
        http.respond([&](const UsageRequest& r) {
            const int status = r.url.host() == QLatin1String("cn.test") ? row.china : row.international;
            return FakeTransport::answer(status, status == 200 ? balance : refused);
        });
        KimiAdapter kimi(http, QStringLiteral("https://cn.test"), home.path(), env.lookup(), Clock::system(),
                         QStringLiteral("https://intl.test/"));
        const auto hostsAsked = [&](qsizetype from) {
            QStringList hosts;
            for (const UsageRequest& r : http.requests().mid(from)) hosts.append(r.url.host());
            return hosts;
        };
        for (const QStringList& hosts : {row.firstHosts, row.nextHosts}) {
            const qsizetype before = http.requests().size();
            const UsageSnapshot s = kimi.fetchUsage(false);
            EXPECT_EQ(hostsAsked(before), hosts);
            EXPECT_EQ(s.unavailableReason, row.reason);
            if (row.reason) continue;
            ASSERT_EQ(s.modelQuotas.size(), 3);
            EXPECT_EQ(labelText(s.modelQuotas[0].quotaType), row.type);
            EXPECT_EQ(labelText(s.modelQuotas[1].name), row.cash);
            EXPECT_EQ(s.modelQuotas[1].quotaType, QuotaLabel(QuotaKind::cash));
            test::expectOnlyKindsOrOwnNames(s);
            EXPECT_EQ(s.headlineRemainingPercentage, 50); // the full mark stays 50 units
        }
        // What was learnt belongs to that key: another key starts at the China host.
        env.set(QStringLiteral("KIMI_API_KEY"), QStringLiteral("sk-other"));
        const qsizetype before = http.requests().size();
        kimi.fetchUsage(false);
        EXPECT_EQ(hostsAsked(before).value(0), QStringLiteral("cn.test"));
    }
}

// A Kimi Code plan key (the "sk-kimi-" key of KIMI_API_KEY) has no Moonshot
// balance: its usage windows are read where Kimi's own command-line client reads
// them, as that client reads them (counts as numbers or texts, "used" or
// "remaining" of "limit", "limits" with their window). Whatever goes wrong, the
// plan name says the key is a plan key rather than a refused one.
TEST_F(BalanceTest, KimiReadsACodingPlanKeysUsageWindows) {
    const FakeClock clock; // 2026-01-15 12:00 UTC
    const QDateTime inTwoHours(QDate(2026, 1, 15), QTime(14, 0), Qt::UTC);
    const QDateTime monday(QDate(2026, 1, 19), QTime(0, 0), Qt::UTC);
    const struct {
        const char* what;
        int status;
        QByteArray body;
        std::optional<UsageUnavailableReason> reason;
        double hourly;
        std::optional<double> weekly;
        QStringList itemNames;
        std::optional<QDateTime> hourlyReset, weeklyReset;
    } rows[] = {
        {"the weekly allowance and the five-hour window",
         200,
         R"({"user":{"membershipLevel":"LEVEL_INTERMEDIATE"},
             "usage":{"limit":"2048","used":"1536","remaining":"512","resetTime":"2026-01-19T00:00:00.000000000Z"},
             "limits":[{"window":{"duration":300,"timeUnit":"TIME_UNIT_MINUTE"},
                        "detail":{"limit":"200","remaining":"150","resetTime":"2026-01-15T14:00:00.443553353Z"}}]})",
         std::nullopt, 75, 25, {QStringLiteral("5-hour limit 75"), QStringLiteral("Weekly limit 25")},
         inTwoHours.addMSecs(443), monday},
        // Every limit is listed, as Kimi's client lists them: a daily one used past
        // its size was left out.
        {"a daily limit used past its size beside the five hours",
         200,
         R"({"limits":[{"window":{"duration":300,"timeUnit":"TIME_UNIT_MINUTE"},"detail":{"limit":"200","used":"50"}},
                       {"window":{"duration":1,"timeUnit":"TIME_UNIT_DAY"},"detail":{"name":"Daily","limit":"5","used":"6"}},
                       {"window":{"duration":2,"timeUnit":"TIME_UNIT_DAY"},"detail":{"limit":"5","remaining":"-1"}}]})",
         std::nullopt, 75, std::nullopt,
         {QStringLiteral("5-hour limit 75"), QStringLiteral("Daily 0"), QStringLiteral("2-day limit 0")},
         std::nullopt, std::nullopt},
        {"numbers, remaining only, a window in hours and one in minutes: the five hours lead",
         200,
         R"({"usage":{"limit":100,"remaining":100},
             "limits":[{"window":{"duration":1,"timeUnit":"TIME_UNIT_HOUR"},"detail":{"limit":10,"used":10}},
                       {"window":{"duration":5,"timeUnit":"TIME_UNIT_HOUR"},"detail":{"limit":40,"used":10,"reset_in":7200}}]})",
         std::nullopt, 75, 100,
         {QStringLiteral("1-hour limit 0"), QStringLiteral("5-hour limit 75"), QStringLiteral("Weekly limit 100")},
         inTwoHours,
         std::nullopt},
        {"renewals further off than a year: no countdown",
         200,
         R"({"limits":[{"window":{"duration":300,"timeUnit":"TIME_UNIT_MINUTE"},"detail":{"limit":4,"used":1,"reset_in":99999999999}}],
             "usage":{"limit":4,"used":1,"reset_at":"9999-12-31T00:00:00Z"}})",
         std::nullopt, 75, 75, {QStringLiteral("5-hour limit 75"), QStringLiteral("Weekly limit 75")}, std::nullopt,
         std::nullopt},
        {"only the weekly allowance, its limit 0: nothing left", 200, R"({"usage":{"limit":"0","used":"0"}})",
         std::nullopt, 0, std::nullopt, {QStringLiteral("Weekly limit 0")}, std::nullopt, std::nullopt},
        {"an answer without any window", 200, R"({"user":{"membershipLevel":"LEVEL_FREE"}})",
         UsageUnavailableReason::notMeasured, 0, std::nullopt, {}, std::nullopt, std::nullopt},
        {"not readable", 200, "<html>", UsageUnavailableReason::malformedResponse, 0, std::nullopt, {},
         std::nullopt, std::nullopt},
        {"a refused plan key", 401, R"({"error":{"type":"invalid_authentication_error"}})",
         UsageUnavailableReason::authenticationFailed, 0, std::nullopt, {}, std::nullopt, std::nullopt},
        {"no usage endpoint", 404, "{}", UsageUnavailableReason::providerError, 0, std::nullopt, {}, std::nullopt,
         std::nullopt},
    };
    env.set(QStringLiteral("KIMI_API_KEY"), QStringLiteral("sk-kimi-0123456789abcdef"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeTransport http;
        http.respond(row.status, row.body);
        KimiAdapter kimi(http, QStringLiteral("https://cn.test"), home.path(), env.lookup(), clock,
                         QStringLiteral("https://intl.test"), QStringLiteral("https://code.test/coding/v1/"));
        const UsageSnapshot s = kimi.fetchUsage(false);
        ASSERT_EQ(http.requests().size(), 1);
        EXPECT_EQ(http.requests()[0].url.toString(), QStringLiteral("https://code.test/coding/v1/usages"));
        EXPECT_EQ(headerValue(http.requests()[0].headers, "Authorization"), "Bearer sk-kimi-0123456789abcdef");
        EXPECT_EQ(s.unavailableReason, row.reason);
        EXPECT_EQ(s.planName, QuotaLabel::providerWord("kimi", row.reason ? "codingPlanKey" : "codingPlan"));
        EXPECT_DOUBLE_EQ(s.headlineRemainingPercentage, row.hourly);
        EXPECT_EQ(s.weeklyRemainingPercentage, row.weekly);
        QStringList names;
        for (const ModelQuotaItem& item : s.modelQuotas)
            names.append(labelText(item.name) + QLatin1Char(' ') + QString::number(item.remainingPercentage));
        EXPECT_EQ(names, row.itemNames);
        test::expectOnlyKindsOrOwnNames(s);
        EXPECT_EQ(s.headlineResetAt, row.hourlyReset);
        EXPECT_EQ(s.weeklyResetAt, row.weeklyReset);
    }
}

} // namespace
} // namespace meterix::test
