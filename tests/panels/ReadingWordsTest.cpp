// What every view says of a reading without figures: why, in one wording per
// reason, and "Not connected" with its sign-in advice only where nothing is
// signed in.
#include "core/L10n.h"
#include "core/ProviderCases.h"
#include "core/QuotaLabel.h"
#include "design/MissingFigure.h"
#include "panels/DetailGlassCardView.h"
#include "panels/MenuBarOverviewScreen.h"
#include "panels/MenuBarPopoverView.h"
#include "panels/ProviderDetailModel.h"
#include "shell/ProviderSegmentView.h"

#include "support/gui/BothLanguages.h"
#include "support/FakeClock.h"

namespace meterix {
namespace {

using P = AIProviderType;
using R = UsageUnavailableReason;

class ReadingWords : public test::BothLanguages {
  protected:
    UsageSnapshot without(P provider, R reason, std::optional<QString> email = {}, std::optional<QString> plan = {}) {
        return UsageSnapshot::unavailable(provider, reason, clock_.now(), email, plan, email);
    }
    static PresentedState stateWith(const UsageSnapshot& s) { return {{{s.provider, s}}, {s.provider}}; }
    test::FakeClock clock_;
};

// The homes a new user meets: a signed-in account without figures counts as
// connected and says why on the card, the provider screen, the overview row and
// the tooltip; only where nothing is signed in is there the sign-in advice.
TEST_P(ReadingWords, ASignedInAccountWithoutFiguresSaysWhyEverywhere) {
    const struct {
        UsageSnapshot snapshot;
        bool connected;
        const char *rowKo, *rowEn, *titleKo, *titleEn; // the overview row's subtitle, the notice's title
    } rows[] = {
        {without(P::claudeCode, R::notConfigured), false, "미연결", "Not connected", "로그인된 계정이 없습니다",
         "No account is signed in"},
        {without(P::groq, R::networkFailure), false, "네트워크 오류", "Network error", "제공자에 연결하지 못했습니다",
         "Could not reach the provider"},
        {without(P::openAICodex, R::signedInWithAPIKey), true, "API 키로 로그인됨", "Signed in with an API key",
         "API 키 사용량은 토큰 단위로 청구됩니다", "API-key usage is billed by token"},
        {without(P::openAICodex, R::heldBackAfterSwitch, QStringLiteral("n***@x.io"), QStringLiteral("ChatGPT Team")),
         true, "ChatGPT Team · 계정 전환 후 첫 측정 대기", "ChatGPT Team · New account, not read yet",
         "이전 계정의 수치는 보여 주지 않습니다", "The previous account's figures are held back"},
    };
    for (const auto& r : rows) {
        const UsageSnapshot& s = r.snapshot;
        SCOPED_TRACE(rawValue(*s.unavailableReason).toStdString());
        const QString noData = L10n::noDataWithReason(displayText(*s.unavailableReason)).text();
        EXPECT_EQ(countsAsConnected(s), r.connected);
        EXPECT_EQ(MenuBarOverviewScreen::rowModel(s.provider, stateWith(s)).subtitle, pick(r.rowKo, r.rowEn));
        EXPECT_EQ(ProviderSegmentView::tooltip(s, clock_), displayName(s.provider) + QStringLiteral(" · ") + noData);
        const auto card = DetailGlassCardView::display(s, {}, clock_, QLocale::c());
        EXPECT_EQ(card.sourceLine, noData);
        ASSERT_TRUE(card.notice);
        EXPECT_EQ(card.notice->title, pick(r.titleKo, r.titleEn));
        EXPECT_EQ(card.notice->isFault, !r.connected);
        EXPECT_EQ(card.notice->title == L10n::guidanceTitleNotSignedIn().text(), *s.unavailableReason == R::notConfigured);
        const ProviderDetailModel screen({.provider = s.provider, .snapshot = s}, clock_);
        EXPECT_EQ(screen.missingFigureNotice(), *card.notice);
        EXPECT_EQ(screen.headerSubtitle(), s.accountEmail.value_or(displayText(*s.unavailableReason)));
    }
}

// The provider screen's header tells a reading's age only where there is a
// reading, and the ring is a session quota only where the provider has a
// session window (else its own quota's name, else its usage), on the card as
// on the screen. One row per rule.
TEST_P(ReadingWords, UpdatedAndSessionOnlyWhereTheyAre) {
    auto figure = [&](P p, std::optional<QuotaLabel> name = {}) {
        return UsageSnapshot({.provider = p, .headlineRemainingPercentage = 60, .lastUpdated = clock_.now(),
                              .strategyUsed = FetchStrategy::localFileCache, .capturedAt = clock_.now(),
                              .headlineQuotaName = name});
    };
    const struct {
        const char* name;
        UsageSnapshot snapshot;
        bool updated;
        const char *captionKo, *captionEn;
    } rows[] = {
        {"a session tool's reading", figure(P::claudeCode), true, "세션 쿼터", "Session quota"},
        {"a session tool not installed", without(P::claudeCode, R::clientNotFound), false, "세션 쿼터", "Session quota"},
        {"a key asked without network", without(P::deepseek, R::networkFailure), false, "사용량", "Usage"},
        {"a detected-only tool", without(P::zed, R::notMeasured), false, "사용량", "Usage"},
        {"a local server's reading", figure(P::ollama), true, "사용량", "Usage"},
        {"a reading that names its quota", figure(P::groq, QuotaLabel(QuotaKind::tokenLimit)), true,
         "토큰 한도 (TPM)", "Token limit (TPM)"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const ProviderDetailModel screen({.provider = r.snapshot.provider, .snapshot = r.snapshot}, clock_);
        EXPECT_EQ(screen.updatedText().has_value(), r.updated);
        if (r.updated) {
            EXPECT_EQ(*screen.updatedText(), pick("방금 업데이트", "Updated just now"));
        }
        EXPECT_EQ(screen.heroCaption(), pick(r.captionKo, r.captionEn));
        EXPECT_EQ(DetailGlassCardView::display(r.snapshot, {}, clock_, QLocale::c()).hero.caption,
                  screen.heroCaption());
    }
}

// Each screen says only what is true of the sign-in it shows (one row per
// sign-in): an API-key sign-in has no plan windows, so no ring that would say
// it has no data; figures or a plan read from a sign-in that names no one are
// a connection, not a missing sign-in; only a reading with a figure is
// "updated", on the provider screen as in the panel's header.
TEST_P(ReadingWords, EachScreenSaysOnlyWhatIsTrueOfItsSignIn) {
    auto read = [&](std::optional<QString> email, std::optional<QuotaLabel> plan) {
        return UsageSnapshot({.provider = P::openAICodex, .headlineRemainingPercentage = 64,
                              .accountEmail = email, .planName = plan, .lastUpdated = clock_.now(),
                              .strategyUsed = FetchStrategy::oauthKeychain, .capturedAt = clock_.now()});
    };
    const struct {
        const char* name;
        UsageSnapshot snapshot;
        bool ring;
        const char *subtitleKo, *subtitleEn, *headerKo, *headerEn;
    } rows[] = {
        {"an API-key sign-in", without(P::openAICodex, R::signedInWithAPIKey), false, "API 키로 로그인됨",
         "Signed in with an API key", "프로바이더 1개 연결 · 읽은 사용량 없음", "1 provider connected · No usage read yet"},
        {"a keyring sign-in read without an address", read(std::nullopt, QStringLiteral("ChatGPT Plus")), true,
         "연결됨", "Connected", "프로바이더 1개 연결 · 방금 업데이트", "1 provider connected · Updated just now"},
        {"a sign-in read with its address", read(QStringLiteral("n@x.io"), std::nullopt), true, "n@x.io", "n@x.io",
         "프로바이더 1개 연결 · 방금 업데이트", "1 provider connected · Updated just now"},
        {"nothing signed in", without(P::openAICodex, R::notConfigured), true, "미연결", "Not connected",
         "읽은 사용량 없음", "No usage read yet"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const ProviderDetailModel screen({.provider = P::openAICodex, .snapshot = r.snapshot}, clock_);
        EXPECT_EQ(screen.showsHero(), r.ring);
        EXPECT_EQ(DetailGlassCardView::display(r.snapshot, {}, clock_, QLocale::c()).showsHero, r.ring);
        EXPECT_EQ(screen.headerSubtitle(), pick(r.subtitleKo, r.subtitleEn));
        EXPECT_EQ(screen.updatedText().has_value(), !missingFigureReason(r.snapshot));
        const PresentedState state = stateWith(r.snapshot);
        EXPECT_EQ(MenuBarPopoverView::statusSummary(state, ConnectedProviders::of(state.activeProviders, state.snapshots, {}),
                                                    clock_),
                  pick(r.headerKo, r.headerEn));
    }
}

// Each reason has one wording, used by every view that names it: the overview
// row, the segment, the card's source line and ring, the provider screen's
// header and its unreadable account (signed in, so never "not connected"). The
// accounts' note tells where the meter is only while an account is marked.
TEST_P(ReadingWords, OneWordingPerReasonInEveryView) {
    ResolvedAccount unreadable;
    unreadable.id = QStringLiteral("acct");
    for (int i = 0; i <= int(R::awaitingFirstReading); ++i) {
        const R reason = R(i);
        const QString why = displayText(reason);
        const UsageSnapshot s = without(P::zed, reason);
        EXPECT_EQ(MenuBarOverviewScreen::rowModel(P::zed, stateWith(s)).subtitle, why);
        EXPECT_TRUE(ProviderSegmentView::accessibilityValueText(s, false, clock_.now()).contains(why));
        const auto card = DetailGlassCardView::display(s, {}, clock_, QLocale::c());
        EXPECT_TRUE(card.sourceLine.startsWith(why));
        EXPECT_EQ(QuotaHeroView::display(card.hero, QLocale::c()).centreCaption, why);
        EXPECT_FALSE(card.hasFigure);
        const ProviderDetailModel screen({.provider = P::zed, .snapshot = s, .accounts = {unreadable}}, clock_);
        EXPECT_EQ(screen.headerSubtitle(), why);
        EXPECT_EQ(screen.accountRows().first().secondLine(clock_),
                  displayText(reason == R::notConfigured ? R::awaitingFirstReading : reason));
    }
    ProviderDetailModel::Inputs two{.accounts = {unreadable, unreadable}};
    EXPECT_EQ(ProviderDetailModel(two, clock_).accountsFootnote(), L10n::accountsFootnotePerAccount().text());
    two.displayedAccount = unreadable;
    EXPECT_TRUE(ProviderDetailModel(two, clock_).accountsFootnote()->contains(pick("아래", "below")));
}

METERIX_IN_BOTH_LANGUAGES(ReadingWords);

} // namespace
} // namespace meterix
