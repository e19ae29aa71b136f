// The keyed adapters' endpoints name exactly where their requests go.
#include "providers/common/KeyedAdapterCases.h"

#include "core/CurlTransport.h"
#include "support/FakeEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace meterix::test {
namespace {

using Endpoints = std::function<QStringList(const KeyedAdapter&)>;

template <class Adapter, class... Getters> Endpoints endpointsOf(Getters... getters) {
    return [=](const KeyedAdapter& adapter) {
        const auto& a = static_cast<const Adapter&>(adapter);
        return QStringList{(a.*getters)()...};
    };
}

const QHash<AIProviderType, Endpoints>& endpointGetters() {
    static const QHash<AIProviderType, Endpoints> getters{
        {AIProviderType::copilot, endpointsOf<CopilotAdapter>(&CopilotAdapter::usageEndpoint)},
        {AIProviderType::deepseek, endpointsOf<DeepSeekAdapter>(&DeepSeekAdapter::balanceEndpoint)},
        {AIProviderType::elevenlabs, endpointsOf<ElevenLabsAdapter>(&ElevenLabsAdapter::subscriptionEndpoint)},
        {AIProviderType::groq, endpointsOf<GroqAdapter>(&GroqAdapter::modelsEndpoint)},
        {AIProviderType::kimi, endpointsOf<KimiAdapter>(&KimiAdapter::balanceEndpoint)},
        {AIProviderType::openrouter,
         endpointsOf<OpenRouterAdapter>(&OpenRouterAdapter::creditsEndpoint, &OpenRouterAdapter::keyEndpoint)},
    };
    return getters;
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
        env.set(row.variable, QStringLiteral("sk-endpoint-test"));
        const auto adapter = row.make(CurlTransport::shared(), server.baseAddress(), home.path(), env.lookup());
        ASSERT_TRUE(endpointGetters().contains(row.type));

        const size_t before = server.received().size();
        EXPECT_EQ(adapter->fetchUsage(false).unavailableReason, std::nullopt);
        const auto received = server.received();
        QStringList asked;
        for (size_t i = before; i < received.size(); ++i)
            asked.append(server.baseAddress() + QString::fromStdString(received[i].path));
        QStringList named = endpointGetters().value(row.type)(*adapter);
        asked.sort();
        named.sort();
        EXPECT_EQ(asked, named);
    }
}

} // namespace
} // namespace meterix::test
