// SPDX-License-Identifier: MIT
#include "romimage/image.h"

#include <algorithm>

#include "core/convert_listing.h"
#include "core/listing_reader.h"
#include "frame/block_input.h"

namespace hexconv::romimage {

void RomMemory::WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes,
                                std::span<const std::uint8_t> /*digits*/) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto at = static_cast<std::uint16_t>(address + i);
    const std::uint8_t byte = bytes[i];
    if (written_[at] != 0 && image_[at] != byte && !keepLater_ && conflictLater_[at] == 0) {
      conflictEarlier_[at] = line_[at];
      conflictLater_[at] = pending_[at];
      conflictEarlierByte_[at] = image_[at];
      conflictLaterByte_[at] = byte;
    }
    // The first line that wrote the address is the one an error about it names.
    if (written_[at] == 0) line_[at] = pending_[at];
    image_[at] = byte;
    written_[at] = 1;
  }
}

void RomMemory::Clear(bool keepLater) {
  keepLater_ = keepLater;
  written_.fill(0);
  conflictLater_.fill(0);
}

Conflict RomMemory::FirstConflict(std::uint32_t first, std::uint32_t size) const {
  Conflict conflict;
  for (std::uint32_t address = first; address < first + size; ++address) {
    const auto at = static_cast<std::uint16_t>(address);
    const std::uint64_t later = conflictLater_[at];
    if (later != 0 && (conflict.later == 0 || later < conflict.later)) {
      conflict = {at, conflictEarlierByte_[at], conflictLaterByte_[at], conflictEarlier_[at],
                  later};
    }
  }
  return conflict;
}

void ListingLoader::Reset() {
  memory_.Clear(keepLater_);
  builder_.Reset();
  line_ = 0;
  loneLfs_ = 0;
}

namespace {

/// The loader's builder as ConvertListing takes one file of several, and what it shows of the
/// lines: the builder's address goes on from the file before, and only the last file's end
/// closes the memory (ListingLoader::Finish). Each data line's number is claimed for the
/// address its byte goes to before the builder takes it, since a record that it closes on the
/// way may hold the byte. A run of lines is claimed whole: a claim of a line that the builder
/// does not take is made again by the line that does write the address, before any record
/// holds it.
struct FileOfMany {
  RomMemory& memory;
  RecordBuilder<RomMemory>& builder;

  void Reset() {}
  void SetOrigin(std::uint16_t address) { builder.SetOrigin(address); }
  void SetStart(std::uint16_t /*address*/) {}  // a start address has no place in an image
  void PutByte(std::uint16_t value) { builder.PutByte(value); }
  std::size_t PutDataLines(std::span<const std::uint8_t> units) {
    return builder.PutDataLines(units);
  }
  void Finish() {}

  void Line(std::uint64_t line, LineKind kind, const ListingReader<>& /*reader*/) {
    if (kind == LineKind::Data) memory.Claim(builder.CurrentAddress(), line);
  }
  void DataLines(std::uint64_t line, std::span<const std::uint8_t> units) {
    const std::uint16_t address = builder.CurrentAddress();
    for (std::size_t i = 0; i < units.size() / 4; ++i) {
      memory.Claim(static_cast<std::uint16_t>(address + i), line + i);
    }
  }
};

/// A file whose lone LF bytes are counted as its blocks are read, for the hint of a listing that
/// gives nothing because its lines run together.
class LfCountingInput final : public BlockInput {
 public:
  LfCountingInput(InputFile& file, std::uint64_t& loneLfs) : BlockInput(file), loneLfs_(loneLfs) {}

 private:
  /// Each byte against the one before it, with no branch and counted in a local, so that the
  /// compiler takes the block many bytes at a time: a byte at a time, with the count and the
  /// last byte stored to the members, this loop took a third of a run.
  void Observe(std::span<const std::uint8_t> bytes) override {
    if (bytes.empty()) return;
    std::uint64_t lone = bytes[0] == Lf && !afterCr_ ? 1 : 0;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
      lone += static_cast<std::uint64_t>(bytes[i] == Lf) &
              static_cast<std::uint64_t>(bytes[i - 1] != Cr);
    }
    loneLfs_ += lone;
    afterCr_ = bytes.back() == Cr;
  }

  std::uint64_t& loneLfs_;
  bool afterCr_ = false;
};

}  // namespace

std::string ListingLoader::HexInMemory::PutData(std::uint32_t address,
                                                std::span<const std::uint8_t> bytes,
                                                std::uint64_t line) {
  // The reader gives 16 bits of address, as HexAddresses::Listing says.
  const auto at = static_cast<std::uint16_t>(address);
  // A record of no data moves nothing, as in hexlist's listing.
  if (bytes.empty()) return {};
  // A binary's bytes have no line: the file is one.
  const std::uint64_t claimed = before_ + std::max<std::uint64_t>(line, 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    memory_.Claim(static_cast<std::uint16_t>(at + i), claimed);
  }
  memory_.WriteDataRecord(at, bytes, {});
  next_ = static_cast<std::uint16_t>(at + bytes.size());
  return {};
}

template <class Read>
FileVerdict ListingLoader::LoadRecords(const Read& read) {
  // The listing's bytes so far go into the memory first, so that later and earlier stay so.
  builder_.FlushRecord();
  hexSink_.StartFile(line_);
  FileVerdict verdict = read(*hexReader_);
  line_ += std::max<std::uint64_t>(hexReader_->Lines(), 1);
  if (const auto next = hexSink_.Next()) builder_.SetOrigin(*next);
  return verdict;
}

FileVerdict ListingLoader::Load(InputFile& file, std::string_view name) {
  const std::uint64_t loneLfs = loneLfs_;
  LfCountingInput input(file, loneLfs_);
  if (IsHexFile(input.Start(HexFileSample))) {
    FileVerdict verdict =
        LoadRecords([&](HexFileReader& reader) { return reader.Read(input, name); });
    // A hex file's lines may end with LF alone; the block input holds a failed read's code.
    loneLfs_ = loneLfs;
    if (verdict.kind == FileVerdict::Kind::ReadFailed) verdict.code = input.FailureCode();
    return verdict;
  }
  ListingReader reader(input);
  FileOfMany lines{memory_, builder_};
  line_ = ConvertListing(reader, lines, lines, line_);
  const FileRead read = input.Read();
  if (read.read) return {};
  return {FileVerdict::Kind::ReadFailed, 0, {}, read.code};
}

FileVerdict ListingLoader::LoadBinary(InputFile& file, std::uint32_t& address) {
  return LoadRecords([&](HexFileReader& reader) { return reader.ReadBinary(file, address); });
}

}  // namespace hexconv::romimage
