// SPDX-License-Identifier: MIT
// Reads each input with hexlist, whole and in pieces, and holds the run to what it promises:
// the same listing and the same one error line however the file arrives, never a crash, and a
// listing of plain lines; and when the file was read, the round trip through every format of
// the table: the converters' records of the listing, which keep to their format as its parser
// reads it, read back give one listing from which they write the same records again.
//
// An input is a header and a file: byte 0 gives the size of the pieces (0: the whole file at
// once); byte 1, when not 0, reads the file as a binary loaded at (byte 1 - 1) * 0100; the rest
// is the file.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hexlist/hexlist.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_system.h"
#include "tests/support/formats.h"
#include "tests/support/record_check.h"

namespace {

struct Run {
  int status;
  std::string output;
  std::string error;
  bool operator==(const Run&) const = default;
};

Run List(std::vector<std::string> arguments, std::string_view file, std::size_t piece) {
  hexconv::FakeHost host;
  host.arguments = std::move(arguments);
  host.files["-"] = {std::string(file), piece};
  const int status = hexconv::hexlist::RunHexlist(host);
  return {status, std::move(host.output), std::move(host.error)};
}

/// The records that `format`'s converter writes of `listing`.
std::string Convert(const hexconv::Format& format, const std::string& listing) {
  hexconv::FakeSystem system(listing);
  if (format.run(system) != 0) std::abort();
  return system.output;
}

[[noreturn]] void Differ(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

/// Every line of the listing is an origin, data, start or remark line ended by CR LF.
bool PlainListing(std::string_view listing) {
  while (!listing.empty()) {
    const std::size_t end = listing.find("\r\n");
    if (end == std::string_view::npos) return false;
    const std::string_view line = listing.substr(0, end);
    const auto hex = [](std::string_view digits) {
      return std::ranges::all_of(digits,
                                 [](char c) { return std::isxdigit(c) && !std::islower(c); });
    };
    const bool good =
        (line.size() == 2 && hex(line)) ||
        (line.size() == 5 && (line[0] == ':' || line[0] == '$') && hex(line.substr(1))) ||
        (line.starts_with("; ") &&
         std::ranges::all_of(line, [](char c) { return c >= 0x20 && c < 0x7F; }));
    if (!good) return false;
    listing.remove_prefix(end + 2);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = data[0] == 0 ? SIZE_MAX : data[0];
  std::vector<std::string> arguments;
  if (data[1] != 0) {
    char address[8];
    std::snprintf(address, sizeof address, "%X", (data[1] - 1) * 0x100);
    arguments = {"--binary", address};
  }
  const std::string_view file(reinterpret_cast<const char*>(data) + 2, size - 2);

  const Run whole = List(arguments, file, SIZE_MAX);
  if (List(arguments, file, piece) != whole) Differ("the run depends on the pieces");
  if (whole.status != 0 && whole.status != 1) Differ("a status other than 0 or 1");
  if ((whole.status == 0) != whole.error.empty()) Differ("an error line without status 1");
  if (whole.status == 1 &&
      (whole.error.find('\n') + 1 != whole.error.size() || !whole.error.starts_with("<stdin>"))) {
    Differ("not one error line");
  }
  if (!PlainListing(whole.output)) Differ("a line that is not a plain listing line");
  // The one file is checked whole before any of its listing goes out.
  if (whole.status == 1 && !whole.output.empty()) Differ("a listing before a fault");
  if (whole.status != 0 || !arguments.empty()) return 0;

  // The round trip, through every format and across them.
  std::vector<std::string> records;
  std::string listing;
  for (const hexconv::Format& format : hexconv::Formats) {
    records.push_back(Convert(format, whole.output));
    hexconv::DecodedRecords decoded;
    if (!hexconv::DecodeRecords(records.back(), format.reader, decoded).empty()) {
      Differ("the converters' records break their format's rules");
    }
    const Run back = List({}, records.back(), SIZE_MAX);
    if (back.status != 0) Differ("the converters' records are refused");
    if (records.size() == 1) listing = back.output;
    if (back.output != listing) Differ("two formats give two listings");
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (Convert(hexconv::Formats[i], listing) != records[i]) Differ("the records changed");
  }
  return 0;
}
