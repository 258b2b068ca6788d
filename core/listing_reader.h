// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/hex.h"
#include "core/input_file.h"
#include "core/location.h"
#include "core/system.h"
#include "core/vector_ops.h"

namespace hexconv {

/// Where the reading side of a run can stop.
namespace locations {
inline constexpr Location EndOfInputTest{0x0001, 0x0001};
inline constexpr Location ReadLine{0x0001, 0x0002};
}  // namespace locations

namespace detail {

inline constexpr std::uint8_t EndsLine = 17;

/// A byte's digit value (0 to 15), EndsLine for CR and SUB, or 16 for any other byte: what
/// the scan of a line needs to know of it.
constexpr std::array<std::uint8_t, 256> MakeByteKinds() {
  std::array<std::uint8_t, 256> kinds{};
  for (std::size_t byte = 0; byte < kinds.size(); ++byte) {
    const std::uint8_t digit = DigitValues[byte];
    kinds[byte] = digit == NotADigit ? 16 : digit;
  }
  kinds[0x0D] = EndsLine;
  kinds[0x1A] = EndsLine;
  return kinds;
}

inline constexpr std::array<std::uint8_t, 256> ByteKinds = MakeByteKinds();

}  // namespace detail

/// What a ListingReader does after a read that failed with `errorNumber` at `where`
/// (Failed), and whether it asks its input for a break (HearsBreaks) and then ends the run
/// (Interrupted, which does not return). Chosen where the reader is made, so that neither
/// costs the reading anything until it comes.
template <class Stop>
concept ReadStop = requires(Stop& stop, int errorNumber, Location where) {
  stop.Failed(errorNumber, where);
  requires !Stop::HearsBreaks || requires { stop.Interrupted(); };
};

/// A tool's reader of a file: a failed read is the end of the input (the tool learns of it
/// from its file), and no break is asked for: the tools leave a break to the signal's own
/// action. The converters' reader of standard input ends the run instead (EndOfRun,
/// core/converter_reader.h).
struct EndOfFile {
  static constexpr bool HearsBreaks = false;
  void Failed(int /*errorNumber*/, Location /*where*/) {}
};

/// Reads a listing, one line at a time. Lines end with CR LF or a lone CR; a SUB byte or the
/// end of the file ends the input. A tool's reader is `ListingReader reader(file)`, the
/// converters' `ListingReader reader(input, output)`.
template <ReadStop Stop = EndOfFile>
class ListingReader {
 public:
  static constexpr std::size_t BlockSize = 128;
  static constexpr std::size_t MaxLineLength = 255;

  /// A reader of `input` whose Stop is made of `made`: of nothing for a tool's reader, of the
  /// output stream for the converters'.
  template <class... Made>
  explicit ListingReader(InputFile& input, Made&... made) : input_(input), stop_(made...) {}
  ListingReader(const ListingReader&) = delete;
  ListingReader& operator=(const ListingReader&) = delete;
  ~ListingReader() = default;

  /// True at a SUB byte or at the end of the file; consumes nothing.
  bool AtEndOfInput() {
    const int next = PeekByte(locations::EndOfInputTest);
    return next == NoMoreInput || next == Sub;
  }

  /// Fills LineText with the next line (at most MaxLineLength bytes) and consumes its end;
  /// returns LineText too.
  std::span<const std::uint8_t> ReadListingLine() {
    const std::uint8_t* const start = block_.data() + next_;
    // The line that most listings are made of, two digits and CR LF, at one look.
    if (next_ + 4 <= size_ && start[2] == Cr && start[3] == Lf) {
      const unsigned high = ByteKinds[start[0]];
      const unsigned low = ByteKinds[start[1]];
      if (high < 16 && low < 16) {
        lineText_ = std::span(start, 2);
        lineValue_ = static_cast<std::uint16_t>(high << 4U | low);
        next_ += 4;
        return lineText_;
      }
    }
    // Most other lines lie in the buffer whole, with the byte after their CR: the line is
    // then the buffer's own bytes, and its value is taken on the way.
    const std::uint8_t* end = start;
    unsigned value = 0;
    for (unsigned kind = ByteKinds[*end]; kind != EndsLine; kind = ByteKinds[*++end]) {
      value = kind < 16 ? (value << 4U) | kind : value;
    }
    const auto length = static_cast<std::size_t>(end - start);
    const std::size_t after = next_ + length + 1;  // just past the CR
    if (*end == Cr && after < size_ && length <= MaxLineLength) {
      lineText_ = std::span(start, length);
      lineValue_ = static_cast<std::uint16_t>(value);
      next_ = block_[after] == Lf ? after + 1 : after;
      return lineText_;
    }
    ReadLineByteByByte();
    return lineText_;
  }

