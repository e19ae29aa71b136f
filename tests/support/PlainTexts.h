#pragma once

#include "core/L10n.h"

#include <QList>

namespace meterix::test {

// Every plain text, in table order, for sweeps over all texts.
inline const QList<L10n>& plainTexts() {
    static const QList<L10n> texts = {
#define METERIX_L10N_PLAIN(name, ko, en) L10n::name(),
#include "core/L10nPlainTexts.inc"
#undef METERIX_L10N_PLAIN
    };
    return texts;
}

} // namespace meterix::test
