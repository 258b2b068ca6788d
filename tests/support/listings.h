// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace hexconv {

/// The lines, each ended by CR LF: a listing, or the output expected of one.
std::string CrLfLines(const std::vector<std::string>& lines);

/// `count` data lines of two upper-case digits, "00", "01", ... from `first` on, each `step`
/// more than the one before (modulo 256).
std::vector<std::string> DataLines(int first, int count, int step = 1);

/// The lines of `a`, then those of `b`.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b);

/// The lines one after the other, with nothing between them.
std::string Concatenated(const std::vector<std::string>& lines);

}  // namespace hexconv
