// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/convert_listing.h"
#include "core/record_builder.h"
#include "core/record_writer.h"
#include "frame/block_input.h"
#include "frame/host.h"

namespace hexconv::lstcheck {

/// The kinds of warning, in the order of the manual page's WARNINGS.
enum class Kind : std::uint8_t {
  NotListing,
  LineEnds,
  Encoding,
  DataText,
  AddressText,
  IgnoredValue,
  IgnoredText,
  HashRemark,
  LongLine,
  AfterEnd,
  Overlap,
  Wrap,
  Empty,
};

/// What the program and its manual page say of a kind of warning.
struct KindInfo {
  std::string_view name;     ///< As in the warning's last bracket and in -W, such as "data-text".
  std::string_view summary;  ///< The first sentence of its entry in the manual page, as --help
                             ///< shows it: 62 characters at most.
  bool shown;                ///< Whether it is shown unless -W says otherwise.
};

/// Every kind of warning, by Kind.
inline constexpr std::array<KindInfo, 13> Kinds = {{
    {"not-listing", "Hex records or an assembler's listing, not a byte listing.", true},
    {"line-ends", "Lone LF bytes, which end no line.", true},
    {"encoding", "Bytes that are not ASCII text.", true},
    {"data-text", "A data line of anything but one or two hex digits.", true},
    {"address-text", "An origin or start line that does not set what it seems to.", true},
    {"ignored-value", "An ignored line that starts with a value.", true},
    {"ignored-text", "A line that starts with none of a hex digit, :, $ and ;.", true},
    {"hash-remark", "A remark that starts with #.", false},
    {"long-line", "A data, origin or start line longer than 255 bytes.", true},
    {"after-end", "Text after the Ctrl-Z that ends the listing.", true},
    {"overlap", "Lines that write addresses again.", true},
    {"wrap", "Data that runs on past FFFF.", true},
    {"empty", "A listing that gives no data byte.", true},
}};

/// The name of `kind`.
constexpr std::string_view NameOf(Kind kind) { return Kinds[static_cast<std::size_t>(kind)].name; }

/// One finding about a listing: the line it is about (1 for the first), its kind, and what
/// the line gives and how to write it instead.
struct Warning {
  std::uint64_t line = 0;
  Kind kind = Kind::Empty;
  std::string text;
};

/// Where the checker's findings go: those of single lines in the order of their lines, then
/// those that need the whole file (not-listing, encoding of the whole file, line-ends,
/// after-end, empty).
struct WarningSink {
  virtual ~WarningSink() = default;
  virtual void Warn(const Warning& warning) = 0;
  /// Whether warnings of `kind` are shown at all: a file that is no listing is checked line by
  /// line when not-listing is not.
  virtual bool Shown(Kind /*kind*/) const { return true; }
  /// Whether the next warning of `kind` needs its text; when not, Warn gets it without one,
  /// to be counted, and the checker spends nothing on its words.
  virtual bool NeedsText(Kind /*kind*/) const { return true; }
};

/// What the reader skips of a line past its first 255 bytes and still matters: a lone LF
/// there before a piece that gives something, and the text after a line's leading NULs when
/// they fill the counted part.
struct LineTail {
  std::uint64_t line = 0;               ///< The line's number.
  bool lfGives = false;                 ///< A lone LF past byte 255 before a hex digit, ':' or '$'.
  std::uint64_t nuls = 0;               ///< The leading NULs, when there are 255 or more; else 0.
  std::uint16_t value = 0;              ///< ParseHex of the text after those NULs, up to CR or LF.
  std::array<std::uint8_t, 41> text{};  ///< Its start, one byte more than a quote shows.
  std::size_t size = 0;
};

/// The memory that a listing's records fill, as the converters write them: a RecordWriter
/// that marks the addresses of each data record and keeps the start address.
class MemoryMap {
 public:
  /// Marks the addresses of `bytes`; their digits are not needed.
  void WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes,
                       std::span<const std::uint8_t> digits);
  void WriteEndRecord(std::uint16_t startAddress) { startAddress_ = startAddress; }

  /// Back to no address written and start address 0000.
  void Clear();

  /// One line per run of consecutive written addresses, "XXXX-YYYY", a tab and the number of
  /// bytes, in address order; then "start XXXX". Each line ends with LF.
  std::string Text() const;

 private:
  std::bitset<0x10000> written_;
  std::uint16_t startAddress_ = 0;
};

/// What the first bytes of a file show it to be, when it is not a listing that the lines
/// can be checked in.
enum class FileKind : std::uint8_t {
  Listing,
  Utf16WithMark,  ///< A UTF-16 byte order mark first.
  Utf16,          ///< Every other byte NUL, line after line.
  IntelHex,       ///< Intel HEX records, each with its checksum.
  SRecords,       ///< Motorola S-records, each with its checksum.
  Assembler,      ///< An assembler's listing: an address and bytes at the start of the lines.
};

/// The kind of file whose first bytes are `start`; `whole` says that they are the whole file.
FileKind KindOfFile(std::span<const std::uint8_t> start, bool whole);

