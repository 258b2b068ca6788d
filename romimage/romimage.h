// SPDX-License-Identifier: MIT
#pragma once

#include "frame/host.h"
#include "frame/tool.h"

namespace hexconv::romimage {

/// romimage as the frame runs it: its name, its options, its help and its work.
const Tool& RomimageTool();

/// The whole program on `host`: makes the images that the arguments ask for of the listings
/// that they name and returns the exit status: 0 when the images are written, 1 when the
/// listing does not fit what was asked, 2 for a wrong command line, a file that could not be
/// read or an image that could not be written.
inline int RunRomimage(Host& host) { return RunTool(host, RomimageTool()); }

}  // namespace hexconv::romimage
