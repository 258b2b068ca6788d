// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/record_builder.h"
#include "core/record_writer.h"
#include "frame/block_input.h"
#include "frame/host.h"
#include "hexfile/hex_file_reader.h"

namespace hexconv::romimage {

/// Two lines that write one address with two different bytes: `earlier` and `later` count
/// the lines of all the listings read, from 1; `later` is 0 while there is none.
struct Conflict {
  std::uint16_t address = 0;
  std::uint8_t earlierByte = 0;
  std::uint8_t laterByte = 0;
  std::uint64_t earlier = 0;
  std::uint64_t later = 0;
};

/// The 65,536 addresses as a listing's records fill them: a record writer behind the
/// converters' record builder that keeps each address's byte, whether it was written, and the
/// line that wrote it. The builder is told each data line's number first (Claim), so that the
/// records it writes later carry their lines.
class RomMemory {
 public:
  /// Keeps `bytes` from `address` on; their digits are not needed.
  void WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes,
                       std::span<const std::uint8_t> digits);
  /// A start address has no place in an image.
  void WriteEndRecord(std::uint16_t /*startAddress*/) {}

  /// Back to no address written; `keepLater`: a later byte for an address replaces an earlier
  /// one, as loaders do, instead of making a Conflict.
  void Clear(bool keepLater);

  /// The data line numbered `line` gives the byte at `address`.
  void Claim(std::uint16_t address, std::uint64_t line) { pending_[address] = line; }

  bool Written(std::uint16_t address) const { return written_[address] != 0; }
  std::uint8_t Byte(std::uint16_t address) const { return image_[address]; }
  /// The first line that wrote `address`.
  std::uint64_t Line(std::uint16_t address) const { return line_[address]; }
  /// Of the addresses from `first` on, `size` of them, the one whose first two bytes came
  /// first, at the later of their lines; `later` 0 when there is none.
  Conflict FirstConflict(std::uint32_t first, std::uint32_t size) const;

 private:
  bool keepLater_ = false;
  std::array<std::uint8_t, 0x10000> image_{};
  std::array<std::uint8_t, 0x10000> written_{};
  std::array<std::uint64_t, 0x10000> line_{};
  std::array<std::uint64_t, 0x10000> pending_{};
  // The first two bytes for each address that got two (--crop leaves out those outside the
  // image, so each address keeps its own).
  std::array<std::uint64_t, 0x10000> conflictEarlier_{};
  std::array<std::uint64_t, 0x10000> conflictLater_{};
  std::array<std::uint8_t, 0x10000> conflictEarlierByte_{};
  std::array<std::uint8_t, 0x10000> conflictLaterByte_{};
};

/// Reads listings in turn, as one, into a RomMemory: each file by the converters' own loop
/// (ConvertListing) into one record builder, whose address goes on from one file to the next, and
/// each data line's number claimed for its address before the builder takes the byte. A hex file
/// among them (IsHexFile) is read by the reader that hexlist uses, each byte claimed for its
/// record's line, and the next listing goes on after its last record, as after the listing that
/// hexlist makes of it; a binary is read whole, as one line.
class ListingLoader {
 public:
  explicit ListingLoader(RomMemory& memory)
      : memory_(memory),
        builder_(memory),
        hexSink_(memory),
        hexReader_(std::make_unique<HexFileReader>(hexSink_)) {}

  /// Starts again with no line read and the builder as at a new run; `keepLater` as for
  /// RomMemory::Clear.
  void Reset(bool keepLater) {
    keepLater_ = keepLater;
    Reset();
  }
  /// The same, with the rule for an address written twice as it was.
  void Reset();

  /// Reads `file`, named `name`, from its first byte to its end (a SUB byte, or the end of the
  /// file): a listing, or a hex file, whose fault ends the reading.
  FileVerdict Load(InputFile& file, std::string_view name);

  /// Reads `file` as raw bytes loaded from `address` on, and moves `address` past them.
  FileVerdict LoadBinary(InputFile& file, std::uint32_t& address);

  /// Closes the last record: the memory is then complete.
  void Finish() { builder_.Finish(); }

  /// The lines read so far, in all files.
  std::uint64_t Lines() const { return line_; }

  /// The LF bytes read so far, in all listings, that no CR comes just before: no line ends there.
  std::uint64_t LoneLfs() const { return loneLfs_; }

 private:
  /// A hex file's data into the memory, each byte claimed for its line counted over all files.
  class HexInMemory final : public HexSink {
   public:
    explicit HexInMemory(RomMemory& memory) : memory_(memory) {}

    std::string PutData(std::uint32_t address, std::span<const std::uint8_t> bytes,
                        std::uint64_t line) override;
    void PutRemark(std::string_view /*text*/) override {}
    /// A start address has no place in an image, whichever files give one.
    std::string SetStart(std::uint32_t /*address*/, bool /*meant*/,
                         std::string /*where*/) override {
      return {};
    }
    int Failure() const override { return 0; }

    /// A file starts after the `before` lines of the files before it.
    void StartFile(std::uint64_t before) {
      before_ = before;
      next_.reset();
    }
    /// The address after the file's last record so far; none before its first.
    std::optional<std::uint16_t> Next() const { return next_; }

   private:
    RomMemory& memory_;
    std::uint64_t before_ = 0;
    std::optional<std::uint16_t> next_;
  };

  /// Reads a hex file or a binary by `read`, its lines after those read so far.
  template <class Read>
  FileVerdict LoadRecords(const Read& read);

  RomMemory& memory_;
  RecordBuilder<RomMemory> builder_;
  HexInMemory hexSink_;
  // Its blocks are too large for a stack.
  std::unique_ptr<HexFileReader> hexReader_;
  std::uint64_t line_ = 0;
  std::uint64_t loneLfs_ = 0;
  bool keepLater_ = false;
};

}  // namespace hexconv::romimage
