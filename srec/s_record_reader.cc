// SPDX-License-Identifier: MIT
#include "srec/s_record_reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/text.h"

namespace hexconv {

namespace {

using namespace record_parsing;

/// The bytes of the address of each type of S-record, 0 for S4, which has none.
constexpr std::array<std::size_t, 10> SAddressSize = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

/// What each type of S-record is to a reader.
constexpr std::array<ParsedRecord::Kind, 10> SKinds = {
    ParsedRecord::Kind::Header, ParsedRecord::Kind::Data, ParsedRecord::Kind::Data,
    ParsedRecord::Kind::Data,   ParsedRecord::Kind::Data, ParsedRecord::Kind::Count,
    ParsedRecord::Kind::Count,  ParsedRecord::Kind::End,  ParsedRecord::Kind::End,
    ParsedRecord::Kind::End,
};

/// The name of an S-record type, "S1" for '1'.
std::string SName(char type) { return std::string{'S', type}; }

}  // namespace

// Checks run from the outside in: the mark, the hex digits, the byte count, the checksum, and only
// then the type and what it requires. It looks at one line alone and touches no count or line
// number kept between records; Read does that.
ParsedRecord SRecordReader::ParseLine(std::span<const std::uint8_t> line) {
  if (line.empty() || line[0] != 'S') {
    return Faulty("the line is not an S-record: it does not start with 'S'");
  }
  if (line.size() < 2) return Faulty("the record is too short: it holds no byte count");
  LineBytes bytes;
  if (std::string fault = Decode(line, 2, bytes); !fault.empty()) return Faulty(std::move(fault));
  if (bytes.size == 0) return Faulty("the record is too short: it holds no byte count");
  const std::size_t count = bytes.bytes[0];
  if (count == 0) return Faulty("the byte count is 0, but a record holds at least its checksum");
  // The count byte does not count itself, so a count of 04 needs five decoded bytes in all. Past
  // this check the first and last bytes are known to be distinct, the count and the checksum.
  if (bytes.size != count + 1) {
    return Faulty("the byte count is " + std::to_string(count) + ", but " +
                  CountOf(bytes.size - 1, "byte") + (bytes.size == 2 ? " follows" : " follow") +
                  " it");
  }
  const std::span<const std::uint8_t> all = bytes.Kept();
  const std::uint8_t checksum = all.back();
  // The checksum is the ones' complement of the low byte of the sum of count, address and data.
  // For S104E0020316, 04 + E0 + 02 + 03 is E9, whose complement is 16.
  const auto given = static_cast<std::uint8_t>(~Sum(all.first(all.size() - 1)));
  if (checksum != given) {
    return Faulty("wrong checksum: the record has " + HexText(checksum, 2) + ", its bytes give " +
                  HexText(given, 2));
  }
  const char type = static_cast<char>(line[1]);
  // A type that is no digit at all makes the line no S-record of any kind.
  const bool framed = type >= '0' && type <= '9';
  // S4 has to stop here, as its address size of 0 is only a placeholder, and a type that is no
  // digit would index past both tables.
  if (!framed || type == '4') return Faulty("unknown record type " + SName(type), framed);
  const auto number = static_cast<std::size_t>(type - '0');
  const std::size_t size = SAddressSize[number];
  // This also keeps the data length below from wrapping under zero: an S1 record needs a count of
  // at least 3.
  if (count < size + 1) {
    return Faulty("the record is too short: an " + SName(type) + " record holds a " +
                      std::to_string(size) + "-byte address and a checksum",
                  true);
  }
  // Skips the count byte and the address, and leaves out the checksum. In S104E0020316 that is one
  // byte from offset 3, the 03.
  const std::span<const std::uint8_t> data = all.subspan(1 + size, count - size - 1);
  if (type >= '5' && !data.empty()) {
    return Faulty("an " + SName(type) + " record holds no data, but this one holds " +
                      CountOf(data.size(), "byte"),
                  true);
  }
  ParsedRecord record;
  record.framed = true;
  record.kind = SKinds[number];
  record.type = static_cast<std::uint8_t>(number);
  record.address = BigEndian(all.subspan(1, size));
  // Goes by the record's type, not the address's value: an S2 record is wide even at address
  // 000100.
  record.wide = size > 2;
  if (record.kind == ParsedRecord::Kind::End) record.addressText = HexText(record.address);
  std::ranges::copy(data, record.bytes.begin());
  record.size = data.size();
  return record;
}

// Adds the rules that span lines. A line number of 0 stands for "not seen yet", so `number` must
// start from 1. The counters change only once a record has passed its checks, so a faulty line
// leaves them as they were.
ParsedRecord SRecordReader::Read(std::span<const std::uint8_t> line, std::uint64_t number) {
  if (endLine_ != 0 && !line.empty() && line[0] == Format.mark) {
    return Faulty("a record after the termination record of line " + std::to_string(endLine_));
  }
  ParsedRecord record = ParseLine(line);
  if (!record.fault.empty()) return record;
  switch (record.kind) {
    case ParsedRecord::Kind::Data:
      if (countLine_ != 0) {
        return Faulty("a data record after the record count of line " + std::to_string(countLine_) +
                      ", which counts those before it");
      }
      ++dataRecords_;
      break;
    case ParsedRecord::Kind::Count:
      // A count record carries its count in the address field, and it must equal the data records
      // accepted so far.
      if (record.address != dataRecords_) {
        const std::string name = SName(static_cast<char>('0' + record.type));
        return Faulty("the record count (" + name + ") is " + std::to_string(record.address) +
                      ", but " + CountOf(dataRecords_, "data record") +
                      (dataRecords_ == 1 ? " comes" : " come") + " before it");
      }
      countLine_ = number;
      break;
    case ParsedRecord::Kind::End:
      endLine_ = number;
      break;
    default:
      break;
  }
  return record;
}

}  // namespace hexconv
