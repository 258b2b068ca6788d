// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/record_line.h"
#include "core/record_writer.h"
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

/// Checks that the encoders of a format's `Lines` write exactly the width that their layouts
/// give, and nothing past it: a data line of every length, and the end line. A piece missing
/// from a layout would otherwise make a failure name the wrong piece.
template <class Lines>
void CheckLinesKeepToTheirLayouts() {
  std::array<std::uint8_t, MaxRecordBytes> byteArray{};
  byteArray.fill(0xA5);
  std::array<std::uint8_t, 2 * MaxRecordBytes> digitArray{};
  digitArray.fill('A');
  const std::span<const std::uint8_t> bytes = byteArray;
  const std::span<const std::uint8_t> digits = digitArray;
  for (std::size_t count = 1; count <= MaxRecordBytes; ++count) {
    std::array<std::uint8_t, 2 * LongestLine(Lines::DataLine)> line{};
    line.fill('-');
    const std::size_t size =
        Lines::EncodeDataLine(line.data(), 0xFFFF, bytes.first(count), digits.first(2 * count));
    EXPECT_EQ(size, LineWidth(Lines::DataLine, count)) << count << " data bytes";
    EXPECT_EQ(line[size], '-') << "written past the data line of " << count << " bytes";
  }
  std::array<std::uint8_t, 2 * LongestLine(Lines::EndLine)> line{};
  line.fill('-');
  const std::size_t size = Lines::EncodeEndLine(line.data(), 0xFFFF);
  EXPECT_EQ(size, LineWidth(Lines::EndLine, 0)) << "the end line";
  EXPECT_EQ(line[size], '-') << "written past the end line";
}

}  // namespace hexconv
