#include "core/UsageTransport.h"

namespace meterix {

std::optional<QByteArray> headerValue(const QList<HttpHeader>& headers, const QByteArray& name) {
    for (const HttpHeader& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return std::nullopt;
}

UsageUnavailableReason unavailableReasonForHTTPStatus(int status) {
    if (status == 401 || status == 403) return UsageUnavailableReason::authenticationFailed;
    if (status == 429) return UsageUnavailableReason::rateLimited;
    return UsageUnavailableReason::providerError;
}

namespace {

// A count of seconds written as plain digits, as both headers give it; at most
// eleven digits, so no moment is past the year 9999.
std::optional<qint64> secondsFrom(const QByteArray& text) {
    const QByteArray digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > 11) return std::nullopt;
    qint64 value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// An HTTP date in its one current form, "Sun, 06 Nov 1994 08:49:37 GMT"
// (RFC 9110, IMF-fixdate); the two obsolete forms are not read.
std::optional<QDateTime> httpDate(const QByteArray& text) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QList<QByteArray> parts = text.trimmed().split(' ');
    if (parts.size() != 6 || parts[0].size() != 4 || !parts[0].endsWith(',') || parts[5] != "GMT" ||
        parts[1].size() != 2 || parts[3].size() != 4 || parts[4].size() != 8)
        return std::nullopt;
    int month = 0;
    while (month < 12 && parts[2] != kMonths[month]) ++month;
    const auto number = [](const QByteArray& digits) -> int {
        for (char c : digits)
            if (c < '0' || c > '9') return -1;
        return digits.toInt();
    };
    const QList<QByteArray> clock = parts[4].split(':');
    if (month == 12 || clock.size() != 3) return std::nullopt;
    const QDate date(number(parts[3]), month + 1, number(parts[1]));
    const QTime time(number(clock[0]), number(clock[1]), number(clock[2]));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

// A moment after now and within reach of it.
std::optional<QDateTime> ahead(const QDateTime& moment, const QDateTime& now) {
    if (!moment.isValid() || moment <= now || !resetSecondsWithinReach(static_cast<double>(now.secsTo(moment))))
        return std::nullopt;
    return moment;
}

} // namespace

std::optional<double> resetSecondsWithinReach(double seconds) {
    if (!(seconds >= 0 && seconds <= kLongestResetSeconds)) return std::nullopt;
    return seconds;
}

UsageUnavailableReason unavailableReasonForHTTPAnswer(int status, const QList<HttpHeader>& headers) {
    if (status == 403) {
        const auto remaining = headerValue(headers, "x-ratelimit-remaining");
        const auto retryAfter = headerValue(headers, "retry-after");
        // An empty or unreadable retry-after says nothing of a limit.
        if ((remaining && remaining->trimmed() == "0") ||
            (retryAfter && (secondsFrom(*retryAfter) || httpDate(*retryAfter))))
            return UsageUnavailableReason::rateLimited;
    }
    return unavailableReasonForHTTPStatus(status);
}

std::optional<QDateTime> rateLimitResetAt(const QList<HttpHeader>& headers, const QDateTime& now) {
    if (const auto retryAfter = headerValue(headers, "retry-after")) {
        if (const auto seconds = secondsFrom(*retryAfter)) return ahead(now.addSecs(*seconds), now);
        if (const auto date = httpDate(*retryAfter)) return ahead(*date, now);
    }
    if (const auto reset = headerValue(headers, "x-ratelimit-reset"))
        if (const auto epoch = secondsFrom(*reset)) return ahead(QDateTime::fromSecsSinceEpoch(*epoch, Qt::UTC), now);
    return std::nullopt;
}

std::optional<QDateTime> UsageAnswer::resetAt(const QDateTime& now) const {
    if (failure != UsageUnavailableReason::rateLimited) return std::nullopt;
    return rateLimitResetAt(headers, now);
}

UsageAnswer UsageAnswer::received(QUrl url, std::optional<int> status, QList<HttpHeader> headers,
                                  QByteArray body) {
    UsageAnswer answer{std::move(url), status, std::move(headers), std::move(body), std::nullopt, std::nullopt, false};
    if (!status)
        answer.failure = UsageUnavailableReason::malformedResponse;
    else if (*status != 200)
        answer.failure = unavailableReasonForHTTPAnswer(*status, answer.headers);
    return answer;
}

UsageAnswer UsageAnswer::failed(UsageUnavailableReason reason, QUrl url) {
    UsageAnswer answer;
    answer.url = std::move(url);
    answer.failure = reason;
    return answer;
}

bool isSafeHeaderValue(const QByteArray& value) {
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            if (u == '\t') continue; // horizontal tab is allowed inside a field value
            return false;
        }
    }
    return true;
}

} // namespace meterix
