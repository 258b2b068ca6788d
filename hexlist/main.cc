// SPDX-License-Identifier: MIT
// hexlist: reads Intel HEX and S-record files, or binaries, back into a byte listing.

#include "frame/tool.h"
#include "hexlist/hexlist.h"

HEXCONV_TOOL_MAIN(hexconv::hexlist::RunHexlist)
