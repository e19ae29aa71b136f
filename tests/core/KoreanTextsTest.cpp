// The Korean half of the text table is Korean: no English word slips in, only
// product names, units and tokens that have no Korean form.
#include "core/L10n.h"
#include "core/Localization.h"
#include "core/ProviderDescriptor.h"
#include "support/Speaking.h"
#include "support/PlainTexts.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace meterix {
namespace {

// A value of whatever type a case takes, with no letters of its own: an empty
// text, the number 1, a day and a bit in seconds.
struct AnyValue {
    operator QString() const { return {}; }
    operator qint64() const { return 1; }
    operator double() const { return 90000.0; }
};

// Every case of the tables, the ones with values filled with AnyValue.
QList<L10n> everyCase() {
    [[maybe_unused]] const AnyValue n, m, s, t, d;
    QList<L10n> all = {
#define METERIX_L10N_VALUED(name, params, values, ko, en) L10n::name values,
#include "core/L10nValuedTexts.inc"
#undef METERIX_L10N_VALUED
    };
    all.append(test::plainTexts());
    // The providers' own tables, their values left empty.
    for (const ProviderDescriptor* p : ProviderCatalogue::all())
        for (const L10nPair& pair : p->texts())
            all.append(L10n::carried(pair, QString(), QString()));
    return all;
}

TEST(KoreanTexts, TheKoreanTableHasNoEnglishWords) {
    test::speak(ResolvedLanguage::korean);
    // Product names, units and tokens that are written the same in Korean.
    QSet<QString> allowed = {
        QStringLiteral("Meterix"), QStringLiteral("GitHub"), QStringLiteral("Google"), QStringLiteral("API"),
        QStringLiteral("CLI"), QStringLiteral("HTTP"), QStringLiteral("AI"), QStringLiteral("TPM"),
        QStringLiteral("RPD"), QStringLiteral("user_read"),
        // the commands and places the guidance names
        QStringLiteral("Ollama"), QStringLiteral("Copilot"), QStringLiteral("ollama"), QStringLiteral("serve"),
        QStringLiteral("systemctl"), QStringLiteral("start"), QStringLiteral("local/bin"), QStringLiteral("PATH"),
        // the maker's products, and the masked sample address
        QStringLiteral("j***@example.com"), QStringLiteral("Kolbry"),
        QStringLiteral("Venmora"), QStringLiteral("Drumlet"), QStringLiteral("Sorvane"),
        QStringLiteral("Tibrosa"),
        // a language named in itself
        QStringLiteral("English")};
    const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z0-9_.:/@*+-]*[A-Za-z0-9]|[A-Za-z]"));
    for (const ProviderDescriptor* p : ProviderCatalogue::all()) // the providers' own names
        for (const QString& name : {p->displayName().pair().en, p->shortName().pair().en})
            for (auto it = word.globalMatch(name); it.hasNext();)
                allowed.insert(it.next().captured());

    QStringList english;
    for (const L10n& l : everyCase()) {
        const QString ko = l.pair().ko;
        for (auto it = word.globalMatch(ko); it.hasNext();) {
            const QString w = it.next().captured();
            if (!allowed.contains(w)) english.append(w + QStringLiteral(" in \"") + ko + QLatin1Char('"'));
        }
    }
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
    test::speak();
}

} // namespace
} // namespace meterix