  /// The buffer's whole 4-byte units from the next unread byte on (readable for
  /// vector_ops::ReadSlack past their end), where a run of two-digit data lines may start;
  /// empty where none can. Taking a run of them (TakeUnits) makes the calls of the system
  /// that ReadListingLine of each line would, since a line cut by the block's end is carried
  /// into the next block first, as reading it would (CarryCutLine). Asked, as ReadListingLine
  /// is, only once AtEndOfInput has returned false.
  std::span<const std::uint8_t> DataLineUnits() {
    if (size_ - next_ <= CarryRoom) CarryCutLine();
    if (block_[next_ + 2] != Cr) return {};
    return std::span(block_.data() + next_, (size_ - next_) / 4 * 4);
  }

  /// Consumes the first `count` units of DataLineUnits, as ReadListingLine would their lines.
  void TakeUnits(std::size_t count) { next_ += 4 * count; }

  /// The current line, without its line end; valid until the next call of the reader.
  std::span<const std::uint8_t> LineText() const { return lineText_; }

  /// ParseHex of LineText. Neither a colon nor a dollar sign is a digit, so for an origin or a
  /// start line this is also the value of the text after the first byte.
  std::uint16_t LineValue() const { return lineValue_; }

  /// The bytes of all lines so far that were skipped past their first MaxLineLength, line ends
  /// not counted: a line was cut when a read of it makes this grow.
  std::uint64_t SkippedBytes() const { return skippedBytes_; }

 private:
  static constexpr int NoMoreInput = -1;

  static constexpr std::uint8_t EndsLine = detail::EndsLine;
  static constexpr const std::array<std::uint8_t, 256>& ByteKinds = detail::ByteKinds;

  /// The next unread byte, or NoMoreInput; reads a block when none is buffered.
  int PeekByte(Location where) {
    if (next_ == size_ && !ReadBlock(where)) return NoMoreInput;
    return block_[next_];
  }

  /// Reads the next block; false once the input has ended. Inline, so that the read is made
  /// from the loop that needs the block (README, "Speed").
  bool ReadBlock(Location where) {
    // Once a read has said end of file nothing reads again: on a terminal it would wait for
    // another Ctrl-D.
    if (ended_) return false;
    if constexpr (Stop::HearsBreaks) {
      if (input_.BreakRequested()) Interrupt();
    }
    IoResult result = input_.Read(std::span(block_.data() + CarryRoom, BlockSize));
    if (result.status != IoStatus::Done) result = ReadAgain(result, where);
    const std::size_t count = std::min(result.count, BlockSize);
    next_ = CarryRoom;
    size_ = CarryRoom + count;
    block_[size_] = Cr;
    ended_ = count == 0;
    return !ended_;
  }

  /// After a read that did not end as Done: reads again while it was interrupted, and ends the
  /// run if it failed. Out of line, so that a read that is done at once costs little.
  [[gnu::noinline]] IoResult ReadAgain(IoResult result, Location where);

  /// Ends the run after a break through the output stream. No return, so that the read after
  /// the question is laid out as if none came.
  [[noreturn, gnu::noinline]] void Interrupt();

  /// With 1 to CarryRoom bytes left: if they start a line that the block's end cuts, reads
  /// the next block as ReadListingLine would, with the start of the line put just before it.
  void CarryCutLine();

  /// ReadListingLine for a line that the buffer may not hold whole, copied into line_.
  void ReadLineByteByByte();

  InputFile& input_;
  [[no_unique_address]] Stop stop_;
  // Blocks are read in after room for the start of a cut line (CarryCutLine).
  static constexpr std::size_t CarryRoom = 3;
  std::size_t next_ = CarryRoom;
  std::size_t size_ = CarryRoom;
  bool ended_ = false;
  std::span<const std::uint8_t> lineText_;
  std::uint16_t lineValue_ = 0;
  std::uint64_t skippedBytes_ = 0;
  // Room past a block for a CR that stops every scan of a line, and for DecodeDataLines' slack.
  std::array<std::uint8_t, CarryRoom + BlockSize + vector_ops::ReadSlack> block_{};
  std::array<std::uint8_t, MaxLineLength> line_{};
};

template <ReadStop Stop>
IoResult ListingReader<Stop>::ReadAgain(IoResult result, Location where) {
  while (result.status == IoStatus::Interrupted) {
    if constexpr (Stop::HearsBreaks) {
      if (input_.BreakRequested()) Interrupt();
    }
    result = input_.Read(std::span(block_.data() + CarryRoom, BlockSize));
  }
  if (result.status == IoStatus::Done) return result;
  stop_.Failed(ErrorNumber(result, false), where);
  return {};  // the end of the input, to a tool's reader
}

template <ReadStop Stop>
void ListingReader<Stop>::Interrupt() {
  stop_.Interrupted();
}

template <ReadStop Stop>
void ListingReader<Stop>::CarryCutLine() {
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

template <ReadStop Stop>
void ListingReader<Stop>::ReadLineByteByByte() {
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
