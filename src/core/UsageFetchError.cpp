#include "core/UsageFetchError.h"

#include "core/L10n.h"

namespace meterix {

QString UsageFetchError::errorDescription() const {
    switch (kind_) {
    case Kind::httpStatus:
        return L10n::errorHTTPStatus(qint64(code_)).text();
    case Kind::missingCredentials:
        return L10n::errorMissingCredentials().text();
    case Kind::invalidResponse:
        return L10n::errorInvalidResponse().text();
    }
    return L10n::errorInvalidResponse().text();
}

} // namespace meterix
