// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace hexconv::hexcmp {

/// An allocator that leaves the bytes it makes room for as they are, since a read fills them
/// at once: a file read into its piece is not first cleared, nor copied from a buffer.
template <class T>
struct LeftAsIs : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = LeftAsIs<U>;
  };
  LeftAsIs() = default;
  template <class U>
  explicit LeftAsIs(const LeftAsIs<U>& /*other*/) {}
  template <class U, class... Arguments>
  void construct(U* at, Arguments&&... arguments) {
    if constexpr (sizeof...(Arguments) == 0) {
      ::new (static_cast<void*>(at)) U;
    } else {
      ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }
  }
};

/// The bytes of one piece of an image.
using Piece = std::vector<std::uint8_t, LeftAsIs<std::uint8_t>>;

/// The first address past a 32-bit address space.
inline constexpr std::uint64_t AddressSpace = std::uint64_t{1} << 32;

/// The bytes of a file by address, kept as pieces of consecutive addresses: what it holds
/// costs its bytes and a little for each piece, whatever the addresses, and an address it does
/// not write is absent, never 00 or FF. Bytes that go on from the end of the last piece (a
/// binary, records in address order) are appended to it, a large run in pieces of PieceSize,
/// so that it is never copied whole to grow.
class SparseImage {
 public:
  /// The size at which an appended run goes on in a new piece.
  static constexpr std::size_t PieceSize = std::size_t{1} << 20;

  /// Puts `bytes` from `address` on, which end at or below FFFFFFFF; a later byte of an address
  /// replaces an earlier one, as a loader's does.
  void Put(std::uint32_t address, std::span<const std::uint8_t> bytes);

  /// The pieces, each by its first address, in address order; two may touch, where the first
  /// is a whole PieceSize or was written out of order.
  const std::map<std::uint32_t, Piece>& Runs() const { return runs_; }

  /// Room for up to `most` bytes (1 to PieceSize) from `address` on, at or past the end of the
  /// last piece, for a file read in address order to fill in place; Keep then says how many
  /// it holds.
  std::span<std::uint8_t> Room(std::uint32_t address, std::size_t most);
  /// Keeps the first `count` bytes of the last Room, and leaves out the rest.
  void Keep(std::size_t count);

  /// The byte at `address`, if it holds one.
  std::optional<std::uint8_t> At(std::uint32_t address) const;

  /// How many addresses it holds.
  std::uint64_t Size() const { return size_; }

  /// The lowest and highest address it holds; only when Size() > 0.
  std::uint32_t Lowest() const { return runs_.begin()->first; }
  std::uint32_t Highest() const;

 private:
  void Append(std::uint32_t address, std::span<const std::uint8_t> bytes);

  std::map<std::uint32_t, Piece> runs_;
  std::size_t room_ = 0;  // the bytes of the last Room
  std::uint64_t size_ = 0;
};

/// A piece of addresses where each of several images holds a byte or none throughout: `bytes`
/// has one entry per image, the image's bytes from `first` on, or nullptr where it has none.
struct Segment {
  std::uint32_t first = 0;
  std::uint32_t size = 0;
  std::span<const std::uint8_t* const> bytes;
};

/// Calls `visit(segment)` for each Segment of `images` from `first` to `last`, in address
/// order, where at least one of them holds a byte; the segments end wherever a piece of any of
/// them starts or ends.
template <class Visit>
void ForEachSegment(std::span<const SparseImage* const> images, std::uint32_t first,
                    std::uint32_t last, Visit&& visit);

}  // namespace hexconv::hexcmp

#include "hexcmp/image_segments.h"
