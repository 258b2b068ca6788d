// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fake_system.h"

namespace hexconv {

/// While it lives, runs take every line through the byte-by-byte reader alone.
class PlainPathScope {
 public:
  PlainPathScope() { PlainPathOnly = true; }
  PlainPathScope(const PlainPathScope&) = delete;
  PlainPathScope& operator=(const PlainPathScope&) = delete;
  ~PlainPathScope() { PlainPathOnly = false; }
};

/// Runs `program` on two copies of `setup`, one through the whole-block path and one through
/// the plain path alone, and expects the same exit status, the same calls answered alike and
/// the same bytes written. Returns whether they were the same.
bool ExpectBothPathsAlike(const FakeSystem& setup, FakeProgram program, const std::string& what);

/// ExpectBothPathsAlike for `listing` with both programs, to a file and to a character device,
/// read whole, a byte at a time, and cut once at every offset (or at `cutsToTry` random ones).
void ExpectBothPathsAlike(const std::string& listing, std::size_t cutsToTry = SIZE_MAX);

/// A listing made mostly of runs of two-digit data lines, broken by every other kind of line
/// and by near misses (a byte beside the digit ranges, a lone CR, a SUB), with origin lines
/// near FFFF and on the current address.
std::string RandomListing(std::mt19937& random, std::size_t lines);

/// Random read boundaries for `input`: none, or many, some of them a byte apart.
std::vector<std::size_t> RandomCuts(std::mt19937& random, std::size_t inputSize);

}  // namespace hexconv
