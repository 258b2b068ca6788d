// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace hexconv {

/// Names the operation at which a run stopped, printed as SSSS:OOOO in the failure report.
struct Location {
  std::uint16_t group;  ///< The part of the program: 0001 the core, 0002 Intel HEX, 0003 S-records.
  std::uint16_t step;   ///< The operation within that part.
};

}  // namespace hexconv
