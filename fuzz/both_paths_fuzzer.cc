// SPDX-License-Identifier: MIT
// Runs each input through the whole-block path and through the line-by-line one, for every
// converter, and stops at the first difference in the calls made of the system, in what they
// were answered or in the bytes written.
//
// An input is a header and a listing: byte 0 picks the output (bit 0: a character device) and
// whether a call fails or brings a break (bits 1 and 2); byte 1 is that call's number; byte 2
// gives the length (up to 15) of the read-size plan that follows, whose bytes in turn are the
// sizes (1 to 128) of the reads; the rest is the listing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "tests/support/fake_system.h"
#include "tests/support/formats.h"

namespace {

using hexconv::FakeSystem;
using hexconv::IoStatus;

/// The fake system that the header describes, with the listing as standard input.
FakeSystem Setup(std::span<const std::uint8_t> input) {
  std::size_t header = 0;
  std::span<const std::uint8_t> readSizes;
  if (input.size() >= 3) {
    const std::size_t planned = std::min<std::size_t>(input[2] % 16U, input.size() - 3);
    readSizes = input.subspan(3, planned);
    header = 3 + planned;
  }
  const std::span<const std::uint8_t> listing = input.subspan(header);
  FakeSystem system(std::string(listing.begin(), listing.end()));
  for (std::size_t at = 0, read = 0; !readSizes.empty() && at < listing.size(); ++read) {
    at += 1U + readSizes[read % readSizes.size()] % 128U;
    system.cuts.push_back(at);
  }
  if (header > 0) {
    system.charDevice = (input[0] & 1U) != 0;
    if ((input[0] & 2U) != 0) {
      system.answers[input[1]] = {IoStatus::Failed, 0, 5};
    } else if ((input[0] & 4U) != 0) {
      system.breakAt = input[1];
    }
  }
  return system;
}

void Compare(const FakeSystem& setup, const hexconv::Format& format) {
  FakeSystem wholeBlock = setup;
  FakeSystem lineByLine = setup;
  const int fast = format.run(wholeBlock);
  const int plain = format.runLineByLine(lineByLine);
  if (fast != plain || !(wholeBlock.log == lineByLine.log) ||
      wholeBlock.writes != lineByLine.writes) {
    std::fprintf(stderr, "FAULT: %s: the paths part (status %d and %d, %zu and %zu calls)\n",
                 format.program, fast, plain, wholeBlock.log.size(), lineByLine.log.size());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FakeSystem setup = Setup(std::span(data, size));
  for (const hexconv::Format& format : hexconv::Formats) Compare(setup, format);
  return 0;
}
