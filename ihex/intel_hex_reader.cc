// SPDX-License-Identifier: MIT
#include "ihex/intel_hex_reader.h"

#include <array>

#include "core/text.h"

namespace hexconv {

namespace {

using namespace record_parsing;

/// The names of the Intel HEX records by type, the size of each that carries no data, and what
/// each is to a reader.
struct IntelKind {
  std::string_view name;
  // ParseLine leaves this unchecked for type 00, whose length is free, so the 0 in that row is no
  // limit.
  std::size_t size;
  ParsedRecord::Kind kind;
};
// The type is the index, so the rows must stay in type order; ParseLine takes the table's size as
// the first unknown type.
constexpr std::array<IntelKind, 6> IntelKinds = {{
    {"a data record (00)", 0, ParsedRecord::Kind::Data},
    {"an end record (01)", 0, ParsedRecord::Kind::End},
    {"an extended segment address record (02)", 2, ParsedRecord::Kind::Address},
    {"a start segment address record (03)", 4, ParsedRecord::Kind::Start},
    {"an extended linear address record (04)", 2, ParsedRecord::Kind::Address},
    {"a start linear address record (05)", 4, ParsedRecord::Kind::Start},
}};

/// The address that a record of `type` other than data carries in `data`.
void TakeAddress(std::uint8_t type, std::span<const std::uint8_t> data, ParsedRecord& record) {
  // Set even when the address is 0, so that an 04 record of 0000 still counts as an extended
  // address.
  record.wide = true;
  switch (type) {
    case 2:
      record.address = BigEndian(data) << 4;
      return;
    case 3: {
      const std::uint32_t segment = BigEndian(data.first(2));
      const std::uint32_t offset = BigEndian(data.subspan(2));
      // 1234:0005 gives 12340 + 5 = 12345. The sum is not cut to 20 bits: FFFF:FFFF gives 10FFEF.
      record.address = (segment << 4) + offset;
      record.addressText =
          HexText(segment) + ":" + HexText(offset) + " is " + HexText(record.address);
      return;
    }
    case 4:
      record.address = BigEndian(data) << 16;
      return;
    // Type 05 alone comes here, since ParseLine handles 00 and 01 itself.
    default:
      record.address = BigEndian(data);
      record.addressText = HexText(record.address);
  }
}

}  // namespace

ParsedRecord IntelHexReader::ParseLine(std::span<const std::uint8_t> line) {
  if (line.empty() || line[0] != ':') {
    return Faulty("the line is not an Intel HEX record: it does not start with ':'");
  }
  LineBytes bytes;
  if (std::string fault = Decode(line, 1, bytes); !fault.empty()) return Faulty(std::move(fault));
  // Must precede the reads of the count and type, and keeps `bytes.size - 5` below from wrapping
  // round.
  if (bytes.size < 5) {
    return Faulty("the record is too short: it holds " + CountOf(bytes.size, "byte") +
                  ", and one holds at least 5 (byte count, address, type and checksum)");
  }
  const std::size_t count = bytes.bytes[0];
  // The count is one byte, so a line that passes has at most 255 + 5 = 260 bytes, however long the
  // input was.
  if (bytes.size != count + 5) {
    return Faulty("the byte count is " + std::to_string(count) + ", but the record holds " +
                  CountOf(bytes.size - 5, "data byte"));
  }
  const std::span<const std::uint8_t> all = bytes.Kept();
  const std::uint8_t checksum = all.back();
  // The two's complement of the sum, cut to a byte: 00 00 00 01 adds up to 1 and gives FF.
  const auto given = static_cast<std::uint8_t>(-Sum(all.first(all.size() - 1)));
  if (checksum != given) {
    return Faulty("wrong checksum: the record has " + HexText(checksum, 2) + ", its bytes give " +
                  HexText(given, 2));
  }
  const std::uint8_t type = all[3];
  if (type >= IntelKinds.size()) return Faulty("unknown record type " + HexText(type, 2), true);
  const IntelKind& kind = IntelKinds[type];
  if (type != 0 && count != kind.size) {
    return Faulty(std::string(kind.name) + " holds " + CountOf(count, "byte") + ", but one holds " +
                      std::to_string(kind.size),
                  true);
  }
  ParsedRecord record;
  record.framed = true;
  record.kind = kind.kind;
  record.type = type;
  record.address = BigEndian(all.subspan(1, 2));
  const std::span<const std::uint8_t> data = all.subspan(4, count);
  if (type == 0) {
    std::ranges::copy(data, record.bytes.begin());
    record.size = data.size();
  } else if (type == 1) {
    record.addressText = HexText(record.address);
  } else {
    TakeAddress(type, data, record);
  }
  return record;
}

ParsedRecord IntelHexReader::Read(std::span<const std::uint8_t> line, std::uint64_t number) {
  // Only a line with the mark is refused here; another goes on to ParseLine, which says that it is
  // no record. Line numbers must start at 1, as 0 means no end record yet.
  if (endLine_ != 0 && !line.empty() && line[0] == Format.mark) {
    return Faulty("a record after the end record of line " + std::to_string(endLine_));
  }
  ParsedRecord record = ParseLine(line);
  // A faulty record returns before it can change the base, the start or the end line.
  if (!record.fault.empty()) return record;
  switch (record.kind) {
    case ParsedRecord::Kind::Data:
      // Tests presence, not value: a base of 0 still makes the data wide. With base 120000, offset
      // 3456 becomes 123456.
      if (base_) {
        record.address += *base_;
        record.wide = true;
      }
      break;
    case ParsedRecord::Kind::Address:
      // Replaces the base and never adds to it: 02 with 1000 after 04 with 0012 leaves 10000.
      base_ = record.address;
      break;
    case ParsedRecord::Kind::Start:
      start_ = record.address;
      startText_ = record.addressText;
      break;
    // ParseLine gives four kinds, so this is the end record. Without an 03 or 05 before it, its
    // own 16-bit address stands.
    default:
      endLine_ = number;
      if (start_) {
        record.address = *start_;
        record.addressText = startText_;
        record.wide = true;
      }
  }
  return record;
}

std::string_view IntelHexReader::EndOfFile() const {
  if (endLine_ != 0) return {};
  return "the file ends without an end record (01): it may be cut short";
}

}  // namespace hexconv
