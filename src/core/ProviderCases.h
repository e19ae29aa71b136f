#pragma once

#include "core/AIProviderType.h"

namespace meterix {

// The providers' cases, in catalogue order: the lines of core/ProviderList.inc.
// Only code that names a case includes this; the rest knows the type by its
// declaration in core/AIProviderType.h, so a new provider recompiles only what
// names one.
enum class AIProviderType : int {
#define METERIX_PROVIDER(type, descriptor) type,
#include "core/ProviderList.inc"
#undef METERIX_PROVIDER
};

} // namespace meterix
