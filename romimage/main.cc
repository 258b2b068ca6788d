// SPDX-License-Identifier: MIT
// romimage: makes a listing into the images that an EPROM programmer burns.

#include "frame/tool.h"
#include "romimage/romimage.h"

HEXCONV_TOOL_MAIN(hexconv::romimage::RunRomimage)
