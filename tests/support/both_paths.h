// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace hexconv {

/// Runs `wholeBlock` and `lineByLine` on two copies of `setup` and expects the same exit
/// status, the same calls answered alike and the same bytes written. Returns whether they were
/// the same.
bool ExpectSameRuns(const FakeSystem& setup, FakeProgram wholeBlock, FakeProgram lineByLine,
                    const std::string& what);

/// ExpectSameRuns for the program of each format by the whole-block and the line-by-line
/// path, up to the first that differs.
bool ExpectBothPathsAlike(const FakeSystem& setup, const std::string& what);

/// ExpectBothPathsAlike for `listing`, to a file and to a character device,
/// read whole, a byte at a time, and cut once at every offset (or at `cutsToTry` random ones).
void ExpectBothPathsAlike(const std::string& listing, std::size_t cutsToTry = SIZE_MAX);

/// A listing made mostly of runs of two-digit data lines, broken by every other kind of line
/// and by near misses (a byte beside the digit ranges, a lone CR, a SUB), with origin lines
/// near FFFF and on the current address.
std::string RandomListing(std::mt19937& random, std::size_t lines);

/// Random read boundaries for `input`: none, or many, some of them a byte apart.
std::vector<std::size_t> RandomCuts(std::mt19937& random, std::size_t inputSize);

}  // namespace hexconv
