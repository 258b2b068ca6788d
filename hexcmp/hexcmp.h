// SPDX-License-Identifier: MIT
#pragma once

#include "frame/host.h"
#include "frame/tool.h"

namespace hexconv::hexcmp {

/// hexcmp as the frame runs it: its name, its options, its help and its work.
const Tool& HexcmpTool();

/// The whole program on `host`: compares the files that the arguments name, or sums up the
/// one, and returns the exit status: 0 when they are the same, 1 when they differ, 2 for a
/// file that could not be read or is not sound, a failed write or a wrong command line.
inline int RunHexcmp(Host& host) { return RunTool(host, HexcmpTool()); }

}  // namespace hexconv::hexcmp
