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
    result = system_.Read(std::span(block_.data(), BlockSize));
  } while (result.status == IoStatus::Interrupted);
  if (result.status != IoStatus::Done) output_.Fail(ErrorNumber(result, false), where);
  next_ = 0;
  size_ = std::min(result.count, BlockSize);
  block_[size_] = Cr;
  ended_ = size_ == 0;
  return !ended_;
}

void ListingReader::ReadLineByteByByte() {
  constexpr Location where = locations::ReadLine;
  // Take the line's bytes, up to its end or the length limit, a buffered run at a time.
  std::size_t length = 0;
  while (length < MaxLineLength && PeekByte(where) != NoMoreInput) {
    const std::uint8_t* run = block_.data() + next_;
    const std::size_t limit = std::min(size_ - next_, MaxLineLength - length);
    std::size_t taken = 0;
    while (taken < limit && run[taken] != Cr && run[taken] != Sub) ++taken;
    std::copy_n(run, taken, line_.data() + length);
    length += taken;
    next_ += taken;
    if (taken < limit) break;
  }
  lineText_ = std::span(line_.data(), length);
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
