// SPDX-License-Identifier: MIT
#include "core/listing_reader.h"

#include <algorithm>

namespace hexconv {

bool ListingReader::ReadBlock(Location where) {
  // Once a read has said end of file nothing reads again: on a terminal it would wait for
  // another Ctrl-D.
  if (ended_) return false;
  IoResult result;
  do {
    if (system_.BreakRequested()) output_.Interrupt();
    result = system_.Read(std::span(block_.data() + CarryRoom, BlockSize));
  } while (result.status == IoStatus::Interrupted);
  if (result.status != IoStatus::Done) output_.Fail(ErrorNumber(result, false), where);
  const std::size_t count = std::min(result.count, BlockSize);
  next_ = CarryRoom;
  size_ = CarryRoom + count;
  block_[size_] = Cr;
  ended_ = count == 0;
  return !ended_;
}

void ListingReader::CarryCutLine() {
  const std::size_t length = size_ - next_;
  for (std::size_t i = next_; i < size_; ++i) {
    // The line ends in this block at a SUB, or at a CR with the next byte beside it; else
    // taking it reads the next block.
    if (block_[i] == Sub || (block_[i] == Cr && i + 1 < size_)) return;
  }
  // The last CarryRoom bytes of the block end with the line's start, and go just before the
  // next block.
  std::array<std::uint8_t, CarryRoom> last{};
  std::copy_n(block_.begin() + static_cast<std::ptrdiff_t>(size_ - CarryRoom), CarryRoom,
              last.begin());
  ReadBlock(locations::ReadLine);
  std::copy(last.begin(), last.end(), block_.begin());
  next_ = CarryRoom - length;
}

void ListingReader::ReadLineByteByByte() {
  constexpr Location where = locations::ReadLine;
  // Take bytes up to the line's end, or until the line is full; the byte after the 255th is
  // not looked at here.
  std::size_t length = 0;
  for (int next = 0; length < MaxLineLength && (next = PeekByte(where)) != NoMoreInput &&
                     next != Cr && next != Sub;
       ++next_) {
    line_[length++] = static_cast<std::uint8_t>(next);
  }
  lineText_ = std::span(line_.data(), length);
  lineValue_ = ParseHex(lineText_);
  // Skip what is left of the line, up to and including its CR.
  for (;;) {
    const int next = PeekByte(where);
    if (next == NoMoreInput || next == Sub) return;
    ++next_;
    if (next == Cr) break;
  }
  if (PeekByte(where) == Lf) ++next_;
}

}  // namespace hexconv
