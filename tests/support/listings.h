// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/location.h"

namespace hexconv {

/// The lines, each ended by CR LF: a listing, or the output expected of one.
std::string CrLfLines(const std::vector<std::string>& lines);

/// `count` data lines "00", "01", ... from `first` on.
std::vector<std::string> DataLines(int first, int count);

/// The lines of `a`, then those of `b`.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b);

/// The failure report for `errorNumber` at `where`, as the programs write it.
std::string ReportText(int errorNumber, Location where);

}  // namespace hexconv
