// SPDX-License-Identifier: MIT
#pragma once

#include "frame/host.h"
#include "frame/tool.h"

namespace hexconv::lstcheck {

/// The whole program on `host`: checks the files that the arguments name and returns the exit
/// status, 0 when no file got a warning, 1 when one did, 2 for a file that could not be read
/// or a command line that is wrong.
int RunLstcheck(Host& host);

/// lstcheck as the frame runs it: its name, its options, its help and its work.
const Tool& LstcheckTool();

}  // namespace hexconv::lstcheck
