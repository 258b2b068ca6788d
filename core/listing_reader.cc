// SPDX-License-Identifier: MIT
#include "core/listing_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/system.h"

namespace hexconv {

IoResult ListingReader::ReadAgain(IoResult result, Location where) {
  while (result.status == IoStatus::Interrupted) {
    if (input_.BreakRequested()) Interrupt();
    result = input_.Read(std::span(block_.data() + CarryRoom, BlockSize));
  }
  if (result.status == IoStatus::Done) return result;
  if (output_ != nullptr) output_->Fail(ErrorNumber(result, false), where);
  return {};  // the end of the input, to a tool's reader
}

void ListingReader::Interrupt() {
  if (output_ == nullptr) std::abort();  // a tool's file that says break, against its contract
  output_->Interrupt();
}

void ListingReader::CarryCutLine() {
  const std::size_t length = size_ - next_;
  const std::uint8_t* const cut = block_.data() + next_;
  for (std::size_t i = 0; i < length; ++i) {
    // The line ends in this block at a SUB, or at a CR with the next byte beside it; else
    // taking it reads the next block.
    if (cut[i] == Sub || (cut[i] == Cr && i + 1 < length)) return;
  }
  // The last CarryRoom bytes of the block end with the line's start, and go just before the
  // next block; taken with the byte after them, which the read then replaces, in one word.
  std::uint32_t last = 0;
  static_assert(sizeof last == CarryRoom + 1);
  std::memcpy(&last, block_.data() + size_ - CarryRoom, sizeof last);
  std::memcpy(block_.data(), &last, sizeof last);
  ReadBlock(locations::ReadLine);
  next_ = CarryRoom - length;
}

void ListingReader::ReadLineByteByByte() {
  constexpr Location where = locations::ReadLine;
  // Take bytes up to the line's end, or until the line is full; the byte after the 255th is
  // not looked at here.
  std::size_t length = 0;
  while (length < MaxLineLength) {
    const int next = PeekByte(where);
    if (next == NoMoreInput || next == Cr || next == Sub) break;
    line_[length++] = static_cast<std::uint8_t>(next);
    ++next_;
  }
  lineText_ = std::span(line_.data(), length);
  lineValue_ = ParseHex(lineText_);
  // Skip what is left of the line, up to and including its CR.
  for (;;) {
    const int next = PeekByte(where);
    if (next == NoMoreInput || next == Sub) return;
    ++next_;
    if (next == Cr) break;
    ++skippedBytes_;
  }
  if (PeekByte(where) == Lf) ++next_;
}

}  // namespace hexconv
