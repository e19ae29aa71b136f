// The words the panel composes read in the language of the moment: quota names
// made of a family and a window, accounts without a name called by their kind;
// a wrapped subtitle never leaves one word alone, and an address is cut only
// when its line is full.
#include "panels/AccountRow.h"
#include "core/ProviderCases.h"
#include "panels/MenuPlateRow.h"
#include "panels/ProviderDetailModel.h"
#include "core/ReadingWords.h"
#include "design/MeterixFont.h"
#include "core/UsageUnavailableReason.h"
#include "providers/antigravity/AntigravityAdapter.h"

#include "support/gui/BothLanguages.h"
#include "support/FakeClock.h"

#include <QFontMetricsF>

namespace meterix {
namespace {

class Words : public test::BothLanguages {
  protected:
    test::FakeClock clock;
};

TEST_P(Words, AntigravitysQuotaNamesAreComposedWhenDrawn) {
    const auto s = AntigravityAdapter::parseAgyUsageOutput(
        QStringLiteral("Gemini Models\tFive Hour Limit Remaining\t80%\n"
                       "Claude and GPT models\tWeekly Limit Remaining\t40%\n"
                       "Gemini 2.5 Pro\tGemini 2.5 Pro Weekly Limit\t30%\n"),
        clock.now());
    ASSERT_TRUE(s);
    const struct {
        const char *ko, *en, *kindKo, *kindEn;
    } rows[] = {
        {"Gemini 5시간", "Gemini 5-hour", "5시간 세션", "5-Hour Session"},
        {"Claude/GPT 주간", "Claude/GPT weekly", "주간 한도", "Weekly Limit"},
        {"Gemini 2.5 Pro 주간", "Gemini 2.5 Pro weekly", "주간 한도", "Weekly Limit"},
    };
    ASSERT_EQ(s->modelQuotas.size(), std::size(rows));
    for (qsizetype i = 0; i < s->modelQuotas.size(); ++i) {
        EXPECT_EQ(labelText(s->modelQuotas[i].name), pick(rows[i].ko, rows[i].en));
        EXPECT_EQ(labelText(s->modelQuotas[i].quotaType), pick(rows[i].kindKo, rows[i].kindEn));
    }
    EXPECT_EQ(ProviderDetailModel({.provider = AIProviderType::antigravity, .snapshot = *s}, clock).heroCaption(),
              pick(rows[0].ko, rows[0].en));
}

TEST_P(Words, AnAccountWithoutANameIsCalledByItsKind) {
    const struct {
        AccountSourceKind kind;
        const char* place;
        std::optional<QString> email;
        const char *ko, *en;
    } rows[] = {
        {AccountSourceKind::api, "API", std::nullopt, "API 키 계정", "API key account"},
        {AccountSourceKind::cli, "Claude Code", std::nullopt, "Claude Code 프로필", "Claude Code profile"},
        {AccountSourceKind::desktopApp, "Claude Desktop", std::nullopt, "Claude Desktop 계정", "Claude Desktop account"},
        {AccountSourceKind::cli, "Claude Code", QStringLiteral("mina@example.com"), "mina@example.com", "mina@example.com"},
    };
    for (const auto& r : rows) {
        ResolvedAccount a(QStringLiteral("0d9f3c7e-5b1a-4c2e-9f00-3e1b2a4c5d6e"), AIProviderType::claudeCode,
                          r.email, std::nullopt, std::nullopt, std::nullopt,
                          {AccountSource{QStringLiteral("x"), r.kind, QString::fromUtf8(r.place), std::nullopt, {}}},
                          false, clock.now());
        const ProviderDetailModel m({.displayedAccount = a, .accounts = {a}}, clock);
        EXPECT_EQ(m.accountRows().first().label, pick(r.ko, r.en));
        EXPECT_EQ(m.headerSubtitle(), pick(r.ko, r.en));
    }
}

TEST_F(Words, AWrappedSubtitleLeavesNoWordAlone) {
    const QFontMetricsF m(MeterixFont::rounded(10, QFont::Medium)); // the subtitle's font
    const struct {
        const char* text;
        int wordsOnFirstLine; // of those that fit, as laid out
        const char* second;
    } rows[] = {
        {"ChatGPT Team · New account, not read yet", 6, "read yet"},
        {"Signed in with an API key", 4, "API key"},
    };
    for (const auto& r : rows) {
        const QString text = QString::fromUtf8(r.text);
        const QStringList words = text.split(QLatin1Char(' '));
        // Room for every word but the last.
        const double width = m.horizontalAdvance(words.mid(0, words.size() - 1).join(QLatin1Char(' '))) + 1;
        const QStringList lines = MenuPlateRow::subtitleLines(text, width);
        ASSERT_EQ(lines.size(), 2) << r.text;
        EXPECT_EQ(lines[0], words.mid(0, r.wordsOnFirstLine).join(QLatin1Char(' ')));
        EXPECT_EQ(lines[1], QString::fromUtf8(r.second));
    }
}

// The age of an older reading stands under its percentage, beside the plan:
// the address on the line above gives way to the percentage alone.
TEST_P(Words, AnAddressIsCutOnlyWhenItsLineIsFull) {
    AccountRowModel model;
    model.label = QStringLiteral("mina.kim.longname@example.com");
    model.planName = QStringLiteral("Claude Max");
    model.sourceBadge = QStringLiteral("CLI");
    model.usageReadable = true;
    model.remainingPercentage = 70;
    model.readingCapturedAt = clock.now().addSecs(-3 * 3600 - 1200);
    AccountRow row(Appearance::shared(), model, clock);
    const double labelW = QFontMetricsF(MeterixFont::rounded(11.5, QFont::DemiBold)).horizontalAdvance(model.label);
    const double percentW = QFontMetricsF(MeterixFont::rounded(12, QFont::Bold)).horizontalAdvance(QStringLiteral("70%"));
    const double chipW = QFontMetricsF(MeterixFont::rounded(8.5, QFont::Bold)).horizontalAdvance(model.sourceBadge) + 9;
    const int fits = int(AccountRow::tileSize + AccountRow::spacing + labelW + 5 + chipW + AccountRow::minimumGap +
                         percentW) + 3;
    const struct {
        int width;
        bool whole;
    } rows[] = {{fits, true}, {fits - 40, false}};
    for (const auto& r : rows) {
        row.resize(r.width, row.sizeHint().height());
        EXPECT_EQ(row.shownLabel() == model.label, r.whole) << r.width << " " << row.shownLabel().toStdString();
    }
}

// Names and statuses are cut only when their line is full: an account's label
// beside a lone status that stands on the subtitle's line keeps the whole
// line; beside a status on its own line it gives way only when both do not
// fit; a provider row's subtitle has the row's width up to the chevron. One
// row per rule.
TEST_P(Words, NamesAreCutOnlyWhenTheirLineIsFull) {
    const QFontMetricsF label(MeterixFont::rounded(11.5, QFont::DemiBold));
    const QFontMetricsF chip(MeterixFont::rounded(8.5, QFont::Bold));
    const QFontMetricsF status(MeterixFont::rounded(9, QFont::Medium));
    AccountRowModel m;
    m.label = QStringLiteral("Claude Desktop account");
    m.sourceBadge = QStringLiteral("App");
    m.usageReadable = false; // its status: signed in, nothing recorded
    const QString second = *m.secondLine(clock);
    // The label and its chip on a line of their own, with 4 to spare.
    const int labelLine = int(AccountRow::tileSize + AccountRow::spacing + label.horizontalAdvance(m.label) + 5 +
                              chip.horizontalAdvance(m.sourceBadge) + 9) + 4;
    const int besideStatus = labelLine + int(AccountRow::minimumGap + status.horizontalAdvance(second));
    const struct {
        const char* rule;
        std::optional<QString> plan;
        int width;
        bool whole;
    } rows[] = {
        {"a lone status stands on the subtitle's line", QStringLiteral("Claude Max"), labelLine, true},
        {"beside the status on one line, whole where both fit", std::nullopt, besideStatus, true},
        {"beside the status on one line, cut where both do not", std::nullopt, labelLine, false},
    };
    for (const auto& r : rows) {
        AccountRowModel model = m;
        model.planName = r.plan;
        AccountRow row(Appearance::shared(), model, clock);
        row.resize(r.width, row.sizeHint().height());
        EXPECT_EQ(row.shownLabel() == m.label, r.whole) << r.rule << ": " << row.shownLabel().toStdString();
    }

    // The overview's row for Codex after an account switch: its subtitle on one line.
    const QString subtitle = QStringLiteral("ChatGPT Team · ") + displayText(UsageUnavailableReason::heldBackAfterSwitch);
    auto* ring = new QWidget;
    ring->setFixedSize(35, 35);
    auto* value = new QWidget;
    value->setFixedSize(40, 17);
    MenuPlateRow row(
        Appearance::shared(), QStringLiteral("Codex"), subtitle, true, [] {}, ring, value);
    row.resize(312, row.heightForWidth(312));
    EXPECT_EQ(row.shownSubtitle(), QStringList{subtitle});
}

METERIX_IN_BOTH_LANGUAGES(Words);

} // namespace
} // namespace meterix
