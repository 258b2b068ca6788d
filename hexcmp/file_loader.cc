// SPDX-License-Identifier: MIT
// A file of any kind that the project reads, into a SparseImage: hex files by the tools' one
// reader of them, listings by the converters' reader, binaries as they are.

#include "hexcmp/file_loader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>

#include "core/convert_listing.h"
#include "core/listing_reader.h"
#include "core/record_builder.h"
#include "frame/block_input.h"
#include "frame/record_formats.h"
#include "hexfile/hex_file_reader.h"

namespace hexconv::hexcmp {

namespace {

std::string TooMuch() {
  return "the file holds more than " + std::to_string(MaxFileData >> 20) +
         " MiB of data, more than any chip hexcmp compares";
}

/// A record writer behind the converters' record builder that puts each record into the image.
struct ImageSink {
  SparseImage& image;
  std::uint16_t start = 0;

  /// The listing's addresses run on from FFFF to 0000, as the converters' records do.
  void WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes,
                       std::span<const std::uint8_t> /*digits*/) {
    const std::size_t fits = std::min<std::size_t>(bytes.size(), 0x10000U - address);
    image.Put(address, bytes.first(fits));
    image.Put(0, bytes.subspan(fits));
  }
  void WriteEndRecord(std::uint16_t startAddress) { start = startAddress; }
};

/// A listing, as romimage and the converters read it, with its lines counted.
LoadVerdict LoadListing(BlockInput& input, LoadedFile& loaded) {
  const auto reader = std::make_unique<ListingReader<>>(input);
  ImageSink sink{loaded.image};
  RecordBuilder<ImageSink> builder(sink);
  builder.Reset();
  bool started = false;
  while (!reader->AtEndOfInput()) {
    if (const auto units = reader->DataLineUnits(); !units.empty()) {
      const std::size_t taken = builder.PutDataLines(units);
      if (taken > 0) {
        reader->TakeUnits(taken);
        loaded.lines += taken;
        continue;
      }
    }
    ++loaded.lines;
    const LineKind kind = KindOfLine(reader->ReadListingLine());
    started = started || kind == LineKind::Start;
    PutListingLine(builder, kind, reader->LineValue());
  }
  builder.Finish();
  if (input.Failed()) return {LoadVerdict::Kind::ReadFailed, 0, {}, input.FailureCode()};
  if (started) loaded.start = sink.start;
  return {};
}

/// A hex file's data into the image, which takes no more than MaxFileData.
class ImageOfRecords final : public HexSink {
 public:
  explicit ImageOfRecords(LoadedFile& loaded) : loaded_(loaded) {}

  std::string PutData(std::uint32_t address, std::span<const std::uint8_t> bytes,
                      std::uint64_t /*line*/) override {
    loaded_.image.Put(address, bytes);
    return loaded_.image.Size() <= MaxFileData ? std::string() : TooMuch();
  }
  void PutRemark(std::string_view /*text*/) override {}
  /// A start address of 0000 that an end record holds only as its field is none.
  std::string SetStart(std::uint32_t address, bool meant, std::string /*where*/) override {
    if (meant) loaded_.start = address;
    return {};
  }
  int Failure() const override { return 0; }

 private:
  LoadedFile& loaded_;
};

/// A hex file, as hexlist and romimage read it, at 32 bits of address.
LoadVerdict LoadRecords(BlockInput& input, LoadedFile& loaded) {
  if (input.Failed()) return {LoadVerdict::Kind::ReadFailed, 0, {}, input.FailureCode()};
  ImageOfRecords sink(loaded);
  // Its blocks are too large for a stack.
  const auto reader = std::make_unique<HexFileReader>(sink, HexAddresses::Memory);
  FileVerdict verdict = reader->Read(input, {});
  loaded.lines = reader->Records();
  const RecordFormat* format = reader->Format();
  loaded.kind = format != nullptr && format->mark == RecordFormats::Rows[1].mark
                    ? FileKind::SRecords
                    : FileKind::IntelHex;
  switch (verdict.kind) {
    case FileVerdict::Kind::Read:
      return {};
    case FileVerdict::Kind::Fault:
      return {LoadVerdict::Kind::Fault, verdict.line, std::move(verdict.text), 0};
    case FileVerdict::Kind::ReadFailed:
      break;
  }
  // The block input's failed read carries no code: the file's own is kept in the input.
  return {LoadVerdict::Kind::ReadFailed, 0, {}, input.FailureCode()};
}

LoadVerdict LoadBinary(InputFile& file, std::uint32_t address, LoadedFile& loaded) {
  loaded.kind = FileKind::Binary;
  loaded.loadedAt = address;
  std::uint64_t next = address;
  // Each read goes straight into the image; one past its limits, into a byte of its own.
  std::array<std::uint8_t, 1> beyond{};
  for (;;) {
    const std::uint64_t most = std::min({std::uint64_t{BlockInput::BlockSize}, AddressSpace - next,
                                         MaxFileData - (next - address)});
    const std::span<std::uint8_t> room =
        most > 0
            ? loaded.image.Room(static_cast<std::uint32_t>(next), static_cast<std::size_t>(most))
            : std::span(beyond);
    const IoResult result = file.Read(room);
    const std::size_t count =
        result.status == IoStatus::Done ? std::min(result.count, room.size()) : 0;
    if (most > 0) loaded.image.Keep(count);
    if (result.status != IoStatus::Done) return {LoadVerdict::Kind::ReadFailed, 0, {}, result.code};
    if (count == 0) return {};
    if (most == 0 && next == AddressSpace) {
      return {LoadVerdict::Kind::Fault, 0,
              "the file's byte " + std::to_string(AddressSpace - address + 1) +
                  " would go past FFFFFFFF",
              0};
    }
    if (most == 0) return {LoadVerdict::Kind::Fault, 0, TooMuch(), 0};
    next += count;
  }
}

}  // namespace

std::string_view KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Listing:
      return "listing";
    case FileKind::IntelHex:
      return "Intel HEX";
    case FileKind::SRecords:
      return "S-records";
    case FileKind::Binary:
      break;
  }
  return "binary";
}

LoadVerdict LoadFile(InputFile& file, std::optional<std::uint32_t> binaryAt, LoadedFile& loaded) {
  if (binaryAt) return LoadBinary(file, *binaryAt, loaded);
  // The block is too large for a stack.
  const auto input = std::make_unique<BlockInput>(file);
  if (IsHexFile(input->Start(HexFileSample))) return LoadRecords(*input, loaded);
  loaded.kind = FileKind::Listing;
  return LoadListing(*input, loaded);
}

}  // namespace hexconv::hexcmp
