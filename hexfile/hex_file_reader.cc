// SPDX-License-Identifier: MIT
#include "hexfile/hex_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/hex.h"
#include "core/text.h"

namespace hexconv {

namespace {

/// The first address that a 16-bit listing cannot hold.
constexpr std::uint32_t AddressSpace = 0x10000;

/// The last address of 32 bits.
constexpr std::uint64_t LastWideAddress = 0xFFFFFFFF;

/// What a line of NUL bytes is: what some tools pad a file with, where only a Ctrl-Z before it
/// says that the records have ended.
constexpr std::string_view NulPadding =
    "the line is NUL padding, with no Ctrl-Z before it to end the file's text";

constexpr std::string_view CannotHold = ", past FFFF: a 16-bit listing cannot hold it";

bool IsNul(std::uint8_t byte) { return byte == 0; }

/// `value` in upper-case hex digits, at least four.
std::string Hex(std::uint64_t value) { return HexText(value); }

/// Why a file's first record is none of any format's.
std::string NoFormat() {
  std::string text = "the line is not a record: ";
  for (const RecordFormat& format : RecordFormats::Rows) {
    const bool first = &format == RecordFormats::Rows.data();
    text += first ? "" : ", ";
    text += format.record;
    text += first ? " starts with '" : " with '";
    text += static_cast<char>(format.mark);
    text += "'";
  }
  return text;
}

}  // namespace

void HexFileReader::Reset() {
  verdict_ = {};
  formats_.Reset();
  line_ = 0;
  records_ = 0;
  afterCr_ = false;
  afterSub_ = false;
  subLine_ = 0;
  partial_ = 0;
  segment_.reset();
  startLine_ = 0;
}

bool HexFileReader::Fault(std::string text) {
  verdict_ = {FileVerdict::Kind::Fault, line_, std::move(text), 0};
  return false;
}

FileVerdict HexFileReader::Read(InputFile& file, std::string_view name) {
  Reset();
  name_ = name;
  for (;;) {
    const IoResult result = file.Read(block_);
    if (result.status != IoStatus::Done) return {FileVerdict::Kind::ReadFailed, 0, {}, result.code};
    if (result.count == 0) break;
    if (!Take(std::span(block_.data(), std::min(result.count, block_.size())))) return verdict_;
    if (sink_.Failure() != 0) return verdict_;
  }
  EndOfFile();
  return verdict_;
}

/// Takes the bytes of a block: each line that ends in it, and the start of one that does not.
bool HexFileReader::Take(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    if (afterSub_) {
      if (!std::ranges::all_of(bytes, IsPadding)) {
        line_ = subLine_;
        return Fault("text after the Ctrl-Z that ends the file");
      }
      return true;
    }
    if (afterCr_) {
      afterCr_ = false;
      if (bytes.front() == Lf) {
        bytes = bytes.subspan(1);
        continue;
      }
    }
    const auto end = std::ranges::find_if(
        bytes, [](std::uint8_t byte) { return byte == Cr || byte == Lf || byte == Sub; });
    const auto length = static_cast<std::size_t>(end - bytes.begin());
    if (partial_ > 0 || end == bytes.end()) {
      if (!Append(bytes.first(length))) return false;
      if (end == bytes.end()) return true;
      ++line_;
      if (!PendingLine()) return false;
    } else {
      ++line_;
      if (!Line(bytes.first(length))) return false;
    }
    afterCr_ = *end == Cr;
    afterSub_ = *end == Sub;
    if (afterSub_) subLine_ = line_;
    bytes = bytes.subspan(length + 1);
  }
  return true;
}

/// Keeps the start of a line that a block ends within. More than blanks past MaxHexLine is a
/// fault at once: the line may never end (a file of zero bytes).
bool HexFileReader::Append(std::span<const std::uint8_t> bytes) {
  const std::size_t kept = std::min(bytes.size(), MaxHexLine - partial_);
  std::memcpy(lineBuffer_.data() + partial_, bytes.data(), kept);
  partial_ += kept;
  if (std::ranges::all_of(bytes.subspan(kept), IsBlank)) return true;
  ++line_;
  return Overlong(std::span(lineBuffer_.data(), partial_));
}

/// The line that Append kept.
bool HexFileReader::PendingLine() {
  const bool good = Line(std::span(lineBuffer_.data(), partial_));
  partial_ = 0;
  return good;
}

bool HexFileReader::Overlong(std::span<const std::uint8_t> line) {
  if (std::ranges::all_of(line, IsNul)) return Fault(std::string(NulPadding));
  return Fault("the line is longer than any record (over " + std::to_string(MaxHexLine) +
               " characters)");
}

