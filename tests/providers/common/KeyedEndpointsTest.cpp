// The keyed adapters' endpoints name exactly where their requests go.
#include "providers/common/KeyedAdapterCases.h"

#include "core/CurlTransport.h"
#include "support/FakeEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QSet>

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

TEST(KeyedEndpoints, TheRequestsOfAReadGoToTheEndpointsTheAdapterNames) {
    for (const KeyedCase& row : keyedCases()) {
        SCOPED_TRACE(row.name);
        LoopbackServer server;
        LoopbackServer::Answer good{200, row.goodBody.toStdString(), {}};
        for (const auto& [name, value] : row.goodHeaders) good.headers.emplace_back(name.toStdString(), value.toStdString());
        server.answer(row.path.toStdString(), good);
        server.answer("/api/v1/key", good); // OpenRouter's second request
        TempHome home;
        FakeEnvironment env;
        env.set(row.variable, QStringLiteral("sk-endpoint-test"));
        const auto adapter = row.make(CurlTransport::shared(), server.baseAddress(), home.path(), env.lookup());
        ASSERT_TRUE(endpointGetters().contains(row.type));

        EXPECT_EQ(adapter->fetchUsage(false).unavailableReason, std::nullopt);
        QSet<QString> asked;
        for (const auto& received : server.received())
            asked.insert(server.baseAddress() + QString::fromStdString(received.path));
        const QStringList named = endpointGetters().value(row.type)(*adapter);
        EXPECT_EQ(asked, QSet<QString>(named.begin(), named.end()));
    }
}

} // namespace
} // namespace meterix::test
