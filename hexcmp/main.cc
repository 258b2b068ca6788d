// SPDX-License-Identifier: MIT
// hexcmp: compares chips, dumps, listings and hex files by address.

#include "frame/tool.h"
#include "hexcmp/hexcmp.h"

HEXCONV_TOOL_MAIN(hexconv::hexcmp::RunHexcmp)
