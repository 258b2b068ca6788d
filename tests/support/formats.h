// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/convert_listing.h"
#include "core/hex.h"
#include "core/listing_reader.h"
#include "core/location.h"
#include "core/parsed_record.h"
#include "core/record_line.h"
#include "ihex/intel_hex_reader.h"
#include "ihex/intel_hex_writer.h"
#include "srec/s_record_reader.h"
#include "srec/s_record_writer.h"
#include "tests/support/record_check.h"
#include "tests/support/run_program.h"

namespace hexconv {

/// An output format as the tests know it: its converter, run on a fake system by either
/// path, the parser of its records, its lines' layouts (with the locations of their pieces) and the
/// golden output of a few runs.
struct Format {
  const char* program;          ///< The converter, whose manual page is man/PROGRAM.1.
  FakeProgram run;              ///< The whole program on a fake system.
  FakeProgram runLineByLine;    ///< The same by the line-by-line path.
  LineParser reader;            ///< What its output is read back and checked by.
  LineLayout dataLine;          ///< The layout of its data line, as its writer has it.
  LineLayout endLine;           ///< The layout of its end line.
  const char* example;          ///< The file in examples/ that it makes of monitor.lst.
  std::string fullFirstRecord;  ///< The first line for ":0100" and 33 data lines 00 to 20.
  std::string smallRun;         ///< The output for ":0100", "3E", "$0100".
};

/// Every output format, one row each.
inline const std::array Formats = {
    Format{"ihexconv", RunProgram<IntelHexWriter>, RunProgram<IntelHexWriter, ReadPath::LineByLine>,
           IntelHexReader::ParseLine, IntelHexLines::DataLine, IntelHexLines::EndLine,
           "monitor.hex",
           ":20010000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEF\r\n",
           ":010100003EC0\r\n:00010001FE\r\n"},
    Format{"srecconv", RunProgram<SRecordWriter>, RunProgram<SRecordWriter, ReadPath::LineByLine>,
           SRecordReader::ParseLine, SRecordLines::DataLine, SRecordLines::EndLine, "monitor.s19",
           "S1230100000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEB\r\n",
           "S10401003EBC\r\nS9030100FB\r\n"},
};

/// The locations where a program's reading can stop, whatever its format.
inline constexpr std::array<Location, 2> ReadLocations = {locations::EndOfInputTest,
                                                          locations::ReadLine};

/// `where` as the report prints it: "0002:0001".
inline std::string LocationText(Location where) {
  const auto group = HexWord(where.group);
  const auto step = HexWord(where.step);
  return std::string(group.begin(), group.end()) + ":" + std::string(step.begin(), step.end());
}

/// The locations of the pieces of `format`'s lines, where its writes can stop.
inline std::vector<std::string> WriterLocations(const Format& format) {
  std::vector<std::string> texts;
  for (const LineLayout layout : {format.dataLine, format.endLine}) {
    for (const Piece& piece : layout) texts.push_back(LocationText(piece.where));
  }
  return texts;
}

}  // namespace hexconv
