// SPDX-License-Identifier: MIT
// lstcheck: tells what byte listings give to ihexconv and srecconv, and warns of the slips.

#include "frame/tool.h"
#include "lstcheck/lstcheck.h"

HEXCONV_TOOL_MAIN(hexconv::lstcheck::RunLstcheck)
