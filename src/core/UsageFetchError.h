#pragma once

#include <QString>

namespace meterix {

// Why a read of usage failed, as the usage model names it: an HTTP answer
// with a status that is no success, no credentials to read with, or an answer
// that could not be read. A plain value, compared case by case (and status
// code by status code).
class UsageFetchError {
public:
    static UsageFetchError httpStatus(int code) { return UsageFetchError(Kind::httpStatus, code); }
    static UsageFetchError missingCredentials() { return UsageFetchError(Kind::missingCredentials, 0); }
    static UsageFetchError invalidResponse() { return UsageFetchError(Kind::invalidResponse, 0); }

    // The message, in the language of this moment; a status code is written in
    // plain decimal digits, with its minus sign when negative.
    QString errorDescription() const;

    bool operator==(const UsageFetchError&) const = default;

private:
    enum class Kind { httpStatus, missingCredentials, invalidResponse };
    UsageFetchError(Kind kind, int code) : kind_(kind), code_(code) {}

    Kind kind_;
    int code_; // 0 for the cases without one
};

} // namespace meterix
