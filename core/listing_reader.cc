#include "core/listing_reader.h"

#include <algorithm>
#include <cstring>

namespace hexconv {

namespace {

constexpr std::uint8_t CR = 0x0D;
constexpr std::uint8_t LF = 0x0A;
constexpr std::uint8_t SUB = 0x1A;

}  // namespace

bool ListingReader::ReadBlock(Location where) {
  // Once a read has said end of file nothing reads again: on a terminal it would wait for
  // another Ctrl-D.
  if (ended_) return false;
  IoResult result;
  do {
    if (system_.BreakRequested()) output_.Interrupt();
    result = system_.Read(block_);
  } while (result.status == IoStatus::Interrupted);
  if (result.status != IoStatus::Done) output_.Fail(ErrorNumber(result, false), where);
  next_ = 0;
  size_ = std::min(result.count, block_.size());
  ended_ = size_ == 0;
  return !ended_;
}

bool ListingReader::AtEndOfInput() {
  const int next = PeekByte(locations::EndOfInputTest);
  return next == NoMoreInput || next == SUB;
}

void ListingReader::ReadListingLine() {
  constexpr Location where = locations::ReadLine;
  // Take the line's bytes, up to its end or the length limit, a buffered run at a time.
  lineLength_ = 0;
  while (lineLength_ < MaxLineLength && PeekByte(where) != NoMoreInput) {
    const std::uint8_t* run = block_.data() + next_;
    const std::size_t limit = std::min(size_ - next_, MaxLineLength - lineLength_);
    std::size_t length = 0;
    while (length < limit && run[length] != CR && run[length] != SUB) ++length;
    std::memcpy(line_.data() + lineLength_, run, length);
    lineLength_ += length;
    next_ += length;
    if (length < limit) break;
  }
  // Skip what is left of the line, up to and including its CR.
  for (;;) {
    const int next = PeekByte(where);
    if (next == NoMoreInput || next == SUB) return;
    ++next_;
    if (next == CR) break;
  }
  if (PeekByte(where) == LF) ++next_;
}

}  // namespace hexconv
