// The whole refresh cycle with the fourteen production adapters over a fixture
// home: start-up scan, detection and the first choice of providers, a Claude
// Code reading filed to its account, and the usage store written.
#include "accounts/AccountFileReader.h"
#include "accounts/AccountIdentityLedger.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountUsageStore.h"
#include "core/CurlTransport.h"
#include "core/HostEnvironment.h"
#include "core/JsonStoreFile.h"
#include "core/MeterixPreferences.h"
#include "core/Paths.h"
#include "core/ProviderCases.h"
#include "platform/process/CLIProcessRunner.h"
#include "providers/DefaultProviders.h"
#include "providers/common/ProbeGate.h"
#include "refresh/ProviderManager.h"
#include "support/LogCapture.h"
#include "support/WaitUntil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using namespace meterix;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(StartUpIntegration, ProductionAdaptersOverAFixtureHome) {
    // The test main points HOME and the XDG folders at a private folder.
    const QString home = homeFolder();
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    writeFile(joinPath(home, QStringLiteral(".claude.json")),
              QStringLiteral(R"({"oauthAccount":{"accountUuid":"u-1","emailAddress":"dev@example.com",
                  "organizationType":"claude_max"},
                  "cachedUsageUtilization":{"accountUuid":"u-1","fetchedAtMs":%1,
                  "utilization":{"five_hour":{"utilization":30},"seven_day":{"utilization":60}}}})")
                  .arg(nowMs)
                  .toUtf8());
    QDir().mkpath(joinPath(home, QStringLiteral(".claude")));

    auto settings =
        std::make_shared<QSettings>(joinPath(home, QStringLiteral("it.conf")), QSettings::IniFormat);
    MeterixPreferences preferences(settings);
    // The production services run on the system clock, as the app's do.
    ProbeGate gate(Clock::system());
    JsonMembersCache configurations;
    AccountIdentityLedger ledger(AccountIdentityLedger::defaultFilePath(HostEnvironment::current().dataHome),
                                 Clock::system());
    const ProviderServices services{HostEnvironment::current(), processEnvironment(), CurlTransport::shared(),
                                    CLIProcessRunner::shared(),  gate, ledger, Clock::system(), configurations};
    AccountRegistry registry(accountResolversOf(providerDescriptors(), services), preferences,
                             Clock::system());
    AccountUsageStore store(joinPath(home, QStringLiteral("usage.json")), Clock::system());
    test::LogCapture log("com.meterix.provider");

    ProviderManager manager({.adapters = adaptersOf(providerDescriptors(), services), .accountRegistry = registry,
                             .usageStore = store, .preferences = preferences, .clock = Clock::system(),
                             .home = home, .isLidClosed = [] { return false; }},
                            true);
    const ProviderQueries& published = manager.published();
    // Start-up has scanned, detected, chosen and refreshed once the reading shows.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const UsageSnapshot s = published.snapshots().value(AIProviderType::claudeCode);
            return !s.isSimulated() && s.accountID == QStringLiteral("u-1");
        },
        60000));

    // Only Claude Code is on this machine: it became the bar's one provider.
    EXPECT_TRUE(published.detectedProviders().contains(AIProviderType::claudeCode));
    EXPECT_EQ(published.activeProviders().first(), AIProviderType::claudeCode);
    EXPECT_TRUE(preferences.hasCustomizedProviders());
    EXPECT_TRUE(registry.lastScanDate().isValid());

    const UsageSnapshot shown = published.snapshots().value(AIProviderType::claudeCode);
    EXPECT_EQ(shown.accountID, QStringLiteral("u-1"));
    EXPECT_EQ(shown.headlineRemainingPercentage, 70);
    EXPECT_EQ(shown.weeklyRemainingPercentage, 40);
    EXPECT_EQ(shown.strategyUsed, FetchStrategy::localFileCache);
    // Filed under its account, and only there.
    EXPECT_EQ(published.snapshot(AIProviderType::claudeCode, QStringLiteral("u-1")), shown);
    EXPECT_EQ(published.snapshot(AIProviderType::claudeCode, QStringLiteral("u-2")), std::nullopt);
    EXPECT_EQ(published.snapshot(AIProviderType::openAICodex, QStringLiteral("u-1")), std::nullopt);
    EXPECT_EQ(published.accountSnapshots().value(AIProviderType::claudeCode).keys(), QStringList{QStringLiteral("u-1")});
    EXPECT_TRUE(log.contains(QStringLiteral("Fetching usage for claude")));
    // Every other provider still shows its placeholder.
    EXPECT_TRUE(published.snapshots().value(AIProviderType::groq).isSimulated());

    store.flush();
    const auto onDisk = JsonStoreFile(joinPath(home, QStringLiteral("usage.json"))).load();
    ASSERT_TRUE(onDisk);
    EXPECT_TRUE(onDisk->contains(QStringLiteral("claude|u-1")));

    manager.shutdown(5000);
}