bool HexFileReader::Line(std::span<const std::uint8_t> line) {
  line = WithoutTrailingBlanks(line);
  if (line.empty()) return true;
  if (line.size() > MaxHexLine || std::ranges::all_of(line, IsNul)) return Overlong(line);
  if (!formats_.Started() && !formats_.Start(line[0])) return NotARecord(line);
  ++records_;
  return Hand(formats_.Read(line, line_));
}

/// A first line of no format's: the names of a file that an editor saved as other text than
/// ASCII (PowerShell 5.1's `>` writes UTF-16), as lstcheck names them, else why it is none.
bool HexFileReader::NotARecord(std::span<const std::uint8_t> line) {
  if (line.size() >= 3 && line[0] == 0xEF && line[1] == 0xBB && line[2] == 0xBF) {
    return Fault("the file starts with a UTF-8 byte order mark; save it without one");
  }
  if (line.size() >= 2 &&
      ((line[0] == 0xFF && line[1] == 0xFE) || (line[0] == 0xFE && line[1] == 0xFF))) {
    return Fault(
        "the file is UTF-16 text (it starts with a UTF-16 byte order mark); save it as ASCII "
        "text");
  }
  if (line.size() >= 2 && (line[0] == 0) != (line[1] == 0)) {
    return Fault(
        "the file looks like UTF-16 text (every other byte is NUL); save it as ASCII text");
  }
  return Fault(NoFormat());
}

bool HexFileReader::EndOfFile() {
  if (partial_ > 0) {
    ++line_;
    if (!PendingLine()) return false;
  }
  line_ = std::max<std::uint64_t>(line_, 1);
  if (!formats_.Started()) return Fault("the file holds no record");
  const std::string_view fault = formats_.EndOfFile();
  return fault.empty() || Fault(std::string(fault));
}

/// Hands what a record holds to the sink, in the addresses that it takes.
bool HexFileReader::Hand(const ParsedRecord& record) {
  if (!record.fault.empty()) return Fault(record.fault);
  switch (record.kind) {
    case ParsedRecord::Kind::Data:
      return PutData(record);
    case ParsedRecord::Kind::Header: {
      // The header's text, but a line end in it must not start a line of the listing.
      std::array<char, ParsedRecord::MaxData> text{};
      std::size_t size = 0;
      for (const std::uint8_t byte : record.Data()) {
        if (byte >= 0x20 && byte < 0x7F) text[size++] = static_cast<char>(byte);
      }
      if (size > 0) sink_.PutRemark(std::string_view(text.data(), size));
      return true;
    }
    case ParsedRecord::Kind::Start:
      startLine_ = line_;
      return FitsStart(record);
    case ParsedRecord::Kind::End:
      return FitsStart(record) && TakeStart(record);
    case ParsedRecord::Kind::Address:
      if (record.type == 2) {
        segment_ = record.address;
      } else {
        segment_.reset();
      }
      return true;
    default:
      // An extended address or a record count, which the parser has taken into account.
      return true;
  }
}

/// A start address, of the end record or of one that the end record carries on.
bool HexFileReader::FitsStart(const ParsedRecord& record) {
  if (addresses_ == HexAddresses::Listing && record.address >= AddressSpace) {
    return Fault("the start address " + record.addressText + std::string(CannotHold));
  }
  return true;
}

/// The start address of the end record, or of the start record before it, which the sink takes
/// or refuses as the start of all the files.
bool HexFileReader::TakeStart(const ParsedRecord& record) {
  const std::uint64_t line = startLine_ != 0 ? startLine_ : line_;
  const bool meant =
      startLine_ != 0 || record.address != 0 || (addresses_ == HexAddresses::Memory && record.wide);
  std::string fault =
      sink_.SetStart(record.address, meant, std::string(name_) + ":" + std::to_string(line));
  if (fault.empty()) return true;
  line_ = line;
  return Fault(std::move(fault));
}

bool HexFileReader::Put(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  std::string refusal = sink_.PutData(address, bytes, line_);
  return refusal.empty() || Fault(std::move(refusal));
}

/// A record's data at 32 bits of address; one of no data moves nothing.
bool HexFileReader::PutMemory(const ParsedRecord& record) {
  const std::span<const std::uint8_t> data = record.Data();
  if (data.empty()) return true;
  if (!record.wide) {
    // An address of 16 bits runs on from FFFF to 0000, as the converters write a record past
    // FFFF.
    const std::size_t fits = std::min<std::size_t>(data.size(), AddressSpace - record.address);
    return Put(record.address, data.first(fits)) &&
           (fits == data.size() || Put(0, data.subspan(fits)));
  }
  const std::uint64_t last = std::uint64_t{record.address} + data.size() - 1;
  if (last > LastWideAddress) {
    return Fault("the data runs from " + Hex(record.address) + " to " + Hex(last) +
                 ", past FFFFFFFF");
  }
  return Put(record.address, data);
}

