// SPDX-License-Identifier: MIT
#include "hexlist/hex_file_reader.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

#include "core/hex.h"

namespace hexconv::hexlist {

namespace {

/// The first address that a 16-bit listing cannot hold.
constexpr std::uint32_t AddressSpace = 0x10000;

// Joined to a message that has already named the address or range, hence the comma at its start.
constexpr std::string_view CannotHold = ", past FFFF: a 16-bit listing cannot hold it";

bool IsBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t'; }

/// What may follow the Ctrl-Z that ends a file: more of them, NUL padding, blanks, line ends.
bool IsPadding(std::uint8_t byte) {
  return byte == Sub || byte == 0 || byte == Cr || byte == Lf || IsBlank(byte);
}

/// `value` in upper-case hex digits, at least four.
std::string Hex(std::uint64_t value) {
  // Zero still gives "0000", and 0x12345 gives "12345". The parameter is 64 bits wide because the
  // last address of a record near FFFFFFFF can need a ninth digit.
  std::string digits;
  do {
    digits.insert(digits.begin(), HexDigits[value & 0xFU]);
    value >>= 4;
  } while (value != 0 || digits.size() < 4);
  return digits;
}

std::string HexOfByte(std::uint8_t value) {
  const auto digits = HexByte(value);
  return {digits.begin(), digits.end()};
}

/// A byte as a message shows it: the character, or its value when it is not printable.
std::string Shown(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return std::string("'") + static_cast<char>(byte) + "'";
  return "the byte " + HexOfByte(byte);
}

/// `count` and `what`, with an "s" for any count but one.
std::string Count(std::uint64_t count, std::string_view what) {
  return std::to_string(count) + " " + std::string(what) + (count == 1 ? "" : "s");
}

/// The name of an S-record type, "S1" for '1'.
std::string SName(char type) { return std::string{'S', type}; }

// The bytes 12 34 give 0x1234, and no bytes give 0. More than four would push the first ones out
// of the result; the address fields passed here have four at most.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes) {
  return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0},
                         [](std::uint32_t value, std::uint8_t byte) { return value << 8 | byte; });
}

std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0U));
}

std::span<const std::uint8_t> WithoutTrailingBlanks(std::span<const std::uint8_t> line) {
  while (!line.empty() && IsBlank(line.back())) line = line.first(line.size() - 1);
  return line;
}

/// The names of the Intel HEX records that carry no data, by type, and the size of each.
struct IntelKind {
  // Starts with its article because it opens the fault message about a wrong size.
  std::string_view name;
  std::size_t size;
};
// Indexed by the record type, and its length is also the limit for known types. The entry for type
// 00 only keeps the index in step: data records are taken before their size would be looked up.
constexpr std::array<IntelKind, 6> IntelKinds = {{
    {"a data record (00)", 0},
    {"an end record (01)", 0},
    {"an extended segment address record (02)", 2},
    {"a start segment address record (03)", 4},
    {"an extended linear address record (04)", 2},
    {"a start linear address record (05)", 4},
}};

/// The bytes of the address of each type of S-record, 0 for S4, which has none.
constexpr std::array<std::size_t, 10> SAddressSize = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

}  // namespace

// Both ways of reading start here, so nothing of an earlier file, such as its base address or its
// end record, acts on the next one. What was already put into listing_ stays.
void HexFileReader::Reset() {
  outcome_ = {};
  format_ = Format::Unknown;
  line_ = 0;
  afterCr_ = false;
  afterSub_ = false;
  subLine_ = 0;
  endLine_ = 0;
  base_.reset();
  start_.reset();
  dataRecords_ = 0;
  countLine_ = 0;
  partial_ = 0;
}

// Returns false so that a check can fail with "return Fault(...)" and every level above passes the
// false on. The outcome takes line_ as it is now, so a line has to be counted before it is
// examined.
bool HexFileReader::Fault(std::string text) {
  outcome_ = {Outcome::Kind::Fault, line_, std::move(text), 0};
  return false;
}

