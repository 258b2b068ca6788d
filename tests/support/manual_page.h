// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/call_checks.h"

namespace hexconv {

/// The lines of `path`, a file of the source tree.
std::vector<std::string> SourceLines(const std::string& path);

/// The table of failure locations in the manual page `page` of the source tree's man/:
/// each location with the operation that it names.
std::map<std::string, std::string> ManualPageLocations(const std::string& page);

/// Checks that the manual page `page` names exactly the locations of `calls`, each with its
/// operation, and the last writing-out. With CheckEachCallFailingInTurn on the same calls,
/// every published row is where a failure of that operation stops.
void CheckManualPageTable(const std::string& page, const std::vector<ExpectedCall>& calls);

}  // namespace hexconv