bool HexFileReader::PutData(const ParsedRecord& record) {
  if (addresses_ == HexAddresses::Memory) return PutMemory(record);
  const std::span<const std::uint8_t> data = record.Data();
  // Under an 02 record the offset runs on from FFFF to 0000 within the segment, as the format
  // defines it; with the segment at 0000 that is the 16-bit address running on.
  if (segment_ && !data.empty()) {
    const std::uint32_t offset = record.address - *segment_;
    if (*segment_ == 0) return Put(record.address, data);
    if (offset + data.size() > AddressSpace) {
      ParsedRecord first = record;
      first.size = AddressSpace - offset;
      ParsedRecord rest = record;
      rest.address = *segment_;
      rest.size = data.size() - first.size;
      std::copy(data.begin() + static_cast<std::ptrdiff_t>(first.size), data.end(),
                rest.bytes.begin());
      segment_.reset();
      const bool good = PutData(first) && PutData(rest);
      segment_ = rest.address;
      return good;
    }
  }
  // An address of 16 bits runs on from FFFF to 0000, as the converters write a record past
  // FFFF; a wider one holds the data where it says.
  if (record.wide && !data.empty()) {
    const std::uint64_t first = record.address;
    const std::uint64_t last = first + data.size() - 1;
    if (last >= AddressSpace) {
      return Fault("the data runs from " + Hex(first) + " to " + Hex(last) +
                   std::string(CannotHold));
    }
  }
  return Put(record.address, data);
}

FileVerdict HexFileReader::ReadBinary(InputFile& file, std::uint32_t& address) {
  Reset();
  std::uint64_t read = 0;
  for (;;) {
    const IoResult result = file.Read(block_);
    if (result.status != IoStatus::Done) return {FileVerdict::Kind::ReadFailed, 0, {}, result.code};
    if (result.count == 0) return {};
    const std::size_t count = std::min(result.count, block_.size());
    const std::size_t fits = std::min<std::size_t>(count, AddressSpace - address);
    std::string refusal = sink_.PutData(address, std::span(block_.data(), fits), 0);
    if (!refusal.empty()) return {FileVerdict::Kind::Fault, 0, std::move(refusal), 0};
    address += static_cast<std::uint32_t>(fits);
    read += fits;
    if (fits < count) {
      return {FileVerdict::Kind::Fault, 0,
              "the file's byte " + std::to_string(read + 1) + " would go to 10000" +
                  std::string(CannotHold),
              0};
    }
    if (sink_.Failure() != 0) return {};
  }
}

bool IsHexFile(std::span<const std::uint8_t> start) {
  // The characters of UTF-16 text are every other byte, from the first or the second.
  std::size_t first = 0;
  std::size_t step = 1;
  if (start.size() >= 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
    first = 3;
  } else if (start.size() >= 2 && start[0] == 0xFF && start[1] == 0xFE) {
    first = 2;
    step = 2;
  } else if (start.size() >= 2 && start[0] == 0xFE && start[1] == 0xFF) {
    first = 3;
    step = 2;
  } else if (start.size() >= 2 && (start[0] == 0) != (start[1] == 0)) {
    first = start[0] == 0 ? 1 : 0;
    step = 2;
  }
  // The first line that is not empty (blanks alone are empty), up to its blanks at the end; a
  // Ctrl-Z ends the text, and a file that it ends before any record is none.
  std::size_t length = 0;
  std::size_t blanks = 0;
  std::uint8_t mark = 0;
  bool digits = true;
  for (std::size_t at = first; at < start.size(); at += step) {
    const std::uint8_t byte = start[at];
    if (byte == Sub) break;
    if (byte == Cr || byte == Lf) {
      if (length > 0) break;
      blanks = 0;
      continue;
    }
    if (IsBlank(byte)) {
      ++blanks;
      continue;
    }
    // A blank before the mark or between digits makes the line no record.
    if (blanks > 0) return false;
    if (length == 0) mark = byte;
    digits = digits && (length == 0 || IsHexDigit(byte));
    ++length;
  }
  constexpr std::size_t ShortestRecord = 10;  // Intel HEX's shortest is 11, an S-record's 10
  if (!digits || length < ShortestRecord) return false;
  return std::ranges::any_of(RecordFormats::Rows,
                             [mark](const RecordFormat& format) { return format.mark == mark; });
}

}  // namespace hexconv
