// SPDX-License-Identifier: MIT
// A file of any kind that the project reads, into a SparseImage: hex files line by line by the
// formats' own parsers, listings by the converters' reader, binaries as they are.

#include "hexcmp/file_loader.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "core/convert_listing.h"
#include "core/hex.h"
#include "core/listing_reader.h"
#include "core/record_builder.h"
#include "frame/block_input.h"
#include "frame/record_formats.h"

namespace hexconv::hexcmp {

namespace {

/// The longest line that is looked at as a record; every record is shorter.
constexpr std::size_t MaxHexLine = 1024;

/// The bytes of the start of a file that its kind is told from.
constexpr std::size_t SampleSize = 4096;

/// The fewest characters of a record: Intel HEX's shortest is 11, an S-record's 10.
constexpr std::size_t ShortestRecord = 10;

bool IsBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t'; }

/// What may follow the Ctrl-Z that ends a hex file: more of them, NUL padding, blanks, line ends.
bool IsPadding(std::uint8_t byte) {
  return byte == Sub || byte == 0 || byte == Cr || byte == Lf || IsBlank(byte);
}

std::span<const std::uint8_t> WithoutTrailingBlanks(std::span<const std::uint8_t> line) {
  while (!line.empty() && IsBlank(line.back())) line = line.first(line.size() - 1);
  return line;
}

std::string TooMuch() {
  return "the file holds more than " + std::to_string(MaxFileData >> 20) +
         " MiB of data, more than any chip hexcmp compares";
}

/// The kind of file whose start is `start`: records when its first line that is not empty is
/// one, a listing otherwise (a listing's origin line, ":E000", is too short for a record).
FileKind KindOf(std::span<const std::uint8_t> start) {
  std::span<const std::uint8_t> line;
  while (line.empty() && !start.empty()) {
    const auto end = std::ranges::find_if(start, [](std::uint8_t b) { return b == Cr || b == Lf; });
    const auto length = static_cast<std::size_t>(end - start.begin());
    line = WithoutTrailingBlanks(start.first(length));
    start = start.subspan(std::min(length + 1, start.size()));
  }
  if (line.size() < ShortestRecord) return FileKind::Listing;
  if (!std::all_of(line.begin() + 1, line.end(), [](std::uint8_t b) { return IsHexDigit(b); })) {
    return FileKind::Listing;
  }
  if (line.front() == RecordFormats::Rows[0].mark) return FileKind::IntelHex;
  if (line.front() == RecordFormats::Rows[1].mark) return FileKind::SRecords;
  return FileKind::Listing;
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

/// Reads a hex file's lines, as hexlist does: lines end with CR LF, LF or CR; blanks may end a
/// line, and a Ctrl-Z may end the file.
class HexLoader {
 public:
  /// The format is the one whose mark starts the file's first line that is not empty: every
  /// line is read as its records, as no other first line makes the file a hex file.
  HexLoader(LoadedFile& loaded, FileKind kind) : loaded_(loaded) {
    formats_.Start(RecordFormats::Rows[kind == FileKind::IntelHex ? 0 : 1].mark);
  }

  LoadVerdict Load(BlockInput& input) {
    std::vector<std::uint8_t> block(BlockInput::BlockSize);
    for (;;) {
      const IoResult result = input.Read(block);
      // The block input's failed read carries no code: the file's own is kept in the input.
      if (result.status != IoStatus::Done)
        return {LoadVerdict::Kind::ReadFailed, 0, {}, input.FailureCode()};
      if (result.count == 0) break;
      if (!Take(std::span(block.data(), std::min(result.count, block.size())))) return verdict_;
    }
    if (!EndOfFile()) return verdict_;
    return {};
  }

 private:
  bool Take(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      if (afterSub_) {
        if (!IsPadding(byte)) {
          line_ = subLine_;
          return Fault("text after the Ctrl-Z that ends the file");
        }
        continue;
      }
      if (afterCr_ && byte == Lf) {
        afterCr_ = false;
        continue;
      }
      afterCr_ = false;
      if (byte == Cr || byte == Lf || byte == Sub) {
        ++line_;
        if (!Line()) return false;
        afterCr_ = byte == Cr;
        afterSub_ = byte == Sub;
        subLine_ = line_;
        continue;
      }
      if (text_.size() == MaxHexLine) {
        if (IsBlank(byte)) continue;
        ++line_;
        return Fault("the line is longer than any record (over " + std::to_string(MaxHexLine) +
                     " characters)");
      }
      text_.push_back(byte);
    }
    return true;
  }

  bool EndOfFile() {
    if (!text_.empty()) {
      ++line_;
      if (!Line()) return false;
    }
    line_ = std::max<std::uint64_t>(line_, 1);
    const std::string_view fault = formats_.EndOfFile();
    return fault.empty() || Fault(std::string(fault));
  }

  bool Line() {
    const auto line = WithoutTrailingBlanks(text_);
    if (line.empty()) {
      text_.clear();
      return true;
    }
    ++loaded_.lines;
    const ParsedRecord record = formats_.Read(line, line_);
    text_.clear();
    return Hand(record);
  }

  bool Hand(const ParsedRecord& record) {
    if (!record.fault.empty()) return Fault(record.fault);
    if (record.kind == ParsedRecord::Kind::End && (record.address != 0 || record.wide)) {
      loaded_.start = record.address;
    }
    if (record.kind != ParsedRecord::Kind::Data || record.size == 0) return true;
    const auto data = record.Data();
    if (!record.wide) {
      // An address of 16 bits runs on from FFFF to 0000, as the converters write a record
      // past FFFF.
      const std::size_t fits = std::min<std::size_t>(data.size(), 0x10000U - record.address);
      loaded_.image.Put(record.address, data.first(fits));
      loaded_.image.Put(0, data.subspan(fits));
    } else if (record.address + std::uint64_t{data.size()} > AddressSpace) {
      return Fault("the data runs past FFFFFFFF");
    } else {
      loaded_.image.Put(record.address, data);
    }
    return loaded_.image.Size() <= MaxFileData || Fault(TooMuch());
  }

  bool Fault(std::string text) {
    verdict_ = {LoadVerdict::Kind::Fault, line_, std::move(text), 0};
    return false;
  }

  LoadedFile& loaded_;
  LoadVerdict verdict_;
  RecordFormats formats_;
  std::vector<std::uint8_t> text_;  // the line so far; blanks past MaxHexLine are not kept
  std::uint64_t line_ = 0;
  bool afterCr_ = false;
  bool afterSub_ = false;
  std::uint64_t subLine_ = 0;
};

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
  loaded.kind = KindOf(input->Start(SampleSize));
  if (loaded.kind == FileKind::Listing) return LoadListing(*input, loaded);
  if (input->Failed()) return {LoadVerdict::Kind::ReadFailed, 0, {}, input->FailureCode()};
  return HexLoader(loaded, loaded.kind).Load(*input);
}

}  // namespace hexconv::hexcmp
