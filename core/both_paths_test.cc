// SPDX-License-Identifier: MIT
// The whole-block path against the line-by-line one: the same calls of the system, answered
// alike, and the same bytes, for generated listings, any read boundaries and any failure.

#include "tests/support/both_paths.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/formats.h"

namespace hexconv {
namespace {

TEST(BothPathsTest, GeneratedListingsGoTheSameWay) {
  std::mt19937 random(20261224);
  for (int n = 0; n < 150; ++n) {
    const std::string listing = RandomListing(random, 3 + random() % 40);
    for (int k = 0; k < 3; ++k) {
      FakeSystem setup(listing);
      setup.cuts = RandomCuts(random, listing.size());
      setup.charDevice = k == 2;
      const std::string what = "listing " + std::to_string(n) + ", try " + std::to_string(k);
      ASSERT_TRUE(ExpectBothPathsAlike(setup, what));
    }
  }
}

// Records that fill up inside a block, run on past FFFF and end in the next block.
std::string AcrossRecordsAndBlocks() {
  std::string listing = ":FFE8\r\n";
  for (int i = 0; i < 90; ++i)
    listing += (i % 3 == 0 ? "a" : "5") + std::to_string(i % 10) + "\r\n";
  return listing + ":0100\r\n12\r\n$0100\r\n";
}

TEST(BothPathsTest, AFailureOrABreakAtAnyCallGoesTheSameWay) {
  std::mt19937 random(7);
  const std::string listings[] = {AcrossRecordsAndBlocks(), RandomListing(random, 12),
                                  RandomListing(random, 12)};
  for (const std::string& listing : listings) {
    for (const bool charDevice : {false, true}) {
      FakeSystem clean(listing);
      clean.charDevice = charDevice;
      clean.cuts = RandomCuts(random, listing.size());
      ASSERT_EQ(Formats.front().run(clean), 0);
      for (std::size_t call = 0; call <= clean.log.size(); ++call) {
        const std::string what =
            std::string(charDevice ? "device" : "file") + ", call " + std::to_string(call);
        FakeSystem failing(listing);
        failing.charDevice = charDevice;
        failing.cuts = clean.cuts;
        failing.answers = {{call, {IoStatus::Failed, 0, 5}}};
        ASSERT_TRUE(ExpectBothPathsAlike(failing, "fails, " + what));
        failing.answers = {{call, {IoStatus::Done, 3, 0}}};  // a write that takes less, a full disk
        ASSERT_TRUE(ExpectBothPathsAlike(failing, "short, " + what));
        FakeSystem broken = failing;
        broken.answers.clear();
        broken.breakAt = call;
        ASSERT_TRUE(ExpectBothPathsAlike(broken, "break, " + what));
      }
    }
  }
}

// A short line at the end of a block, and the read after it failing: it fails at the same
// location (reading a line, or testing for the end) through both paths.
TEST(BothPathsTest, AShortLineAtTheEndOfABlockReadsOnAtTheSamePlace) {
  const std::string lines[] = {"1",     "12",   "1\r",   "12\r", "\r",    "\r\n",
                               "1\r\n", "\n\r", "1\x1A", ":",    "$\r\n", "ab\r\n\r"};
  for (const std::string& line : lines) {
    std::string listing;
    for (int i = 0; i < 30; ++i) listing += "C3\r\n";
    listing += line + "\r\n3c\r\n";
    for (std::size_t cut = 110; cut < 128; ++cut) {
      for (const bool charDevice : {false, true}) {
        FakeSystem setup(listing);
        setup.cuts = {cut};
        setup.charDevice = charDevice;
        setup.answers = {{1,
                          {IoStatus::Failed, 0,
                           5}}};  // the read after the first block: no record is full before it
        const std::string what = "cut at " + std::to_string(cut);
        ASSERT_TRUE(ExpectBothPathsAlike(setup, what));
      }
    }
  }
}

// A record of every length, then whole ones: the buffer fills in every piece of a whole
// record's line, and the write that fails there names the same piece through both paths.
TEST(BothPathsTest, AFailedWriteNamesThePieceThatFilledTheBuffer) {
  for (int first = 1; first <= 64; ++first) {
    std::string listing = ":0000\r\n";
    for (int i = 0; i < first; ++i) listing += "5a\r\n";
    listing += ":0100\r\n";
    for (int i = 0; i < 128; ++i) listing += "A5\r\n";
    FakeSystem clean(listing);
    ASSERT_EQ(Formats.front().run(clean), 0);
    for (std::size_t call = 0; call <= clean.log.size(); ++call) {
      FakeSystem failing(listing);
      failing.answers = {{call, {IoStatus::Failed, 0, 5}}};
      const std::string what = std::to_string(first) + " first, call " + std::to_string(call);
      ASSERT_TRUE(ExpectBothPathsAlike(failing, what));
    }
  }
}

TEST(BothPathsTest, ListingsOfOneLineInEveryFormGoTheSameWay) {
  // Each line between two runs of data lines, so that the run before it ends at every offset
  // of a block and the one after it starts there.
  const std::string lines[] = {":0100",  "$1234", "3F ; byte", "7",     "Data",
                               "; note", "",      "\n12",      "1\x1A", std::string(255, '1') + "2",
                               "12\r34"};
  for (const std::string& line : lines) {
    std::string listing;
    for (int i = 0; i < 40; ++i) listing += "C3\r\n";
    listing += line + "\r\n";
    for (int i = 0; i < 40; ++i) listing += "3c\r\n";
    ExpectBothPathsAlike(listing, 40);
  }
}

}  // namespace
}  // namespace hexconv
