// The date readers: every date they give lies within the years 1 to 9999,
// and a date our store reads writes back to the same text; a rate limit's
// reset read from an answer's headers is always after the moment asked, and
// no further from it than the longest window.
#include "FuzzTarget.h"

#include "core/IsoDate.h"
#include "core/SafeConversions.h"
#include "core/UsageTransport.h"

#include <cstring>

using namespace meterix;

METERIX_FUZZ_TARGET(date_readers) {
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    if (const auto stored = parseIsoDate(text)) {
        fuzz::checkDate(*stored);
        const auto again = parseIsoDate(isoDateString(*stored));
        METERIX_FUZZ_CHECK(again == stored);
    }
    if (const auto other = parseRfc3339(text)) {
        fuzz::checkDate(*other);
        METERIX_FUZZ_CHECK(parseIsoDate(isoDateString(*other)).has_value());
    }
    const QByteArray value = fuzz::bytes(data, size);
    const QDateTime now = fuzz::fixedNow();
    for (const QByteArray& name : {QByteArray("retry-after"), QByteArray("x-ratelimit-reset")})
        if (const auto reset = rateLimitResetAt({{name, value}}, now)) {
            fuzz::checkDate(*reset);
            METERIX_FUZZ_CHECK(*reset > now);
            METERIX_FUZZ_CHECK(now.secsTo(*reset) <= kLongestResetSeconds);
        }
    if (size >= sizeof(double)) {
        double seconds = 0;
        std::memcpy(&seconds, data, sizeof seconds);
        fuzz::checkDate(dateFromUnixSeconds(seconds));
    }
}
