// SPDX-License-Identifier: MIT
#pragma once

#include "frame/host.h"
#include "frame/tool.h"

namespace hexconv::lstcheck {

/// lstcheck as the frame runs it: its name, its options, its help and its work.
const Tool& LstcheckTool();

/// The whole program on `host`: checks the files that the arguments name and returns the exit
/// status, 0 when no file got a warning, 1 when one did, 2 for a file that could not be read
/// or a command line that is wrong.
inline int RunLstcheck(Host& host) { return RunTool(host, LstcheckTool()); }

}  // namespace hexconv::lstcheck