/// Reads listings by the converters' own reader and line rules and reports each line that
/// does not give what it seems to, and what the whole listing gives when that is suspect.
class ListingChecker {
 public:
  explicit ListingChecker(WarningSink& sink) : sink_(sink), lines_(*this), builder_(map_) {}

  /// Checks the listing that `file` holds, from its first byte to its end.
  FileRead Check(InputFile& file);

  /// The memory that the last listing checked fills.
  const MemoryMap& Map() const { return map_; }

 private:
  /// What the converters' loop (ConvertListing) shows of each line, and what their line rules hand
  /// the record builder, on its way to the checker.
  class Lines {
   public:
    explicit Lines(ListingChecker& checker) : checker_(checker) {}
    void Line(std::uint64_t line, LineKind kind, const ListingReader<>& reader) {
      checker_.TakeLine(line, kind, reader);
    }
    void Reset() { checker_.Reset(); }
    void SetOrigin(std::uint16_t address) { checker_.SetOrigin(address); }
    void SetStart(std::uint16_t address) { checker_.builder_.SetStart(address); }
    void PutByte(std::uint16_t value) { checker_.PutByte(value); }
    void Finish() { checker_.builder_.Finish(); }

   private:
    ListingChecker& checker_;
  };

  void Reset();
  /// Checks the line that `reader` holds, numbered `line`, before its item goes to the builder.
  void TakeLine(std::uint64_t line, LineKind kind, const ListingReader<>& reader);
  void SetOrigin(std::uint16_t address);
  void PutByte(std::uint16_t value);

  // The checks of one line, in their order of precedence: CheckLine says which comes first.
  void CheckLine(std::span<const std::uint8_t> line, LineKind kind, std::uint16_t value,
                 std::uint64_t skipped);
  bool CheckNul(std::span<const std::uint8_t> line, LineKind kind, std::uint16_t value,
                std::uint64_t skipped);
  void CheckText(std::span<const std::uint8_t> line, LineKind kind, std::uint16_t value,
                 std::uint64_t skipped);
  void CheckPieces(std::span<const std::uint8_t> line, LineKind kind, std::uint16_t value);
  void CheckStartLine(std::span<const std::uint8_t> line, std::uint16_t value);
  void CheckDataLine(std::span<const std::uint8_t> line, std::uint16_t value);
  void CheckAddressLine(std::span<const std::uint8_t> line, LineKind kind, std::uint16_t value);
  void CheckIgnoredLine(std::span<const std::uint8_t> line);
  /// The quote of `text`, a piece of the current line, with the byte order mark before it.
  std::string QuoteOf(std::span<const std::uint8_t> text) const;
  /// " starts with " and `what`, after the byte order mark that the line starts with.
  std::string StartsWith(std::string_view what) const;
  void CheckWholeFile(FileKind file, std::uint64_t loneLf, std::uint64_t subLine,
                      std::uint64_t afterEnd, std::span<const std::uint8_t> lost);
  /// Hands a warning to the sink, its text made by `text` only when the sink needs it; held
  /// back while a short start line waits to be told a slip or not.
  template <class Text>
  void Emit(std::uint64_t line, Kind kind, Text&& text);
  void Send(Warning warning);
  /// The part of the current line that the reader skipped and that matters, if any.
  const LineTail* TailOfLine();
  /// Once the line after a start line of one or two digits shows whether it was meant as a
  /// byte (`byteFollows`): its warning, then those held back since.
  void SettleShortStart(bool byteFollows);

  WarningSink& sink_;
  Lines lines_;
  MemoryMap map_;
  RecordBuilder<MemoryMap> builder_;
  FileKind fileKind_ = FileKind::Listing;  // of the file being checked
  std::uint64_t line_ = 0;
  std::uint64_t skipped_ = 0;  // the reader's SkippedBytes after the line before
  std::uint64_t dataBytes_ = 0;
  bool notText_ = false;             // the file is no listing: its lines are not looked at
  std::uint64_t harmfulLfLine_ = 0;  // the first line whose lone LFs change what it gives
  std::uint16_t lastDataAddress_ = 0;
  bool marked_ = false;  // the current line starts with a UTF-8 byte order mark, passed over
  const std::vector<LineTail>* tails_ = nullptr;  // of the file being checked
  std::size_t nextTail_ = 0;
  // The last start line and its address, for a second one that sets another.
  std::uint64_t startLine_ = 0;
  std::uint16_t startAddress_ = 0;
  // A start line of one or two digits ($05) among data lines, a 6502 habit for a byte: said
  // once the next line that gives something is a data line; 0 while none waits.
  std::uint64_t shortStartLine_ = 0;
  std::string shortStartText_;
  std::vector<Warning> held_;
  // The byte last written at each address, to tell an overlap of the same byte.
  std::array<std::uint8_t, 0x10000> byteAt_{};
  bool originSinceData_ = false;
  // The line that last wrote each address, 0 for none.
  std::array<std::uint64_t, 0x10000> writtenBy_{};
  // The run of bytes written again that the last data byte belongs to; none while count is 0.
  struct Overlap {
    std::uint16_t first = 0;
    std::uint64_t count = 0;
  } overlap_;
};

}  // namespace hexconv::lstcheck
