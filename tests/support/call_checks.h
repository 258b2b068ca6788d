// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace hexconv {

/// A call that a run makes of the system: a read, or a write of the given text.
struct ExpectedCall {
  const char* written;    ///< nullptr for a read.
  const char* where;      ///< The location that a failure of this call reports: "0002:0001".
  const char* operation;  ///< The operation, as the manual page's table of locations names it.
};

/// A small listing read in blocks cut so that its run reads at both reading locations (a
/// block ends inside a line end, another inside a line) and writes a data record from an
/// origin line, a data record from Finish and the end record.
inline const std::string CallListing =
    ":0100\r\n3E\r"
    "\n:0200\r\n"
    "01\r\n$0100"
    "\r\n";
inline const std::vector<std::size_t> CallListingCuts = {10, 18, 27};

/// Runs `program` on CallListing to a character device, so that every piece is a write of
/// its own; checks that it makes exactly `calls`, and that a failure of each of them in turn
/// ends the run there: status, output up to that call, then the report.
void CheckEachCallFailingInTurn(FakeProgram program, const std::vector<ExpectedCall>& calls);

}  // namespace hexconv
