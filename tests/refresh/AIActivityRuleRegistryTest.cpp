#include "refresh/AIActivityRuleRegistry.h"
#include "core/ProviderCases.h"
#include "support/HostUnderHome.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace meterix {
namespace {

TEST(AIActivityRuleRegistry, UpdateRuleChangesOnlyAnExistingRule) {
    const AIActivityRuleRegistry untouched(test::hostUnderHome(QStringLiteral("/home/u")));
    AIActivityRuleRegistry registry(test::hostUnderHome(QStringLiteral("/home/u")));
    ProviderFilterRule copy = *registry.rule(AIProviderType::openAICodex);
    copy.relativeRootPaths.append(QStringLiteral("/not-through-update")); // a copy: the registry is untouched
    registry.updateRule(AIProviderType::openAICodex, [](ProviderFilterRule& r) {
        r.relativeRootPaths.append(QStringLiteral("/home/u/.codex-work"));
        r.provider = AIProviderType::zed; // a mutation cannot move a rule to another provider
    });
    EXPECT_EQ(registry.rule(AIProviderType::openAICodex)->relativeRootPaths,
              untouched.rule(AIProviderType::openAICodex)->relativeRootPaths + QStringList{QStringLiteral("/home/u/.codex-work")});
    EXPECT_EQ(registry.rule(AIProviderType::zed)->provider, AIProviderType::zed);
    EXPECT_EQ(registry.rule(AIProviderType::zed)->relativeRootPaths, untouched.rule(AIProviderType::zed)->relativeRootPaths);

    bool called = false;
    registry.updateRule(AIProviderType::deepseek, [&](ProviderFilterRule&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(registry.rule(AIProviderType::deepseek).has_value());
}

TEST(AIActivityRuleRegistry, ConcurrentUpdatesAreNotLost) {
    AIActivityRuleRegistry registry(test::hostUnderHome(QStringLiteral("/home/u")));
    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&registry, t] {
            for (int i = 0; i < kEach; ++i) {
                registry.updateRule(AIProviderType::claudeCode, [&](ProviderFilterRule& r) {
                    r.relativeRootPaths.append(QStringLiteral("/p/%1/%2").arg(t).arg(i));
                });
                // Readers run alongside the writers.
                (void)registry.allRules();
                (void)registry.rule(AIProviderType::claudeCode);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(registry.rule(AIProviderType::claudeCode)->relativeRootPaths.size(),
              AIActivityRuleRegistry(test::hostUnderHome(QStringLiteral("/home/u"))).rule(AIProviderType::claudeCode)->relativeRootPaths.size() + kThreads * kEach);
}

} // namespace
} // namespace meterix
