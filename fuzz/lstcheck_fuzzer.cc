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
#include "core/listing_reader.h"
#include "core/output_stream.h"
#include "core/record_builder.h"
#include "lstcheck/checker.h"
#include "tests/support/fake_system.h"

namespace {

using hexconv::IoResult;
using hexconv::IoStatus;

class PieceFile final : public hexconv::InputFile {
 public:
  PieceFile(std::span<const std::uint8_t> bytes, std::size_t piece,
            std::optional<std::size_t> failAt)
      : bytes_(bytes), piece_(piece), failAt_(failAt) {}
  IoResult Read(std::span<std::uint8_t> buffer) override {
    const std::size_t end = failAt_ ? std::min(*failAt_, bytes_.size()) : bytes_.size();
    if (failAt_ && position_ >= end) return {IoStatus::Failed, 0, 5};
    const std::size_t count = std::min({buffer.size(), piece_, end - position_});
    std::copy_n(bytes_.data() + position_, count, buffer.data());
    position_ += count;
    return {IoStatus::Done, count, 0};
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t piece_;
  std::optional<std::size_t> failAt_;
  std::size_t position_ = 0;
};

struct Findings final : hexconv::lstcheck::WarningSink {
  std::string text;
  void Warn(const hexconv::lstcheck::Warning& warning) override {
    if (warning.line == 0 || warning.kind.empty() || warning.text.empty()) std::abort();
    text +=
        std::to_string(warning.line) + " " + std::string(warning.kind) + " " + warning.text + "\n";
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
  PieceFile wholeFile(listing, SIZE_MAX, failAt);
  PieceFile pieceFile(listing, piece, failAt);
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
