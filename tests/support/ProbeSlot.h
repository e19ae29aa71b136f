#pragma once

#include "providers/common/ProbeGate.h"

namespace meterix::test {

// Whether no probe holds the gate's slot, as a probe of the tests' own key
// finds it: admitted (and done at once) when the slot is free. Declined, the key
// waits for the slot like any other; no provider's probe is asked for it.
inline bool probeSlotIsFree(ProbeGate& gate) {
    return bool(gate.admit(QStringLiteral("test:slot"), 0));
}

} // namespace meterix::test
