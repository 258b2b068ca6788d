// SPDX-License-Identifier: MIT
#include "core/output_stream.h"

#include <algorithm>

#include "core/hex.h"

namespace hexconv {

namespace {

constexpr int DiskFull = 101;

}  // namespace

void OutputStream::WriteThrough(std::string_view piece, Location where) {
  while (!piece.empty()) {
    const std::size_t room = Capacity - fill_;
    const std::size_t take = std::min(room, piece.size());
    std::memcpy(buffer_.data() + fill_, piece.data(), take);
    fill_ += take;
    piece.remove_prefix(take);
    if (fill_ == Capacity || charDevice_) PassOn(where);
  }
}

unsigned OutputStream::WriteHexBytes(std::span<const std::uint8_t> bytes, Location where) {
  unsigned sum = 0;
  while (inPlace_ && !bytes.empty()) {
    const std::span<const std::uint8_t> some = bytes.first(std::min(bytes.size(), Room / 2));
    sum += vector_ops::EncodeHexPairs(some, buffer_.data() + fill_);
    fill_ += 2 * some.size();
    if (fill_ >= Capacity) PassOnFull(where);
    bytes = bytes.subspan(some.size());
  }
  while (!bytes.empty()) {
    // The pairs that leave room in the buffer go straight in; the next one, which fills
    // it or stands across its end, is a write of its own.
    const std::size_t fit = charDevice_ ? 0 : std::min(bytes.size(), (Capacity - 1 - fill_) / 2);
    std::uint8_t* out = buffer_.data() + fill_;
    for (const std::uint8_t byte : bytes.first(fit)) {
      std::memcpy(out, HexByte(byte).data(), 2);
      out += 2;
      sum += byte;
    }
    fill_ += 2 * fit;
    bytes = bytes.subspan(fit);
    if (bytes.empty()) break;
    Write(HexByte(bytes.front()), where);
    sum += bytes.front();
    bytes = bytes.subspan(1);
  }
  return sum;
}

void OutputStream::Flush(Location where) { PassOn(where); }

// A device may take part of the buffer at a time and gets the rest until it takes nothing
// more; a file that takes less than it was given is full. What has been taken leaves the buffer
// at once, so that a break or a failure never writes it a second time.
void OutputStream::PassOnRest(IoResult result, Location where) {
  for (;;) {
    if (result.status != IoStatus::Interrupted) {
      if (result.status != IoStatus::Done) {
        fill_ = 0;  // What failed is not tried again.
        Fail(ErrorNumber(result, !charDevice_), where);
      }
      if (result.count >= fill_) break;
      if (!charDevice_) {
        fill_ = 0;
        if (system_.BreakRequested()) Interrupt();
        Fail(DiskFull, where);
      }
      if (result.count == 0) break;  // This attempt is over; a device may just be busy.
      std::memmove(buffer_.data(), buffer_.data() + result.count, fill_ - result.count);
      fill_ -= result.count;
    }
    if (system_.BreakRequested()) Interrupt();
    result = system_.Write(std::span(buffer_.data(), fill_));
  }
  fill_ = 0;
}

// A write on the way to an exit. A failure just ends it, since the run already ends with a
// status of its own. An interrupted write is made once more; a second interruption is a second
// break, and that one stops this write too.
void OutputStream::WriteForExit(std::span<const std::uint8_t> bytes) {
  int interruptions = 0;
  while (!bytes.empty()) {
    const IoResult result = system_.Write(bytes);
    if (result.status == IoStatus::Interrupted && ++interruptions < 2) continue;
    if (result.status != IoStatus::Done || result.count == 0) break;
    bytes = bytes.subspan(std::min(result.count, bytes.size()));
  }
}

void OutputStream::WriteOutForExit() {
  WriteForExit(std::span(buffer_.data(), fill_));
  fill_ = 0;
}

OutputStream::Report OutputStream::FormatReport(int errorNumber, Location where) {
  constexpr std::string_view Prefix = "Runtime error ";
  Report report{};
  char* out = std::copy(Prefix.begin(), Prefix.end(), report.begin());
  const auto number = static_cast<unsigned>(errorNumber) % 1000U;
  *out++ = static_cast<char>('0' + number / 100);
  *out++ = static_cast<char>('0' + number / 10 % 10);
  *out++ = static_cast<char>('0' + number % 10);
  for (const char c : std::string_view(" at ")) *out++ = c;
  for (const char c : HexWord(where.group)) *out++ = c;
  *out++ = ':';
  for (const char c : HexWord(where.step)) *out++ = c;
  for (const char c : std::string_view(".\r\n")) *out++ = c;
  return report;
}

void OutputStream::Fail(int errorNumber, Location where) {
  WriteOutForExit();
  const Report report = FormatReport(errorNumber, where);
  WriteForExit(std::span(reinterpret_cast<const std::uint8_t*>(report.data()), report.size()));
  system_.Exit(errorNumber);
}

void OutputStream::Interrupt() {
  WriteOutForExit();
  system_.Exit(BreakStatus);
}

}  // namespace hexconv
