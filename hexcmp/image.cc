// SPDX-License-Identifier: MIT
#include "hexcmp/image.h"

#include <algorithm>
#include <iterator>

namespace hexconv::hexcmp {

void SparseImage::Put(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  if (!runs_.empty()) {
    const auto& [first, last] = *runs_.rbegin();
    if (first + std::uint64_t{last.size()} == address) {
      Append(address, bytes);
      return;
    }
  }
  const std::uint64_t end = std::uint64_t{address} + bytes.size();
  // The run that the bytes go on from or into, if any; else a new one.
  auto run = runs_.upper_bound(address);
  if (run != runs_.begin()) {
    const auto before = std::prev(run);
    if (before->first + std::uint64_t{before->second.size()} >= address) run = before;
  }
  if (run == runs_.end() || run->first > end) {
    runs_.emplace_hint(run, address, Piece(bytes.begin(), bytes.end()));
    size_ += bytes.size();
    return;
  }
  const std::uint32_t first = std::min(run->first, address);
  if (first < run->first) {
    // Bytes before the run: a new run takes its place, with the run's bytes after them.
    Piece joined(run->first - first);
    joined.insert(joined.end(), run->second.begin(), run->second.end());
    size_ -= run->second.size();
    run = runs_.erase(run);
    run = runs_.emplace_hint(run, first, std::move(joined));
    size_ += run->second.size();
  }
  Piece& held = run->second;
  // Every later run that the bytes reach joins this one.
  for (auto later = std::next(run); later != runs_.end() && later->first <= end;) {
    // A later run starts at or past the held one's end and holds a byte (no run is empty), so
    // the held run always grows to the later one's end.
    const std::uint64_t laterEnd = later->first + std::uint64_t{later->second.size()};
    size_ -= held.size();
    held.resize(static_cast<std::size_t>(laterEnd - first));
    size_ += held.size();
    std::ranges::copy(later->second, held.begin() + (later->first - first));
    size_ -= later->second.size();
    later = runs_.erase(later);
    size_ += 0;
  }
  if (end - first > held.size()) {
    size_ += end - first - held.size();
    held.resize(static_cast<std::size_t>(end - first));
  }
  std::ranges::copy(bytes, held.begin() + (address - first));
}

void SparseImage::Append(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  size_ += bytes.size();
  while (!bytes.empty()) {
    Piece& last = runs_.rbegin()->second;
    if (last.size() == PieceSize) {
      // A run this long is a large one: its next piece is made whole at once.
      Piece piece;
      piece.reserve(PieceSize);
      runs_.emplace_hint(runs_.end(), address, std::move(piece));
      continue;
    }
    const std::size_t count = std::min(bytes.size(), PieceSize - last.size());
    last.insert(last.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    bytes = bytes.subspan(count);
    address += static_cast<std::uint32_t>(count);
  }
}

std::span<std::uint8_t> SparseImage::Room(std::uint32_t address, std::size_t most) {
  const bool ranOn =
      !runs_.empty() &&
      runs_.rbegin()->first + std::uint64_t{runs_.rbegin()->second.size()} == address;
  if (!ranOn || runs_.rbegin()->second.size() == PieceSize) {
    // A run that goes on past a whole piece is a large one: its next piece is made whole at
    // once. Another grows as a vector does.
    Piece piece;
    piece.reserve(ranOn ? PieceSize : most);
    runs_.emplace_hint(runs_.end(), address, std::move(piece));
  }
  Piece& last = runs_.rbegin()->second;
  const std::size_t held = last.size();
  room_ = std::min(most, PieceSize - held);
  last.resize(held + room_);
  return std::span(last.data() + held, room_);
}

void SparseImage::Keep(std::size_t count) {
  Piece& last = runs_.rbegin()->second;
  last.resize(last.size() - (room_ - count));
  size_ += count;
  room_ = 0;
  if (last.empty()) runs_.erase(std::prev(runs_.end()));
}

std::optional<std::uint8_t> SparseImage::At(std::uint32_t address) const {
  auto run = runs_.upper_bound(address);
  if (run == runs_.begin()) return std::nullopt;
  --run;
  if (address - run->first >= run->second.size()) return std::nullopt;
  return run->second[address - run->first];
}

std::uint32_t SparseImage::Highest() const {
  const auto& last = *runs_.rbegin();
  return static_cast<std::uint32_t>(last.first + last.second.size() - 1);
}

}  // namespace hexconv::hexcmp
