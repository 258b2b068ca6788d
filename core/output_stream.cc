// SPDX-License-Identifier: MIT
#include "core/output_stream.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/hex.h"

namespace hexconv {

void OutputStream::WritePieces(LineLayout layout, std::size_t size) {
  std::array<std::uint8_t, MaxRecordLine> line{};
  std::memcpy(line.data(), buffer_.data(), size);
  const std::size_t fixed = FixedWidth(layout);
  const std::uint8_t* next = line.data();
  for (const Piece& piece : layout) {
    const std::size_t count = piece.repeat == Piece::Once ? 1 : (size - fixed) / piece.width;
    for (std::size_t i = 0; i < count; ++i) {
      std::memcpy(buffer_.data(), next, piece.width);
      fill_ = piece.width;
      next += piece.width;
      PassOn(piece.where);
    }
  }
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
      std::copy(buffer_.data() + result.count, buffer_.data() + fill_, buffer_.data());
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

void OutputStream::WriteOutForExit() { WriteForExit(std::span(buffer_.data(), fill_)); }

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
