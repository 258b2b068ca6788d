// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>

#include "frame/tool.h"
#include "hexcmp/hexcmp.h"
#include "hexlist/hexlist.h"
#include "lstcheck/lstcheck.h"
#include "romimage/romimage.h"

namespace hexconv {

/// A tool as the tests know it: the frame's description of it, and an input that it takes
/// whole with status 0 and nothing on standard error.
struct ToolCase {
  const Tool& (*tool)();   ///< The tool, as RunTool runs it.
  std::string soundInput;  ///< A file that it reads without a word.
};

/// Every tool, one row each.
inline const std::array Tools = {
    ToolCase{lstcheck::LstcheckTool, ":0100\r\n3E\r\n$0100\r\n"},
    ToolCase{romimage::RomimageTool, ":0100\r\n3E\r\n"},
    ToolCase{hexlist::HexlistTool, ":010100003EC0\r\n:00000001FF\r\n"},
    ToolCase{hexcmp::HexcmpTool, ":0100\r\n3E\r\n"},
};

}  // namespace hexconv
