// One full refresh of the fourteen providers: local files for Claude Code,
// Codex and the detection-only tools, and every keyed provider answered by a
// server on 127.0.0.1. Reports wall time per refresh and the GUI thread's CPU
// time in it (what the bar would stall for); with the adapter threads kept
// from one refresh to the next, and started anew for each.
#include "accounts/AccountFileReader.h"
#include "accounts/AccountIdentityLedger.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountUsageStore.h"
#include "core/CurlTransport.h"
#include "core/MeterixPreferences.h"
#include "core/Paths.h"
#include "platform/process/CLIProcessRunner.h"
#include "providers/common/ProbeGate.h"
#include "providers/DefaultProviders.h"
#include "refresh/ProviderManager.h"
#include "support/HostUnderHome.h"
#include "support/LoopbackServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "support/CpuTime.h"


using namespace meterix;

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "RefreshBench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// Sends every request to the loopback server instead of the vendor's host,
// its path kept: the production adapters as the app makes them, never the
// network.
class LoopbackRedirect final : public UsageTransport {
  public:
    explicit LoopbackRedirect(const QString& base) : base_(base) {}
    UsageAnswer answer(const UsageRequest& request) override {
        UsageRequest local = request;
        local.url.setScheme(base_.scheme());
        local.url.setHost(base_.host());
        local.url.setPort(base_.port());
        return CurlTransport::shared().answer(local);
    }

  private:
    QUrl base_;
};

void BM_FullRefresh(benchmark::State& state) {
    application();
    QTemporaryDir dir;
    const QString home = dir.path();
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    write(home + QStringLiteral("/.claude.json"),
          QStringLiteral(R"({"oauthAccount":{"accountUuid":"u-1","emailAddress":"dev@example.com"},
              "cachedUsageUtilization":{"accountUuid":"u-1","fetchedAtMs":%1,
              "utilization":{"five_hour":{"utilization":30}}}})")
              .arg(nowMs)
              .toUtf8());

    // Kept connections, as the vendors' servers keep them.
    test::LoopbackServer server(test::LoopbackServer::Connections::kept);
    LoopbackRedirect http(server.baseAddress());
    // Every key variable holds a key, so each keyed provider asks its server.
    const EnvironmentLookup keys = [](const QString& name) -> std::optional<QString> {
        if (name.endsWith(QLatin1String("_API_KEY")) || name.endsWith(QLatin1String("_TOKEN")))
            return QStringLiteral("bench-key");
        return std::nullopt;
    };
    const HostEnvironment host = test::hostUnderHome(home);
    const Clock& clock = Clock::system();
    ProbeGate gate(clock);
    CLIProcessRunner runner(host);
    AccountIdentityLedger ledger(home + QStringLiteral("/identities.json"), clock);
    JsonMembersCache configurations;
    const ProviderServices services{host, keys, http, runner, gate, ledger, clock, configurations};
    auto settings = std::make_shared<QSettings>(home + QStringLiteral("/bench.conf"), QSettings::IniFormat);
    MeterixPreferences preferences(settings);
    preferences.setEnabledProviders(allProviderTypes());
    AccountRegistry registry(accountResolversOf(providerDescriptors(), services), preferences, clock);
    AccountUsageStore store(home + QStringLiteral("/usage.json"), clock);
    ProviderManager manager({.adapters = adaptersOf(providerDescriptors(), services),
                             .accountRegistry = registry,
                             .usageStore = store,
                             .preferences = preferences,
                             .clock = clock,
                             .home = home,
                             // 0: every refresh starts its adapter threads anew, as a poll after the
                             // app's rest does; else they wait that long and the next refresh finds them.
                             .poolThreadExpiry = std::chrono::milliseconds(state.range(0))},
                            false);
    bool scanned = false;
    registry.refreshAccounts(std::nullopt, [&] { scanned = true; });
    test::waitUntil([&] { return scanned; });

    double guiSeconds = 0;
    for (auto _ : state) {
        bool done = false;
        const double cpu0 = threadCpuSeconds();
        manager.refreshAll(true, [&] { done = true; });
        test::waitUntil([&] { return done; }, 60000);
        guiSeconds += threadCpuSeconds() - cpu0;
    }
    state.counters["gui_cpu_ms_per_refresh"] =
        benchmark::Counter(guiSeconds * 1000.0 / static_cast<double>(state.iterations()));
    // A refresh that asked no server measured nothing.
    if (server.received().empty()) state.SkipWithError("no keyed provider asked its server");
    state.counters["requests_per_refresh"] = benchmark::Counter(
        static_cast<double>(server.received().size()) / static_cast<double>(state.iterations()));
    manager.shutdown(5000);
}
BENCHMARK(BM_FullRefresh)->Arg(60000)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
