// The panel's screens say nothing another part of them contradicts.
#include "design/InsetSection.h"
#include "design/TextView.h"
#include "panels/AccountRow.h"
#include "panels/DetailGlassCardView.h"
#include "panels/GlassActionButton.h"
#include "panels/MenuBarPopoverView.h"
#include "panels/MenuBarProviderDetailScreen.h"
#include "panels/MenuBarSettingsScreen.h"
#include "panels/MenuCommandRow.h"

#include "support/gui/BothLanguages.h"
#include "PanelFixtures.h"
#include "ScreenFixture.h"
#include "support/FetchEnd.h"
#include "support/gui/ScreenParts.h"

#include <QAccessible>
#include <QDir>
#include <QTest>

namespace meterix {
namespace {

using P = AIProviderType;
using R = UsageUnavailableReason;

class ScreensAgree : public test::BothLanguages {
  protected:
    // A home with the provider on the bar, in the test's language (its settings resolve it anew).
    std::unique_ptr<test::ScreenFixture> home(P p, bool account) {
        auto f = std::make_unique<test::ScreenFixture>(QList<P>{p}, QList<P>{p}, p);
        test::speak(GetParam());
        if (account) f->addAccount(QStringLiteral("a"), QStringLiteral("a@x.io"), {QStringLiteral("cli")});
        return f;
    }
    template <class W> static W& shown(W& w) {
        QCoreApplication::sendPostedEvents();
        w.resize(312, w.heightForWidth(312));
        w.show();
        return w;
    }
    static UsageSnapshot read(P p, std::optional<QString> id, const QDateTime& at, QList<ModelQuotaItem> q = {}) {
        return UsageSnapshot({.provider = p, .headlineRemainingPercentage = 77, .modelQuotas = q, .lastUpdated = at,
                              .strategyUsed = FetchStrategy::localFileCache, .accountID = id, .capturedAt = at});
    }
};

// Of two accounts, the one whose reading the bar shows (the newest) is marked,
// also while that reading is still to come.
TEST_P(ScreensAgree, TheAccountOnTheBarIsMarked) {
    for (const auto& [p, newest] : {std::pair{P::openAICodex, std::optional(R::awaitingFirstReading)},
                                    {P::openAICodex, R::heldBackAfterSwitch}, {P::claudeCode, std::nullopt}}) {
        auto f = home(p, true);
        f->addAccount(QStringLiteral("b"), QStringLiteral("b@x.io"), {QStringLiteral("cli")}, !newest);
        ASSERT_TRUE(f->scan());
        const QDateTime now = f->clock.now();
        f->manager->apply({read(p, QStringLiteral("a"), now.addSecs(-300)),
                           newest ? UsageSnapshot::unavailable(p, *newest, now, {}, {}, QStringLiteral("b"))
                                  : read(p, QStringLiteral("b"), now)},
                          p);
        MenuBarProviderDetailScreen screen(f->context(), p);
        QStringList marked;
        for (AccountRow* row : shown(screen).findChildren<AccountRow*>())
            if (row->model().secondLine(f->clock) == pick("바에 표시 중", "On the bar")) marked << row->model().label;
        EXPECT_EQ(marked, QStringList{QStringLiteral("b***@x.io")}) << rawValue(p).toStdString();
    }
}

// On every home the header counts connected providers and the settings'
// accounts list the places accounts were found, each worded as what it counts
// (one row per rule): a provider is connected by an account the scan found
// (however many folders it was found in), a reading, a sign-in without
// figures, a key the provider was asked with (also when the network failed),
// but not by a refused key, a missing key, a tool that read nothing, nor when
// it is off the bar, whose places are listed all the same; a key is no place.
TEST_P(ScreensAgree, TheHeaderCountsProvidersAndTheAccountsListPlaces) {
    const QString inHome = QDir::homePath();
    const struct {
        const char* name;
        P provider;                    // on the bar
        int places;                    // accounts found by the scan, each in its own folder
        std::optional<R> reason;       // the reading's (none: a figure)
        bool onBar;                    // the scanned provider is the one on the bar
        const char *headerKo, *headerEn, *placesKo, *placesEn;
    } rows[] = {
        {"an account found", P::claudeCode, 1, std::nullopt, true, "프로바이더 1개 연결", "1 provider connected",
         "계정을 찾은 곳 1곳", "Accounts found in 1 place"},
        {"one provider found in two folders", P::claudeCode, 2, R::awaitingFirstReading, true, "프로바이더 1개 연결",
         "1 provider connected", "계정을 찾은 곳 2곳", "Accounts found in 2 places"},
        {"a key read", P::deepseek, 0, std::nullopt, true, "프로바이더 1개 연결", "1 provider connected", "", ""},
        {"a key asked without network", P::deepseek, 0, R::networkFailure, true, "프로바이더 1개 연결",
         "1 provider connected", "", ""},
        {"a key refused", P::deepseek, 0, R::authenticationFailed, true, "읽은 사용량 없음", "No usage read yet", "", ""},
        {"no key", P::deepseek, 0, R::notConfigured, true, "읽은 사용량 없음", "No usage read yet", "", ""},
        {"signed in with an API key", P::openAICodex, 0, R::signedInWithAPIKey, true, "프로바이더 1개 연결",
         "1 provider connected", "", ""},
        {"a tool that read nothing", P::cursor, 0, R::notMeasured, true, "읽은 사용량 없음", "No usage read yet", "", ""},
        {"accounts of a provider off the bar", P::groq, 1, R::notConfigured, false, "읽은 사용량 없음",
         "No usage read yet", "계정을 찾은 곳 1곳", "Accounts found in 1 place"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto f = std::make_unique<test::ScreenFixture>(QList<P>{r.provider}, QList<P>{r.provider},
                                                       r.onBar ? r.provider : P::claudeCode);
        test::speak(GetParam());
        for (int i = 0; i < r.places; ++i)
            f->addAccount(QStringLiteral("a"), QStringLiteral("a@x.io"),
                          {QStringLiteral("cli"), AccountSourceKind::cli, QStringLiteral("CLI"),
                           inHome + QStringLiteral("/.tool-") + QString::number(i)});
        ASSERT_TRUE(f->scan());
        const UsageSnapshot reading =
            r.reason
                ? UsageSnapshot::unavailable(r.provider, *r.reason, f->clock.now())
                : UsageSnapshot({.provider = r.provider,
                                 .headlineRemainingPercentage = 77,
                                 .lastUpdated = f->clock.now(),
                                 .strategyUsed = r.provider == P::deepseek ? FetchStrategy::oauthKeychain
                                                                           : FetchStrategy::localFileCache,
                                 .capturedAt = f->clock.now()});
        f->manager->apply({reading}, r.provider);
        MenuBarPopoverView popover(f->context());
        MenuBarSettingsScreen settings(f->context());
        const QWidget* list = test::part(shown(settings), QStringLiteral("sourceList"));
        const qsizetype listed =
            list->isVisibleTo(&settings) ? list->findChildren<QWidget*>(QStringLiteral("sourceRow")).size() : 0;
        EXPECT_EQ(listed, r.places);
        const QString summary = test::summaryOf(popover);
        EXPECT_TRUE(summary.startsWith(pick(r.headerKo, r.headerEn))) << summary.toStdString();
        if (r.places > 0) {
            EXPECT_EQ(test::part<TextView>(*list, QStringLiteral("sourceCount"))->text(), pick(r.placesKo, r.placesEn));
        }
    }
}

// The accounts' note says what is read on this computer and what is sent
// where, as the homes above do it: keys go out to their own provider, so it
// never says that nothing goes out. One row per thing it says.
TEST_P(ScreensAgree, TheAccountsNoteSaysWhatGoesWhere) {
    auto f = home(P::deepseek, false);
    MenuBarSettingsScreen settings(f->context());
    const TextView* note = test::part<InsetSection>(shown(settings), QStringLiteral("accountSection"))
                               ->findChild<TextView*>(QStringLiteral("footnote"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(note);
    const struct {
        const char *ko, *en;
        bool said;
    } rows[] = {
        {"이 컴퓨터의 파일과 환경 변수에서만", "this computer's files and environment only", true}, // found here only
        {"로그인 정보와 API 키는", "Sign-in details and API keys", true}, // what is never kept
        {"저장하지 않습니다", "never stored", true},
        {"각 프로바이더의 API로만 보내고", "sent only to their own provider's API", true},           // keys go out
        {"네트워크 요청이나", "No network requests", false}, // so never that nothing goes out
    };
    for (const auto& r : rows)
        EXPECT_EQ(note->text().contains(pick(r.ko, r.en)), r.said) << note->text().toStdString();
}

// A refresh says, where it was pressed, that it reads or from when it can: the
// screen read the provider on opening, a probe began (300 s floor) or none.
TEST_P(ScreensAgree, RefreshSaysWhatItDoes) {
    const struct {
        P provider;
        double openedAgo, probeAgo;
        const char *ko, *en, *cardKo, *cardEn; // the card's button is narrower
    } rows[] = {{P::openAICodex, 5, -1, "40초 후 다시 읽을 수 있음", "Can read again in 40 s", "40초 후 다시", "Again in 40 s"},
                {P::claudeCode, 60, 120, "3분 후 다시 읽을 수 있음", "Can read again in 3 min", "3분 후 다시", "Again in 3 min"},
                {P::claudeCode, 60, 301, "새로 고침 중...", "Refreshing…", "새로 고침 중...", "Refreshing…"}};
    for (const auto& r : rows) {
        auto f = home(r.provider, false);
        if (r.probeAgo >= 0) f->probeGate.admit(QStringLiteral("claude:/h/.claude.json"), 300);
        f->clock.advance(std::max(0.0, r.probeAgo - r.openedAgo));
        MenuBarProviderDetailScreen screen(f->context(), r.provider);
        ASSERT_TRUE(test::fetchEnded(*f->manager, shown(screen).provider()));
        f->clock.advance(r.openedAgo);
        DetailGlassCardView card(
            Appearance::shared(), Localization::shared(), read(r.provider, {}, {}), [] {}, f->clock,
            QLocale::c());
        card.observe(*f->manager);
        f->adapters[r.provider]->hold();
        auto* refresh = test::parts<MenuCommandRow>(screen, QStringLiteral("actionRow")).value(0);
        QTest::mouseClick(refresh, Qt::LeftButton);
        auto* cardRefresh = card.findChild<GlassActionButton*>(QStringLiteral("refresh"));
        cardRefresh->click();
        EXPECT_EQ(refresh->title(), pick(r.ko, r.en));
        EXPECT_EQ(cardRefresh->title(), pick(r.cardKo, r.cardEn));
        f->adapters[r.provider]->release();
    }
}

// The pace tick's footnote stands only under lines that draw one; a link that
// nothing could open says so in the row that asked for it.
TEST_P(ScreensAgree, FootnoteAndLinksTellOnlyWhatIs) {
    for (const bool tick : {true, false}) {
        auto f = home(P::claudeCode, false);
        const ModelQuotaItem item(QStringLiteral("Sonnet"), 60, QStringLiteral("Weekly"), {}, {},
                                  tick ? std::optional(45.0) : std::nullopt);
        f->manager->apply({read(P::claudeCode, {}, f->clock.now(), {item})}, P::claudeCode);
        MenuScreenContext c = f->context();
        c.openLink = [tick](const QUrl&) { return tick; };
        MenuBarProviderDetailScreen screen(c, P::claudeCode);
        const TextView* note = test::part<InsetSection>(shown(screen), QStringLiteral("quotaSection"))->findChild<TextView*>(QStringLiteral("footnote"), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(note ? note->text() : QString(), tick ? pick("세로 눈금은 리셋까지 유지 가능한 권장 페이스입니다.",
                                                               "The vertical tick marks the pace that lasts until reset.")
                                                        : QString());
        const QList<MenuCommandRow*> actions = test::parts<MenuCommandRow>(screen, QStringLiteral("actionRow"));
        QTest::mouseClick(actions.value(1), Qt::LeftButton);
        // Said in the row clicked, where the user looks; its neighbours keep their titles.
        EXPECT_EQ(actions.value(1)->title(), tick ? pick("요금제 사용량 대시보드", "Plan usage dashboard")
                                                  : pick("링크를 열지 못했습니다", "The link could not be opened"));
        EXPECT_EQ(actions.value(2)->title(), pick("서비스 상태 페이지", "Service status page"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(actions.value(1))->text(QAccessible::Name),
                  actions.value(1)->title());
    }
}

METERIX_IN_BOTH_LANGUAGES(ScreensAgree);

} // namespace
} // namespace meterix
