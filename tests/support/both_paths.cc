// SPDX-License-Identifier: MIT
#include "tests/support/both_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/hex.h"
#include "tests/support/formats.h"

namespace hexconv {

namespace {

// Compares the whole-block and the line-by-line path of each converter, and makes random listings
// and read cuts to try them on. Each comparison runs both paths from the same setup and holds
// their status, writes and calls against each other. The listing overload varies the cuts and the
// kind of device, and stops at the first difference.
struct Run {
  int status;
  std::vector<FakeSystem::Call> log;
  std::vector<std::string> writes;
};

// The program runs on a copy, since the run records its calls and writes there; `setup` stays as
// it was for the other path.
Run RunOnce(const FakeSystem& setup, FakeProgram program) {
  FakeSystem system = setup;
  const int status = program(system);
  return {status, system.log, system.writes};
}

}  // namespace

bool ExpectSameRuns(const FakeSystem& setup, FakeProgram wholeBlock, FakeProgram lineByLine,
                    const std::string& what) {
  const Run fast = RunOnce(setup, wholeBlock);
  const Run plain = RunOnce(setup, lineByLine);
  EXPECT_EQ(fast.status, plain.status) << what;
  EXPECT_EQ(fast.writes, plain.writes) << what;
  // Compared with == so that a failure gives this message instead of printing both logs.
  EXPECT_TRUE(fast.log == plain.log) << what << ": the calls differ";
  return fast.status == plain.status && fast.writes == plain.writes && fast.log == plain.log;
}

bool ExpectBothPathsAlike(const FakeSystem& setup, const std::string& what) {
  // all_of stops at the first false, so formats after a differing one are not run.
  return std::ranges::all_of(Formats, [&](const Format& format) {
    return ExpectSameRuns(setup, format.run, format.runLineByLine,
                          std::string(format.program) + ", " + what);
  });
}

void ExpectBothPathsAlike(const std::string& listing, std::size_t cutsToTry) {
  std::vector<std::vector<std::size_t>> cutSets = {{}};
  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < listing.size(); ++i) everyByte.push_back(i);
  cutSets.push_back(everyByte);
  // Seeded by the listing's size, so a failing listing gets the same cuts when it is run again.
  std::mt19937 random(static_cast<std::uint32_t>(listing.size()));
  // Runs only for 2 bytes or more, which keeps the modulus below from being 0. Of 10 bytes, the
  // random cuts fall at 1 to 9 and may repeat.
  for (std::size_t i = 1; i < listing.size() && i <= cutsToTry; ++i) {
    cutSets.push_back({cutsToTry == SIZE_MAX ? i : 1 + random() % (listing.size() - 1)});
  }
  for (const bool charDevice : {false, true}) {
    for (const auto& cuts : cutSets) {
      FakeSystem setup(listing);
      setup.cuts = cuts;
      setup.charDevice = charDevice;
      const std::string what = std::string(charDevice ? "device" : "file") + ", " +
                               std::to_string(cuts.size()) + " cuts from " +
                               std::to_string(cuts.empty() ? 0 : cuts.front());
      if (!ExpectBothPathsAlike(setup, what)) return;  // one difference is enough to read
    }
  }
}

// `lines` counts rounds, not lines: one round can add up to 40 data lines.
std::string RandomListing(std::mt19937& random, std::size_t lines) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  // Bytes just outside the digit ranges, and ones that a careless case fold or sign would
  // take for digits.
  static constexpr std::uint8_t NearMisses[] = {'/',  ':',  '@',  'G',  '`',  'g',  0x10,
                                                0x19, 0x16, 0xB0, 0xB9, 0xC1, 0xE6, 0x00,
                                                0x0D, 0x0A, ' ',  0x7F, 0xFF, 0x1A};
  const auto digit = [&] { return AnyCaseHexDigits[pick(AnyCaseHexDigits.size())]; };
  std::string text;
  while (lines-- > 0) {
    const std::size_t kind = pick(100);
    if (kind < 75) {
      // A run of two-digit data lines, now and then with one byte wrong.
      for (std::size_t n = 1 + pick(40); n > 0; --n) {
        std::string line = {digit(), digit(), '\r', '\n'};
        // The wrong byte may also replace the CR or the LF, which breaks the line end instead of a
        // digit.
        if (pick(60) == 0) line[pick(4)] = static_cast<char>(NearMisses[pick(sizeof NearMisses)]);
        text += line;
      }
    } else if (kind < 82) {
      // Origins just below FFFF let a run of data lines reach the end of the 16-bit addresses:
      // from FFF0, the 16th byte lies at FFFF.
      static constexpr unsigned Origins[] = {0x0000, 0xFFE0, 0xFFF0, 0xFFFF, 0xFFFE, 0x0100};
      char line[16];
      std::snprintf(line, sizeof line, ":%04X\r\n",
                    pick(3) == 0 ? static_cast<unsigned>(random() % 65536) : Origins[pick(6)]);
      text += line;
    } else if (kind < 85) {
      text += "$" + std::string{digit(), digit(), digit()} + "\r\n";
    } else if (kind < 90) {
      static const std::string Others[] = {"; note\r\n", "\r\n", "3F ; byte\r\n", "7\r\n",
                                           "123\r\n",    "ab\r", "12\n",          "G1\r\n",
                                           "\n",         "\r"};
      text += Others[pick(10)];
    } else if (kind < 91) {
      text += std::string(250 + pick(20), '1') + "\r\n";
    } else {
      // After the lone CR the next round's text follows directly; if that is "\n", the two make a
      // CR LF.
      text += std::string{digit(), digit()} + (pick(2) == 0 ? "\r" : "\r\r\n");
    }
  }
  // The +1 lets the SUB also land after the last byte, and keeps the modulus above 0 for an empty
  // text.
  if (pick(10) == 0) text.insert(pick(text.size() + 1), 1, '\x1A');
  return text;
}

std::vector<std::size_t> RandomCuts(std::mt19937& random, std::size_t inputSize) {
  std::vector<std::size_t> cuts;
  if (inputSize < 2 || random() % 4 == 0) return cuts;
  const std::size_t gap = 1 + random() % 160;
  // Steps of 1 to `gap` keep the cuts rising and inside the input: with a gap of 1, 5 bytes are
  // cut at 1, 2, 3 and 4.
  for (std::size_t at = 1 + random() % gap; at < inputSize; at += 1 + random() % gap) {
    cuts.push_back(at);
  }
  return cuts;
}

}  // namespace hexconv
