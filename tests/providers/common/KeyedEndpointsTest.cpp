// The keyed adapters' endpoints name exactly where their requests go.
#include "providers/common/KeyedAdapterCases.h"

#include "core/CurlTransport.h"
#include "core/ProviderCases.h"
#include "support/FakeClock.h"
#include "support/FakeEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace meterix::test {
namespace {

// What the adapter says it asks.
QStringList namedEndpoints(const KeyedAdapter& adapter) {
    if (const auto* a = dynamic_cast<const CopilotAdapter*>(&adapter)) return {a->usageEndpoint()};
    if (const auto* a = dynamic_cast<const DeepSeekAdapter*>(&adapter)) return {a->balanceEndpoint()};
    if (const auto* a = dynamic_cast<const ElevenLabsAdapter*>(&adapter)) return {a->subscriptionEndpoint()};
    if (const auto* a = dynamic_cast<const GroqAdapter*>(&adapter)) return {a->modelsEndpoint()};
    if (const auto* a = dynamic_cast<const KimiAdapter*>(&adapter)) return {a->balanceEndpoint()};
    if (const auto* a = dynamic_cast<const OpenRouterAdapter*>(&adapter))
        return {a->creditsEndpoint(), a->keyEndpoint()};
    return {};
}

// One server answers every adapter (each asks its own paths); a row reads the
// requests its fetch added.
TEST(KeyedEndpoints, TheRequestsOfAReadGoToTheEndpointsTheAdapterNames) {
    LoopbackServer server;
    TempHome home;
    for (const KeyedCase& row : keyedCases()) {
        SCOPED_TRACE(row.name);
        LoopbackServer::Answer good{200, row.goodBody.toStdString(), {}};
        for (const auto& [name, value] : row.goodHeaders)
            good.headers.emplace_back(name.toStdString(), value.toStdString());
        server.answer(row.path.toStdString(), good);
        if (row.type == AIProviderType::openrouter) server.answer("/api/v1/key", good);
        FakeEnvironment env;
        FakeClock clock;
        env.set(row.variable, QStringLiteral("sk-endpoint-test"));
        const auto adapter =
            row.make(CurlTransport::shared(), server.baseAddress(), home.path(), env.lookup(), clock);

        const size_t before = server.received().size();
        EXPECT_EQ(adapter->fetchUsage(false).unavailableReason, std::nullopt);
        const auto received = server.received();
        QStringList asked;
        for (size_t i = before; i < received.size(); ++i)
            asked.append(server.baseAddress() + QString::fromStdString(received[i].path));
        QStringList named = namedEndpoints(*adapter);
        // An adapter without a named endpoint asks its row's path alone.
        if (named.isEmpty()) named = {server.baseAddress() + row.path};
        asked.sort();
        named.sort();
        EXPECT_EQ(asked, named);
    }
}

} // namespace
} // namespace meterix::test