Outcome HexFileReader::Read(InputFile& file) {
  Reset();
  for (;;) {
    const IoResult result = file.Read(block_);
    // A failed read is returned directly and bypasses outcome_, which holds only faults in the
    // file's text.
    if (result.status != IoStatus::Done) return {Outcome::Kind::ReadFailed, 0, {}, result.code};
    if (result.count == 0) break;
    if (!Take(std::span(block_.data(), std::min(result.count, block_.size())))) return outcome_;
    // The outcome is still the empty one here: a failure of the listing shows in
    // listing_.Failure(), not in what this method returns.
    if (listing_.Failure() != 0) return outcome_;
  }
  // The result can be dropped, because a fault found at the end is already in outcome_.
  EndOfFile();
  return outcome_;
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

/// Keeps the start of a line that a block ends within. More than blanks past MaxLine is a
/// fault at once: the line may never end (a file of zero bytes).
bool HexFileReader::Append(std::span<const std::uint8_t> bytes) {
  // partial_ stays at or below MaxLine, so the subtraction cannot wrap and the copy stays within
  // that limit.
  const std::size_t kept = std::min(bytes.size(), MaxLine - partial_);
  std::memcpy(lineBuffer_.data() + partial_, bytes.data(), kept);
  partial_ += kept;
  // Blanks past the limit can be dropped because Line would strip them from the end anyway. If
  // other text follows them in a later block, nothing more can be kept, so that text fails this
  // same test.
  if (std::ranges::all_of(bytes.subspan(kept), IsBlank)) return true;
  // Take counts a line only after Append succeeds, so the line at fault is counted here.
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
  return Fault("the line is longer than any record (over " + std::to_string(MaxLine) +
               " characters)");
}

bool HexFileReader::Line(std::span<const std::uint8_t> line) {
  // Done first, so that trailing blanks count neither towards the length nor as bad digits. Blank
  // lines are accepted anywhere, even after the end record. Leading blanks are not removed, so an
  // indented record is a fault.
  line = WithoutTrailingBlanks(line);
  if (line.empty()) return true;
  // Needed for lines parsed straight from a block, which have not passed Append's limit. Decode
  // fills record_ with no bounds check of its own and relies on this one.
  if (line.size() > MaxLine) return Overlong();
  // The first line that is not blank settles the format for the whole file. A record of the other
  // kind later on is refused by the first test of IntelRecord or SRecord.
  if (format_ == Format::Unknown) {
    if (line[0] == ':') format_ = Format::Intel;
    if (line[0] == 'S') format_ = Format::SRecords;
  }
  switch (format_) {
    case Format::Intel:
      return IntelRecord(line);
    case Format::SRecords:
      return SRecord(line);
    case Format::Unknown:
      break;
  }
  return Fault(
      "the line is not a record: an Intel HEX record starts with ':', an S-record "
      "with 'S'");
}

bool HexFileReader::EndOfFile() {
  // The last line may lack a line end; it is still waiting in lineBuffer_ and is read now.
  if (partial_ > 0) {
    ++line_;
    if (!PendingLine()) return false;
  }
  line_ = std::max<std::uint64_t>(line_, 1);
  if (format_ == Format::Unknown) return Fault("the file holds no record");
  // A file of S-records may end without its termination record, as some tools write them.
  if (format_ == Format::Intel && endLine_ == 0) {
    return Fault("the file ends without an end record (01): it may be cut short");
  }
  return true;
}

/// The bytes that the digits of `line` from `first` on give, two digits a byte.
bool HexFileReader::Decode(std::span<const std::uint8_t> line, std::size_t first) {
  // All characters are checked before any is converted. The column counts from 1 at the start of
  // the line, with the record mark included.
  for (std::size_t i = first; i < line.size(); ++i) {
    if (!IsHexDigit(line[i])) {
      return Fault(Shown(line[i]) + " in column " + std::to_string(i + 1) + " is not a hex digit");
    }
  }
  const std::size_t digits = line.size() - first;
  if (digits % 2 != 0) {
    return Fault("the record has an odd number of hex digits (" + std::to_string(digits) + ")");
  }
  // Only the first recordSize_ bytes of record_ belong to this record; those after them may be
  // left from a longer one.
  recordSize_ = digits / 2;
  for (std::size_t i = 0; i < recordSize_; ++i) {
    record_[i] = static_cast<std::uint8_t>(HexDigitValue(line[first + 2 * i]) << 4 |
                                           HexDigitValue(line[first + 2 * i + 1]));
  }
  return true;
}

bool HexFileReader::IntelRecord(std::span<const std::uint8_t> line) {
  if (line[0] != ':')
    return Fault("the line is not an Intel HEX record: it does not start with ':'");
  if (endLine_ != 0) {
    return Fault("a record after the end record of line " + std::to_string(endLine_));
  }
  if (!Decode(line, 1)) return false;
  const std::span<const std::uint8_t> record(record_.data(), recordSize_);
  // The tests below read record[3] and subtract 5 from the size, so the short record must be
  // refused first.
  if (record.size() < 5) {
    return Fault("the record is too short: it holds " + Count(record.size(), "byte") +
                 ", and one holds at least 5 (byte count, address, type and checksum)");
  }
  const std::size_t count = record[0];
  if (record.size() != count + 5) {
    return Fault("the byte count is " + std::to_string(count) + ", but the record holds " +
                 Count(record.size() - 5, "data byte"));
  }
  const std::uint8_t checksum = record.back();
  // All bytes with the checksum add up to 0 modulo 256. For :0100000041BE the bytes before the
  // checksum add up to 42, and its negative is BE.
  const auto given = static_cast<std::uint8_t>(-Sum(record.first(record.size() - 1)));
  if (checksum != given) {
    return Fault("wrong checksum: the record has " + HexOfByte(checksum) + ", its bytes give " +
                 HexOfByte(given));
  }
  const std::uint8_t type = record[3];
  if (type >= IntelKinds.size()) return Fault("unknown record type " + HexOfByte(type));
  const auto offset = static_cast<std::uint16_t>(BigEndian(record.subspan(1, 2)));
  const std::span<const std::uint8_t> data = record.subspan(4, count);
  // Data records leave here because their size is free; for the other types the table fixes it.
  if (type == 0) return IntelData(offset, data);
  if (count != IntelKinds[type].size) {
    return Fault(std::string(IntelKinds[type].name) + " holds " +
                 std::to_string(IntelKinds[type].size) + " bytes, not " + std::to_string(count));
  }
  switch (type) {
    case 1:
      endLine_ = line_;
      // An address from a type 03 or 05 record wins over the one in the end record's own address
      // field.
      listing_.SetStart(start_.value_or(offset));
      return true;
    case 2:
      // Replaces the base of an earlier type 02 or 04 record: segment 0100 gives base 1000. A base
      // of 0 counts as set too, and then data may no longer wrap past FFFF.
      base_ = BigEndian(data) << 4;
      return true;
    case 3: {
      const std::uint32_t segment = BigEndian(data.first(2));
      // 0100:0023 gives 1000 + 0023 = 1023. The sum is not cut to 16 bits, so Start can refuse one
      // that is too large.
      const std::uint32_t address = (segment << 4) + BigEndian(data.subspan(2));
      return Start(address,
                   Hex(segment) + ":" + Hex(BigEndian(data.subspan(2))) + " is " + Hex(address));
    }
    case 4:
      // Any value but 0 puts the base past FFFF. The record itself is accepted; the fault comes
      // with the first data placed there.
      base_ = BigEndian(data) << 16;
      return true;
    default:
      return Start(BigEndian(data), Hex(BigEndian(data)));
  }
}

/// A start address of type 03 or 05 and, in S-records, of S7 to S9.
bool HexFileReader::Start(std::uint32_t address, const std::string& written) {
  if (address >= AddressSpace) {
    return Fault("the start address " + written + std::string(CannotHold));
  }
  // In Intel HEX the start record comes before the end record, which hands the address on. In
  // S-records the termination record carries the address itself, so it goes to the listing at
  // once.
  if (format_ == Format::Intel) {
    start_ = static_cast<std::uint16_t>(address);
  } else {
    listing_.SetStart(static_cast<std::uint16_t>(address));
  }
  return true;
}

bool HexFileReader::IntelData(std::uint16_t offset, std::span<const std::uint8_t> data) {
  // With no extended address in force, the address runs on from FFFF to 0000, as the
  // converters write a record past FFFF.
  if (base_ && !data.empty()) {
    // In 64 bits, since a base of FFFF0000 with offset FFFF and a few bytes would wrap in 32 and
    // seem to fit.
    const std::uint64_t first = std::uint64_t{*base_} + offset;
    const std::uint64_t last = first + data.size() - 1;
    if (last >= AddressSpace) {
      return Fault("the data runs from " + Hex(first) + " to " + Hex(last) +
                   std::string(CannotHold));
    }
    // The cast loses nothing, as the last address is below 10000: base 1000 and offset 0200 give
    // 1200.
    offset = static_cast<std::uint16_t>(first);
  }
  listing_.PutData(offset, data);
  return true;
}

bool HexFileReader::SRecord(std::span<const std::uint8_t> line) {
  if (line[0] != 'S') return Fault("the line is not an S-record: it does not start with 'S'");
  if (endLine_ != 0) {
    return Fault("a record after the termination record of line " + std::to_string(endLine_));
  }
  if (line.size() < 2) return Fault("the record is too short: it holds no byte count");
  if (!Decode(line, 2)) return false;
  const std::span<const std::uint8_t> record(record_.data(), recordSize_);
  if (record.empty()) return Fault("the record is too short: it holds no byte count");
  const std::size_t count = record[0];
  if (count == 0) return Fault("the byte count is 0, but a record holds at least its checksum");
  if (record.size() != count + 1) {
    return Fault("the byte count is " + std::to_string(count) + ", but " +
                 Count(record.size() - 1, "byte") + (record.size() == 2 ? " follows" : " follow") +
                 " it");
  }
  const std::uint8_t checksum = record.back();
  // The complement of the low byte of the sum. For S104000041BA the bytes 04, 00, 00 and 41 add up
  // to 45, which gives BA.
  const auto given = static_cast<std::uint8_t>(~Sum(record.first(record.size() - 1)));
  if (checksum != given) {
    return Fault("wrong checksum: the record has " + HexOfByte(checksum) + ", its bytes give " +
                 HexOfByte(given));
  }
  const char type = static_cast<char>(line[1]);
  if (type < '0' || type > '9' || type == '4') return Fault("unknown record type " + SName(type));
  const std::size_t size = SAddressSize[static_cast<std::size_t>(type - '0')];
  // The byte count covers address, data and checksum, so data has count - size - 1 bytes. Without
  // this test that subtraction could wrap. S104 leaves 4 - 2 - 1 = 1 data byte.
  if (count < size + 1) {
    return Fault("the record is too short: an " + SName(type) + " record holds a " +
                 std::to_string(size) + "-byte address and a checksum");
  }
  return SRecordOfType(type, BigEndian(record.subspan(1, size)),
                       record.subspan(1 + size, count - size - 1));
}

bool HexFileReader::SRecordOfType(char type, std::uint32_t address,
                                  std::span<const std::uint8_t> data) {
  if (type == '0') {
    // The header's text, but a line end in it must not start a line of the listing.
    std::array<char, MaxLine / 2> text{};
    // No bounds check is needed in the loop: a line has at most MaxLine characters and two of them
    // make a byte, so the data is shorter than the array.
    std::size_t size = 0;
    for (const std::uint8_t byte : data) {
      if (byte >= 0x20 && byte < 0x7F) text[size++] = static_cast<char>(byte);
    }
    if (size > 0) listing_.PutRemark(std::string_view(text.data(), size));
    return true;
  }
  if (type >= '5' && !data.empty()) {
    return Fault("an " + SName(type) + " record holds no data, but this one holds " +
                 Count(data.size(), "byte"));
  }
  if (type <= '3' && countLine_ != 0) {
    return Fault("a data record after the record count of line " + std::to_string(countLine_) +
                 ", which counts those before it");
  }
  switch (type) {
    case '1':
      // Records without data count too, as the count record is compared with the number of
      // records, not of bytes.
      ++dataRecords_;
      // A two-byte address fits as it is. Data that runs on past FFFF is passed on without a
      // fault, unlike in S2 and S3 records.
      listing_.PutData(static_cast<std::uint16_t>(address), data);
      return true;
    case '2':
    case '3':
      ++dataRecords_;
      // One byte at FFFF ends at exactly 10000 and still fits. The sum is 64 bits wide because an
      // S3 address can be close to FFFFFFFF.
      if (!data.empty() && std::uint64_t{address} + data.size() > AddressSpace) {
        return Fault("the data runs from " + Hex(address) + " to " +
                     Hex(std::uint64_t{address} + data.size() - 1) + std::string(CannotHold));
      }
      listing_.PutData(static_cast<std::uint16_t>(address), data);
      return true;
    case '5':
    case '6':
      // In S5 and S6 the address field holds the number of S1, S2 and S3 records so far.
      if (address != dataRecords_) {
        return Fault("the record count (" + SName(type) + ") is " + std::to_string(address) +
                     ", but " + Count(dataRecords_, "data record") +
                     (dataRecords_ == 1 ? " comes" : " come") + " before it");
      }
      countLine_ = line_;
      return true;
    default:
      endLine_ = line_;
      return Start(address, Hex(address));
  }
}

// Puts the file's bytes from `address` on and moves `address` past them, so a further file can
// follow on. It must be 10000 at most on entry, or the room left would wrap; 10000 itself means
// that no byte fits.
Outcome HexFileReader::ReadBinary(InputFile& file, std::uint32_t& address) {
  Reset();
  std::uint64_t read = 0;
  for (;;) {
    const IoResult result = file.Read(block_);
    if (result.status != IoStatus::Done) return {Outcome::Kind::ReadFailed, 0, {}, result.code};
    if (result.count == 0) return {};
    const std::size_t count = std::min(result.count, block_.size());
    // With address FFF0 and a block of 32 bytes, 16 fit. They are put into the listing before the
    // fault, which then names the file's first byte that has no place.
    const std::size_t fits = std::min<std::size_t>(count, AddressSpace - address);
    listing_.PutData(static_cast<std::uint16_t>(address), std::span(block_.data(), fits));
    address += static_cast<std::uint32_t>(fits);
    read += fits;
    if (fits < count) {
      return {Outcome::Kind::Fault, 0,
              "the file's byte " + std::to_string(read + 1) + " would go to 10000" +
                  std::string(CannotHold),
              0};
    }
    if (listing_.Failure() != 0) return {};
  }
}

}  // namespace hexconv::hexlist
