// SPDX-License-Identifier: MIT
#include "hexlist/hex_file_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/hex.h"
#include "core/text.h"

namespace hexconv::hexlist {

namespace {

/// The first address that a 16-bit listing cannot hold.
constexpr std::uint32_t AddressSpace = 0x10000;

// Joined to a message that has already named the address or range, hence the comma at its start.
constexpr std::string_view CannotHold = ", past FFFF: a 16-bit listing cannot hold it";

/// `value` in upper-case hex digits, at least four.
std::string Hex(std::uint64_t value) { return HexText(value); }

/// Why a file's first record is none of any format's.
std::string NotARecord() {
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
  afterCr_ = false;
  afterSub_ = false;
  subLine_ = 0;
  partial_ = 0;
}

bool HexFileReader::Fault(std::string text) {
  verdict_ = {FileVerdict::Kind::Fault, line_, std::move(text), 0};
  return false;
}

FileVerdict HexFileReader::Read(InputFile& file) {
  Reset();
  for (;;) {
    const IoResult result = file.Read(block_);
    if (result.status != IoStatus::Done) return {FileVerdict::Kind::ReadFailed, 0, {}, result.code};
    if (result.count == 0) break;
    if (!Take(std::span(block_.data(), std::min(result.count, block_.size())))) return verdict_;
    if (listing_.Failure() != 0) return verdict_;
  }
  EndOfFile();
  return verdict_;
}

/// Takes the bytes of a block: each line that ends in it, and the start of one that does not.
bool HexFileReader::Take(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // The flag outlives the block, so padding is checked to the end of the file however the reads
    // cut it. A fault names the line that the Ctrl-Z ended.
    if (afterSub_) {
      if (!std::ranges::all_of(bytes, IsPadding)) {
        line_ = subLine_;
        return Fault("text after the Ctrl-Z that ends the file");
      }
      return true;
    }
    // CR LF is one line end even when the LF opens the next block, which is why the flag is a
    // member. It is cleared before the test, so only one LF is swallowed: CR LF LF ends two lines,
    // and the line numbers stay right.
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
    // A line that lies whole in the block is parsed in place. One that began in an earlier block,
    // or does not end in this one, has to be joined in lineBuffer_ first.
    if (partial_ > 0 || end == bytes.end()) {
      if (!Append(bytes.first(length))) return false;
      // The line is not counted yet, since its end is still to come.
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
  return Overlong();
}

/// The line that Append kept.
bool HexFileReader::PendingLine() {
  const bool good = Line(std::span(lineBuffer_.data(), partial_));
  // Cleared whether or not the record was good; otherwise the next line would be added to this
  // one.
  partial_ = 0;
  return good;
}

bool HexFileReader::Overlong() {
  return Fault("the line is longer than any record (over " + std::to_string(MaxHexLine) +
               " characters)");
}

bool HexFileReader::Line(std::span<const std::uint8_t> line) {
  line = WithoutTrailingBlanks(line);
  if (line.empty()) return true;
  if (line.size() > MaxHexLine) return Overlong();
  if (!formats_.Started() && !formats_.Start(line[0])) return Fault(NotARecord());
  return Hand(formats_.Read(line, line_));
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

/// Hands what a record holds to the listing, which takes 16 bits of address alone.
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
      if (size > 0) listing_.PutRemark(std::string_view(text.data(), size));
      return true;
    }
    case ParsedRecord::Kind::Start:
      return FitsStart(record);
    case ParsedRecord::Kind::End:
      if (!FitsStart(record)) return false;
      listing_.SetStart(static_cast<std::uint16_t>(record.address));
      return true;
    default:
      // An extended address or a record count, which the parser has taken into account.
      return true;
  }
}

/// A start address, of the end record or of one that the end record carries on.
bool HexFileReader::FitsStart(const ParsedRecord& record) {
  if (record.address >= AddressSpace) {
    return Fault("the start address " + record.addressText + std::string(CannotHold));
  }
  return true;
}

bool HexFileReader::PutData(const ParsedRecord& record) {
  const std::span<const std::uint8_t> data = record.Data();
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
  listing_.PutData(static_cast<std::uint16_t>(record.address), data);
  return true;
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
    listing_.PutData(static_cast<std::uint16_t>(address), std::span(block_.data(), fits));
    address += static_cast<std::uint32_t>(fits);
    read += fits;
    if (fits < count) {
      return {FileVerdict::Kind::Fault, 0,
              "the file's byte " + std::to_string(read + 1) + " would go to 10000" +
                  std::string(CannotHold),
              0};
    }
    if (listing_.Failure() != 0) return {};
  }
}

}  // namespace hexconv::hexlist
