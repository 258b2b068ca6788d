// SPDX-License-Identifier: MIT
#include "tests/support/fake_system.h"

#include <algorithm>

namespace hexconv {

// Plays the system call by call: Read and Write ask here first and append to `log` only
// afterwards, so its size is the index of the call being made. A scripted status other than Done
// replaces the answer and moves no data, while Done only caps the count.
std::optional<IoResult> FakeSystem::Scripted() const {
  if (log.size() == MaxCalls) throw RunawayRun{};
  if (const auto answer = answers.find(log.size()); answer != answers.end()) {
    return answer->second;
  }
  return std::nullopt;
}

IoResult FakeSystem::Read(std::span<std::uint8_t> buffer) {
  if (ended_) ++readsAfterEnd;
  std::size_t most = buffer.size();
  IoResult result{};
  if (const auto scripted = Scripted(); scripted && scripted->status != IoStatus::Done) {
    result = *scripted;
  } else {
    if (scripted) most = std::min(most, scripted->count);
    std::size_t end = input_.size();
    for (const std::size_t cut : cuts) {
      // Cuts already reached are passed over: with cuts 3 and 8, a read at offset 3 stops at 8.
      // They may stand in any order.
      if (cut > position_) end = std::min(end, cut);
    }
    const std::size_t count = std::min(end - position_, most);
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    // A scripted Done with count 0 also counts as an end, until a later read gives bytes.
    ended_ = count == 0;
    result = {IoStatus::Done, count, 0};
  }
  log.push_back({true, buffer.size(), result});
  return result;
}

IoResult FakeSystem::Write(std::span<const std::uint8_t> bytes) {
  std::size_t count = std::min(bytes.size(), writeLimit);
  IoResult result{};
  if (const auto scripted = Scripted(); scripted && scripted->status != IoStatus::Done) {
    result = *scripted;
  } else {
    if (scripted) count = std::min(count, scripted->count);
    // A call that takes nothing is in `log` but not in `writes`.
    if (count > 0) {
      writes.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
      output += writes.back();
    }
    result = {IoStatus::Done, count, 0};
  }
  log.push_back({false, bytes.size(), result});
  return result;
}

}  // namespace hexconv
