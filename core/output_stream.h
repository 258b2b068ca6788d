// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "core/hex.h"
#include "core/location.h"
#include "core/system.h"
#include "core/vector_ops.h"

namespace hexconv {

/// Standard output through one 128-byte buffer. On a character device each write is passed on
/// at once; otherwise the buffer is passed on whenever it is full and at the end of the run.
/// Every failure ends the run from here: the buffer is written out, the report follows, and
/// the process exits with the error number.
class OutputStream {
 public:
  static constexpr std::size_t Capacity = 128;

  explicit OutputStream(System& system)
      : system_(system),
        charDevice_(system.OutputIsCharDevice()),
        inPlace_(!charDevice_ && !PlainPathOnly) {}
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  ~OutputStream() = default;

  /// Writes one piece of a record line; `where` names it if the write fails.
  void Write(std::string_view piece, Location where) {
    // To a file a piece goes into the buffer whole, into the room past its end if need be, and
    // the piece that has filled the buffer passes it on: the same writes, at the same pieces,
    // as taking each piece up to the end of the buffer first, with one test instead of a split.
    if (inPlace_ && piece.size() <= Room) {
      std::memcpy(buffer_.data() + fill_, piece.data(), piece.size());
      fill_ += piece.size();
      if (fill_ >= Capacity) PassOnFull(where);
      return;
    }
    if (!charDevice_ && fill_ + piece.size() < Capacity) {
      std::memcpy(buffer_.data() + fill_, piece.data(), piece.size());
      fill_ += piece.size();
      return;
    }
    WriteThrough(piece, where);
  }

  template <std::size_t N>
  void Write(const std::array<char, N>& piece, Location where) {
    Write(std::string_view(piece.data(), N), where);
  }

  /// Writes each of `bytes` as two hex digits, each pair one piece; `where` names them.
  /// Returns the sum of the bytes, which every record's checksum counts.
  unsigned WriteHexBytes(std::span<const std::uint8_t> bytes, Location where);

  /// The longest line a writer may put into LineSpace.
  static constexpr std::size_t MaxLine = 80;

  /// Where a writer may put a whole record line of up to MaxLine bytes at once, or nullptr
  /// where its pieces go one by one (to a character device, and on the plain path).
  std::uint8_t* LineSpace() { return inPlace_ ? buffer_.data() + fill_ : nullptr; }

  /// Takes the `size` bytes put into LineSpace. If they fill the buffer, `locate(need)` names
  /// the piece that ends `need` or more bytes into the line, the first one that fills it, and
  /// that piece passes the buffer on: the same writes as the pieces one by one.
  template <typename Locate>
  void TakeLine(std::size_t size, Locate locate) {
    const std::size_t need = Capacity - fill_;
    fill_ += size;
    if (fill_ >= Capacity) PassOnFull(locate(need));
  }

  /// Passes on what the buffer holds, at the end of a complete run.
  void Flush(Location where);

  /// Ends the run after a failed read or write with `errorNumber`, reporting `where`.
  [[noreturn]] void Fail(int errorNumber, Location where);

  /// Ends the run after a keyboard break: the buffer goes out, no report, status 255.
  [[noreturn]] void Interrupt();

  /// The report line for a failure, CR LF included.
  using Report = std::array<char, 33>;
  static Report FormatReport(int errorNumber, Location where);

 private:
  void WriteThrough(std::string_view piece, Location where);
  /// Writes the buffer out. Inline for a write that takes it all at once, so that the write is
  /// made from the code that filled the buffer, as ListingReader::ReadBlock's read is.
  void PassOn(Location where) {
    if (fill_ == 0) return;
    if (system_.BreakRequested()) Interrupt();
    const IoResult result = system_.Write(std::span(buffer_.data(), fill_));
    if (result.status == IoStatus::Done && result.count >= fill_) {
      fill_ = 0;
      return;
    }
    PassOnRest(result, where);
  }
  /// PassOn on from a write that was interrupted, failed or took part of the buffer, `result`.
  [[gnu::noinline]] void PassOnRest(IoResult result, Location where);
  void WriteForExit(std::span<const std::uint8_t> bytes);
  /// Passes on the full buffer when the piece named by `where` has filled it, and keeps what
  /// the piece put past its end.
  void PassOnFull(Location where) {
    const std::size_t over = fill_ - Capacity;
    fill_ = Capacity;
    PassOn(where);
    vector_ops::CopyShort(buffer_.data(), buffer_.data() + Capacity, over);
    fill_ = over;
  }
  void WriteOutForExit();

  /// Room past the buffer for the longest piece, the digits of a whole record, and for a whole
  /// line.
  static constexpr std::size_t Room = MaxLine;

  System& system_;
  const bool charDevice_;
  // Not for a character device, where every piece is a write of its own anyway.
  const bool inPlace_;
  std::size_t fill_ = 0;
  std::array<std::uint8_t, Capacity + Room> buffer_{};
};

}  // namespace hexconv
