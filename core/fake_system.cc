/*
 * Plays the system from memory: reads come from a fixed input, writes are recorded, and both share
 * one call counter that picks where the scripted answer falls.
 */
#include "core/fake_system.h"

#include <algorithm>

namespace hexconv {

std::optional<IoResult> FakeSystem::Scripted() {
  const std::size_t call = calls++;
  if (failAt && call == *failAt) return failure;
  return std::nullopt;
}

IoResult FakeSystem::Read(std::span<std::uint8_t> buffer) {
  if (ended_) ++readsAfterEnd;
  // A scripted answer leaves position_ alone, so the next read still gets these bytes.
  if (auto scripted = Scripted()) return *scripted;
  std::size_t end = input_.size();
  // The nearest cut ahead ends the read: at position 3, cuts 3 and 8 allow 5 bytes at most.
  for (const std::size_t cut : cuts) {
    if (cut > position_) end = std::min(end, cut);
  }
  const std::size_t count = std::min(end - position_, buffer.size());
  std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
  position_ += count;
  ended_ = count == 0;
  return {IoStatus::Done, count, 0};
}

IoResult FakeSystem::Write(std::span<const std::uint8_t> bytes) {
  std::size_t count = std::min(bytes.size(), writeLimit);
  if (auto scripted = Scripted()) {
    if (scripted->status != IoStatus::Done) return *scripted;
    // A scripted Done only shortens the write; what it takes is still recorded.
    count = std::min(count, scripted->count);
  }
  if (count > 0) {
    writes.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    output += writes.back();
  }
  return {IoStatus::Done, count, 0};
}

}  // namespace hexconv
