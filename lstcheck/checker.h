// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/convert_listing.h"
#include "core/host.h"
#include "core/record_builder.h"
#include "core/record_writer.h"

namespace hexconv::lstcheck {

/// One finding about a listing: the line it is about (1 for the first), its kind, a short
/// stable name such as "data-text", and what the line gives and how to write it instead.
struct Warning {
  std::uint64_t line = 0;
  std::string_view kind;
  std::string text;
};

/// Where the checker's findings go: those of single lines in the order of their lines, then
/// those that need the whole file (line-ends, after-end, empty).
struct WarningSink {
  virtual ~WarningSink() = default;
  virtual void Warn(const Warning& warning) = 0;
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

/// Reads listings by the converters' own reader and line rules and reports each line that
/// does not give what it seems to, and what the whole listing gives when that is suspect.
class ListingChecker {
 public:
  explicit ListingChecker(WarningSink& sink) : sink_(sink), builder_(map_) {}

  /// How a check ended.
  struct Outcome {
    bool read = true;  ///< False when a read of the file failed; `code` is the system's.
    int code = 0;
  };

  /// Checks the listing that `file` holds, from its first byte to its end.
  Outcome Check(InputFile& file);

  /// The memory that the last listing checked fills.
  const MemoryMap& Map() const { return map_; }

  // What the record builder is handed while a listing is read; for the converters' line
  // rules, which call them.
  void Reset();
  void SetOrigin(std::uint16_t address);
  void SetStart(std::uint16_t address) { builder_.SetStart(address); }
  void PutByte(std::uint16_t value);
  void Finish();

 private:
  void CheckLine(std::span<const std::uint8_t> line, LineKind kind, std::uint16_t value,
                 std::uint64_t skipped);
  void CheckIgnoredLine(std::span<const std::uint8_t> line, std::span<const std::uint8_t> text);
  void CheckAfterEnd(std::uint64_t loneLf, std::uint64_t subLine, std::uint64_t afterEnd);
  void Emit(std::uint64_t line, std::string_view kind, std::string text);

  WarningSink& sink_;
  MemoryMap map_;
  RecordBuilder<MemoryMap> builder_;
  std::uint64_t line_ = 0;
  bool gaveData_ = false;
  bool notText_ = false;             // the file is UTF-16: the rest of it is not looked at
  std::uint64_t harmfulLfLine_ = 0;  // the first line whose lone LFs change what it gives
  std::uint16_t lastDataAddress_ = 0;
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
