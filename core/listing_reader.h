#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/location.h"
#include "core/output_stream.h"
#include "core/system.h"

namespace hexconv {

/// Where the reading side of a run can stop.
namespace locations {
inline constexpr Location EndOfInputTest{0x0001, 0x0001};
inline constexpr Location ReadLine{0x0001, 0x0002};
inline constexpr Location LastWriteOut{0x0001, 0x0003};
}  // namespace locations

/// Reads the listing from standard input, one line at a time. Lines end with CR LF or a lone
/// CR; a SUB byte or the end of the file ends the input. A failed read ends the run.
class ListingReader {
 public:
  static constexpr std::size_t BlockSize = 128;
  static constexpr std::size_t MaxLineLength = 255;

  ListingReader(System& system, OutputStream& output) : system_(system), output_(output) {}
  ListingReader(const ListingReader&) = delete;
  ListingReader& operator=(const ListingReader&) = delete;
  ~ListingReader() = default;

  /// True at a SUB byte or at the end of the file; consumes nothing.
  bool AtEndOfInput();

  /// Fills LineText with the next line (at most MaxLineLength bytes) and consumes its end.
  void ReadListingLine();

  /// The current line, without its line end.
  std::span<const std::uint8_t> LineText() const { return std::span(line_.data(), lineLength_); }

 private:
  static constexpr int NoMoreInput = -1;

  /// The next unread byte, or NoMoreInput; reads a block when none is buffered.
  int PeekByte(Location where) {
    if (next_ == size_ && !ReadBlock(where)) return NoMoreInput;
    return block_[next_];
  }

  /// Reads the next block; false once the input has ended.
  bool ReadBlock(Location where);

  System& system_;
  OutputStream& output_;
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  std::size_t lineLength_ = 0;
  std::array<std::uint8_t, BlockSize> block_{};
  std::array<std::uint8_t, MaxLineLength> line_{};
};

}  // namespace hexconv
