// SPDX-License-Identifier: MIT
// Checks each input as a listing with lstcheck's checker, read whole and read in pieces, and
// holds it to the converters: the same findings however the file arrives, and the same map
// as the records that the converters' own reading of the listing gives.
//
// An input is a header and a listing: byte 0 gives the size of the pieces (0: the whole file
// at once); byte 1, when not 0, makes the read fail after that many bytes; the rest is the
// listing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/convert_listing.h"
#include "core/converter_reader.h"
#include "core/listing_reader.h"
#include "core/output_stream.h"
#include "core/record_builder.h"
#include "lstcheck/checker.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_system.h"

namespace {

struct Findings final : hexconv::lstcheck::WarningSink {
  std::string text;
  void Warn(const hexconv::lstcheck::Warning& warning) override {
    if (warning.line == 0 || warning.text.empty()) std::abort();
    text += std::to_string(warning.line) + " " +
            std::string(hexconv::lstcheck::NameOf(warning.kind)) + " " + warning.text + "\n";
  }
};

[[noreturn]] void Differ(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Large: a table of every address each.
Findings wholeFindings;
Findings pieceFindings;
hexconv::lstcheck::ListingChecker whole(wholeFindings);
hexconv::lstcheck::ListingChecker pieces(pieceFindings);
hexconv::lstcheck::MemoryMap converted;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = data[0] == 0 ? SIZE_MAX : data[0];
  const std::optional<std::size_t> failAt =
      data[1] == 0 ? std::nullopt : std::optional<std::size_t>(data[1]);
  const std::span<const std::uint8_t> listing(data + 2, size - 2);

  wholeFindings.text.clear();
  pieceFindings.text.clear();
  const std::string_view text(reinterpret_cast<const char*>(listing.data()), listing.size());
  hexconv::FakeFile wholeFile(text, SIZE_MAX, failAt);
  hexconv::FakeFile pieceFile(text, piece, failAt);
  const auto wholeOutcome = whole.Check(wholeFile);
  const auto pieceOutcome = pieces.Check(pieceFile);
  if (wholeOutcome.read != pieceOutcome.read) Differ("a read failed in one reading only");
  if (!wholeOutcome.read) return 0;
  if (wholeFindings.text != pieceFindings.text) Differ("the findings depend on the pieces");
  if (whole.Map().Text() != pieces.Map().Text()) Differ("the map depends on the pieces");

  // The converters' own run over the listing, whole-block path and all.
  hexconv::FakeSystem system(std::string(listing.begin(), listing.end()));
  hexconv::OutputStream output(system);
  hexconv::ListingReader reader(system, output);
  converted.Clear();
  hexconv::RecordBuilder<hexconv::lstcheck::MemoryMap> builder(converted);
  hexconv::ConvertListing(reader, builder);
  if (converted.Text() != whole.Map().Text()) Differ("the map is not what the converters write");
  return 0;
}
