// SPDX-License-Identifier: MIT
#pragma once

#include "frame/host.h"
#include "frame/tool.h"

namespace hexconv::hexlist {

/// hexlist as the frame runs it: its name, its options, its help and its work.
const Tool& HexlistTool();

/// The whole program on `host`: writes the listing of the files that the arguments name and
/// returns the exit status, 0 when every file was read, 1 when one is not what it must be, 2
/// for a file that could not be read, a failed write or a command line that is wrong.
inline int RunHexlist(Host& host) { return RunTool(host, HexlistTool()); }

}  // namespace hexconv::hexlist
