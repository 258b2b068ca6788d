// SPDX-License-Identifier: MIT
#pragma once

#include "core/system.h"

namespace hexconv {

/// The process's own standard streams, keyboard break and exit. Sets the signals up and
/// looks at standard output on the first call; every later call returns the same object.
System& OpenStandardSystem();

}  // namespace hexconv
