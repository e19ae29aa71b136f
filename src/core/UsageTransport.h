#pragma once

#include "core/UsageUnavailableReason.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

namespace meterix {

using HttpHeader = QPair<QByteArray, QByteArray>;

struct UsageRequest {
    QUrl url;
    QByteArray method = "GET";
    QList<HttpHeader> headers;
    // The whole request, connection included, must finish within this.
    std::chrono::milliseconds timeout{30000};
};

// The first value of a header, by case-insensitive name.
std::optional<QByteArray> headerValue(const QList<HttpHeader>& headers, const QByteArray& name);

// The reason for an HTTP status that is not a success: 401/403 authentication,
// 429 rate limit, anything else (200 included) a provider error.
UsageUnavailableReason unavailableReasonForHTTPStatus(int status);
// The same for a whole answer: a 403 that says the caller's allowance is spent
// ("x-ratelimit-remaining: 0", or a "retry-after" that reads as seconds or an
// HTTP date) is a rate limit, not a refused credential, as some hosts answer
// their primary and secondary limits.
UsageUnavailableReason unavailableReasonForHTTPAnswer(int status, const QList<HttpHeader>& headers);
// When a spent allowance comes back, as the answer says: "retry-after" in
// seconds or as an HTTP date, else "x-ratelimit-reset" in seconds since 1970.
// Nothing when neither is readable or the moment is not after now and within
// reach (resetSecondsWithinReach).
std::optional<QDateTime> rateLimitResetAt(const QList<HttpHeader>& headers, const QDateTime& now);

// No provider's allowance runs over a window longer than a year: a reset an
// answer's headers put further away is no reset.
inline constexpr double kLongestResetSeconds = 365.0 * 24 * 3600;
// The one rule for every reset a header announces, in seconds from the
// answer: nothing when it is not a number from 0 to kLongestResetSeconds.
// The answers' bodies that count down to a reset are held to it too.
std::optional<double> resetSecondsWithinReach(double seconds);

// The two ends of the connection an answer came over, as numeric addresses:
// which server actually answered, whatever the host's spelling.
struct ConnectionEnds {
    QString peerAddress;
    int peerPort = 0;
    QString localAddress;
    bool operator==(const ConnectionEnds&) const = default;
};

// Everything one request brought back, and why it gives no usable body: an
// adapter reads the status, headers and body of a refusal when they say more
// than the reason does (a missing permission, another host to try).
struct UsageAnswer {
    QUrl url;                  // the address asked
    std::optional<int> status; // nothing when no HTTP answer came
    QList<HttpHeader> headers; // names lower-cased
    QByteArray body;
    // Nothing exactly for status 200; otherwise the shared reason for the outcome.
    std::optional<UsageUnavailableReason> failure;
    // Where the answer came from; nothing from a transport that cannot tell,
    // or when it came through a proxy.
    std::optional<ConnectionEnds> connection;
    // Relayed by a proxy: the server that answered is not known.
    bool throughProxy = false;

    // What came back from url, with its failure by the one shared rule: nothing
    // exactly for status 200, the status's reason for another, and an
    // unreadable response when no HTTP status came.
    static UsageAnswer received(QUrl url, std::optional<int> status, QList<HttpHeader> headers, QByteArray body);
    // No answer came (a refused authentication, a network failure), or the
    // request could not be made at all.
    static UsageAnswer failed(UsageUnavailableReason reason, QUrl url = {});
    std::optional<QByteArray> header(const QByteArray& name) const { return headerValue(headers, name); }
    // For a rate-limited answer, when its limit resets where it says so.
    std::optional<QDateTime> resetAt(const QDateTime& now) const;
};

// The request-for-data contract of the HTTP adapters. answer() blocks: call it
// only off the GUI thread. Any number of requests may run at once.
class UsageTransport {
  public:
    virtual ~UsageTransport() = default;
    // The whole answer, or why none came: a failed request is a value, never thrown.
    virtual UsageAnswer answer(const UsageRequest& request) = 0;
};

// Whether a header value may be sent: no CR, LF, NUL or other control character.
bool isSafeHeaderValue(const QByteArray& value);

} // namespace meterix
