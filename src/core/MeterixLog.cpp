#include "core/MeterixLog.h"

#include "core/MaskedEmail.h"

#include <QRegularExpression>

#include <atomic>

namespace meterix {

Q_LOGGING_CATEGORY(logProvider, "com.meterix.provider", QtInfoMsg)
Q_LOGGING_CATEGORY(logWatcher, "com.meterix.watcher", QtInfoMsg)
Q_LOGGING_CATEGORY(logAccounts, "com.meterix.accounts", QtInfoMsg)
Q_LOGGING_CATEGORY(logProbeGate, "com.meterix.ProbeGate", QtInfoMsg)

namespace MeterixLog {

namespace {
// Read by every thread that logs; set once at start.
std::atomic<bool> privateValuesShown{false};
} // namespace

bool showsPrivateValues() { return privateValuesShown.load(std::memory_order_relaxed); }

void setShowsPrivateValues(bool shown) { privateValuesShown.store(shown, std::memory_order_relaxed); }

bool privateValuesAskedFor(const QString& environmentValue) { return environmentValue == QLatin1String("1"); }

QString priv(const QString& value) {
    if (showsPrivateValues()) return value;
    return QStringLiteral("<private>");
}

QString privPath(const QString& text, const QString& home) {
    if (showsPrivateValues()) return text;
    QString folder = home;
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QString shown = text;
    if (!folder.isEmpty()) {
        // "/home/kim" and "/home/kim/.config" where a path begins (the text's
        // start, after a blank, a quotation mark, "=" or ":"), not "/home/kimberly".
        const QRegularExpression home(QStringLiteral("(?<![^\\s'\"=:(])") + QRegularExpression::escape(folder) +
                                      QStringLiteral("(?=/|$|[\\s'\",:;)])"));
        shown.replace(home, QStringLiteral("~"));
    }
    return maskEmailAddresses(shown);
}

} // namespace MeterixLog
} // namespace meterix
