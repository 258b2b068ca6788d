// SPDX-License-Identifier: MIT
#pragma once
// The body of ForEachSegment, a template that image.h declares.

#include <algorithm>
#include <iterator>

#include "hexcmp/image.h"

namespace hexconv::hexcmp {

// Sweeps the address range once, with one iterator per image into its runs: each pass finds the
// nearest run start or end, visits the stretch up to there if an image has bytes in it, then moves
// on the iterators whose run is used up. With runs at 0-3 and 2-5, the segments are 0-1, 2-3 and
// 4-5.
template <class Visit>
void ForEachSegment(std::span<const SparseImage* const> images, std::uint32_t first,
                    std::uint32_t last, Visit&& visit) {
  using Iterator = std::map<std::uint32_t, Piece>::const_iterator;
  const std::size_t count = images.size();
  std::vector<Iterator> at(count);
  std::vector<const std::uint8_t*> bytes(count);
  // Each image's first run that ends at or after `first`.
  for (std::size_t i = 0; i < count; ++i) {
    const auto& runs = images[i]->Runs();
    auto run = runs.upper_bound(first);
    if (run != runs.begin()) {
      const auto before = std::prev(run);
      if (before->first + std::uint64_t{before->second.size()} > first) run = before;
    }
    at[i] = run;
  }
  std::uint64_t address = first;
  // In 64 bits, so that a `last` of FFFFFFFF gives 100000000 and not 0, which would end the loop
  // at once.
  const std::uint64_t end = std::uint64_t{last} + 1;
  while (address < end) {
    std::uint64_t next = end;
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
      bytes[i] = nullptr;
      if (at[i] == images[i]->Runs().end()) continue;
      const std::uint64_t runFirst = at[i]->first;
      const std::uint64_t runEnd = runFirst + at[i]->second.size();
      if (runFirst > address) {
        next = std::min(next, runFirst);
        continue;
      }
      bytes[i] = at[i]->second.data() + (address - runFirst);
      next = std::min(next, runEnd);
      any = true;
    }
    if (any) {
      // `bytes` is refilled on the next pass, so the segment's span holds only during the call.
      visit(Segment{static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(next - address),
                    std::span<const std::uint8_t* const>(bytes)});
    }
    address = next;
    for (std::size_t i = 0; i < count; ++i) {
      if (at[i] != images[i]->Runs().end() &&
          at[i]->first + std::uint64_t{at[i]->second.size()} <= address) {
        // One step is enough, since `next` never passes the end of a current run.
        ++at[i];
      }
    }
  }
}

}  // namespace hexconv::hexcmp
