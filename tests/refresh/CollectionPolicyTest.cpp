#include "core/ProviderCases.h"
#include "refresh/RefreshSchedule.h"
#include "refresh/UsageCollectionPolicy.h"
#include "support/FakeTimerSource.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace meterix;
using namespace std::chrono_literals;

TEST(CollectionPolicy, GateClosesForSleepHoldOffAndAnUndockedClosedLid) {
    UsageCollectionPolicy::TimePoint clock{std::chrono::hours(1)};
    bool lid = false, docked = false;
    UsageCollectionPolicy p;
    p.now = [&] { return clock; };
    p.isLidClosed = [&] { return lid; };
    p.isDocked = [&] { return docked; };
    EXPECT_TRUE(p.allowsCollection());

    p.markAsleep();
    EXPECT_FALSE(p.allowsCollection());
    p.markAwake();
    EXPECT_FALSE(p.allowsCollection());
    clock += 29s;
    EXPECT_FALSE(p.allowsCollection());
    clock += 1s;
    EXPECT_TRUE(p.allowsCollection()); // from 30 s after wake

    lid = true;
    EXPECT_FALSE(p.allowsCollection());
    docked = true; // closed on an external display: keep collecting
    EXPECT_TRUE(p.allowsCollection());
}

// Turning a fetch away and telling how long the wait lasts are one rule: a row
// per side of its edge, with a little slack for a poll that starts early.
TEST(RefreshSchedule, TheCooldownTurnsAwayExactlyWhileItHasTimeLeft) {
    const struct {
        double since; // seconds since the last fetch; negative: none yet
        std::optional<double> left;
        const char* logged;
    } rows[] = {{-1, std::nullopt, nullptr},
                {44.5, 0.5, "Cooldown for claude: 0s left"},
                {44.8, std::nullopt, nullptr},
                {45, std::nullopt, nullptr}};
    for (const auto& r : rows) {
        test::FakeClock clock;
        test::FakeTimerSource timers(clock);
        RefreshSchedule schedule(&timers, clock, {}, {});
        if (r.since >= 0) schedule.stampFetch(AIProviderType::claudeCode);
        clock.advance(std::max(0.0, r.since));
        test::LogCapture log("com.meterix.provider");
        EXPECT_EQ(schedule.isCoolingDown(AIProviderType::claudeCode), r.left.has_value()) << r.since;
        EXPECT_EQ(schedule.cooldownLeft(AIProviderType::claudeCode), r.left) << r.since;
        EXPECT_EQ(log.messages(), r.logged ? QStringList{QString::fromLatin1(r.logged)} : QStringList{}) << r.since;
    }
}
