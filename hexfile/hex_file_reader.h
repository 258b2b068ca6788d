// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/parsed_record.h"
#include "frame/host.h"
#include "frame/options.h"
#include "frame/record_formats.h"
#include "frame/values.h"

namespace hexconv {

/// How the reading of one file ended: read, refused for a fault, or cut short by the system.
struct FileVerdict {
  enum class Kind : std::uint8_t {
    Read,        ///< The whole file was read and handed on, or the listing failed to take it.
    Fault,       ///< The file is not what it must be: `text` says why, at `line`.
    ReadFailed,  ///< A read failed with the system's `code`.
  };
  Kind kind = Kind::Read;
  std::uint64_t line = 0;  ///< The line of a fault, 1 for the first; 0 in a binary file.
  std::string text;
  int code = 0;
};

/// The addresses that a reader hands its HexSink, as the tool holds them.
enum class HexAddresses : std::uint8_t {
  /// 16 bits, as a listing holds them (hexlist, romimage): data of a record that runs past FFFF
  /// goes on at 0000, within its segment under an 02 record; wider data or a wider start
  /// address is a fault.
  Listing,
  /// 32 bits, as a chip or a dump holds them (hexcmp): data of a 16-bit address that runs past
  /// FFFF goes on at 0000, handed on in two pieces; wider data is held where it says, and
  /// past FFFFFFFF is a fault; a 32-bit end record's start (S7, S8) counts even when it is 0.
  Memory,
};

/// What a hex file's data goes into: hexlist's listing, romimage's memory, hexcmp's image.
/// Abstract so that one reader, compiled once, serves every tool, and a test can record what it
/// is handed.
class HexSink {
 public:
  virtual ~HexSink() = default;

  /// Takes `bytes` from `address` on, given by line `line` of the file (from 1; 0 in a binary
  /// file, which has no lines): with HexAddresses::Listing the bytes after FFFF go on at 0000,
  /// with Memory they end at or below FFFFFFFF. Returns why they cannot be taken (a fault at
  /// that line), or nothing.
  virtual std::string PutData(std::uint32_t address, std::span<const std::uint8_t> bytes,
                              std::uint64_t line) = 0;

  /// Takes the printable text of an S0 header.
  virtual void PutRemark(std::string_view text) = 0;

  /// Takes the start address that the line `where` (FILE:LINE) gives, `meant` when a start
  /// record or an end record's address other than 0000 gives it (or, with HexAddresses::Memory,
  /// a 32-bit end record); returns why it cannot be taken (a fault at that line), or nothing.
  virtual std::string SetStart(std::uint32_t address, bool meant, std::string where) = 0;

  /// The system's code of a failure that stops the reading (a failed write), or 0.
  virtual int Failure() const = 0;
};

/// Reads hex files strictly, a block at a time, and hands their data to a HexSink: records of
/// any of the RecordFormats, each line read by its format's parser, as the first record tells,
/// with their addresses as HexAddresses says; or raw binary files. Lines end with CR LF, LF or CR;
/// blanks may end a line, and a Ctrl-Z may end the file.
class HexFileReader {
 public:
  explicit HexFileReader(HexSink& sink, HexAddresses addresses = HexAddresses::Listing)
      : sink_(sink), addresses_(addresses) {}

  /// Reads `file`, named `name` in a fault about another file, as Intel HEX or S-records.
  FileVerdict Read(InputFile& file, std::string_view name);

  /// Reads `file` as raw bytes loaded from `address` on, and moves `address` past them.
  FileVerdict ReadBinary(InputFile& file, std::uint32_t& address);

  /// The lines of the file read so far, or up to its fault; at least 1 once it has ended.
  std::uint64_t Lines() const { return line_; }

  /// The records of the file read so far: its lines that are not empty.
  std::uint64_t Records() const { return records_; }

  /// The format of the file's records, once its first record has shown it.
  const RecordFormat* Format() const { return formats_.Started() ? &formats_.Row() : nullptr; }

  /// The longest line that is looked at as a record; every record is shorter.
  static constexpr std::size_t MaxHexLine = 1024;

 private:
  void Reset();
  bool Take(std::span<const std::uint8_t> bytes);
  bool Append(std::span<const std::uint8_t> bytes);
  bool Line(std::span<const std::uint8_t> line);
  bool PendingLine();
  bool Overlong(std::span<const std::uint8_t> line);
  bool EndOfFile();
  bool Hand(const ParsedRecord& record);
  bool PutData(const ParsedRecord& record);
  bool PutMemory(const ParsedRecord& record);
  bool Put(std::uint32_t address, std::span<const std::uint8_t> bytes);
  bool FitsStart(const ParsedRecord& record);
  bool TakeStart(const ParsedRecord& record);
  bool NotARecord(std::span<const std::uint8_t> line);
  bool Fault(std::string text);

  HexSink& sink_;
  HexAddresses addresses_;
  FileVerdict verdict_;
  RecordFormats formats_;      // the parser of the file's format, once its first record shows it
  std::uint64_t line_ = 0;     // lines so far
  std::uint64_t records_ = 0;  // lines that are not empty, so far
  std::string_view name_;      // the file's name
  std::optional<std::uint32_t> segment_;  // the base of an 02 record in force
  std::uint64_t startLine_ = 0;           // the line of the file's 03 or 05 record
  bool afterCr_ = false;   // the last byte ended a line with CR: an LF next is its end
  bool afterSub_ = false;  // a Ctrl-Z has ended the records
  std::uint64_t subLine_ = 0;
  // The start of a line that a block ends within; blanks past MaxHexLine are not kept.
  std::size_t partial_ = 0;
  std::array<std::uint8_t, MaxHexLine> lineBuffer_{};
  std::array<std::uint8_t, std::size_t{1} << 16> block_{};
};

/// Whether the file that starts with `start` is a hex file: its first line that is not empty is
/// a record of one of the RecordFormats, its mark and then hex digits alone, ten characters or
/// more (a listing's origin line, ":E000", is too short for one). A UTF-8 byte order mark or
/// UTF-16 text does not hide the record, so that the reader names the encoding.
bool IsHexFile(std::span<const std::uint8_t> start);

/// The bytes of a file's start that IsHexFile is given: enough for any first record.
inline constexpr std::size_t HexFileSample = 4096;

/// The option that reads every file as raw bytes, as hexlist and romimage take it.
inline constexpr OptionRow BinaryOption{"binary",
                                        0,
                                        "ADDR",
                                        "read the files as raw bytes, the first loaded at ADDR\n"
                                        "(1 to 4 hex digits, such as E000 or 0xE000) and each\n"
                                        "next one right after it",
                                        AddressValue<4>,
                                        AddressHint};

}  // namespace hexconv
