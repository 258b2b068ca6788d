// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/location.h"
#include "core/record_line.h"
#include "core/system.h"
#include "core/vector_ops.h"

namespace hexconv {

namespace locations {
/// The last writing-out of the buffer, after the end record.
inline constexpr Location LastWriteOut{0x0001, 0x0003};
}  // namespace locations

/// Standard output through one 128-byte buffer. On a character device each write is passed on
/// at once; otherwise the buffer is passed on whenever it is full and at the end of the run.
/// Every failure ends the run from here: the buffer is written out, the report follows, and
/// the process exits with the error number.
class OutputStream {
 public:
  static constexpr std::size_t Capacity = 128;

  explicit OutputStream(System& system)
      : system_(system), charDevice_(system.OutputIsCharDevice()) {}
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  ~OutputStream() = default;

  /// The longest record line.
  static constexpr std::size_t MaxRecordLine = 80;

  /// Where the next record line, of up to MaxRecordLine characters, is to be encoded for TakeLine.
  std::uint8_t* LineSpace() { return buffer_.data() + fill_; }

  /// Writes the `size` characters encoded at LineSpace, laid out as `Layout` (a writer's
  /// constant, so that the stream knows it when it is built). To a file they stay in the
  /// buffer, and if they fill it the piece that fills it passes it on; to a character device
  /// each piece is a write of its own.
  template <const auto& Layout>
  void TakeLine(std::size_t size) {
    static_assert(LongestLine(Layout) <= MaxRecordLine, "a line of this layout overruns LineSpace");
    if (charDevice_) {
      WritePieces(Layout, size);
      return;
    }
    fill_ += size;
    if (fill_ >= Capacity) PassOnFull<Layout>(size);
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
  /// TakeLine to a character device, whose buffer is empty between pieces. Out of line: a run
  /// takes either this path or the buffer's, and inlined into the whole-block path
  /// (RecordBuilder::PutDataLines, flattened) it only crowds the buffer's.
  [[gnu::noinline]] void WritePieces(LineLayout layout, std::size_t size);
  /// Writes the buffer out; `where` names what a failure stops at.
  void PassOn(Location where) {
    if (fill_ == 0) return;
    if (system_.BreakRequested()) Interrupt();
    PassOnRest(system_.Write(std::span(buffer_.data(), fill_)), where);
  }
  /// PassOn on from the write that answered `result`, until the buffer is out.
  [[gnu::noinline]] void PassOnRest(IoResult result, Location where);
  void WriteForExit(std::span<const std::uint8_t> bytes);
  /// Passes on the full buffer, which a line laid out as `Layout`, of `size` characters, has
  /// filled, and keeps what the line put past its end. Inline, so that the write is made from
  /// the code that filled the buffer, as ListingReader::ReadBlock's read is; the piece that
  /// filled it is looked up only for a write that did not take the buffer whole.
  template <const auto& Layout>
  void PassOnFull(std::size_t size) {
    const std::size_t over = fill_ - Capacity;
    fill_ = Capacity;
    if (system_.BreakRequested()) Interrupt();
    const IoResult result = system_.Write(std::span(buffer_.data(), Capacity));
    if (result.status != IoStatus::Done || result.count < Capacity) {
      PassOnRest(result, LocatePiece(Layout, size, size - over));
    }
    vector_ops::CopyShort(buffer_.data(), buffer_.data() + Capacity, over);
    fill_ = over;
  }
  /// Writes out the buffer on the way to an exit, which leaves it as it is.
  void WriteOutForExit();

  /// Room past the buffer for a whole line.
  static constexpr std::size_t Room = MaxRecordLine;

  System& system_;
  const bool charDevice_;
  std::size_t fill_ = 0;
  std::array<std::uint8_t, Capacity + Room> buffer_{};
};

}  // namespace hexconv
