// SPDX-License-Identifier: MIT
#include "checksum/checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace hexconv::checksum {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// The row named `name`; the test fails where there is none.
Algorithm Named(std::string_view name) {
  std::string error;
  const std::optional<Algorithm> algorithm = FindAlgorithm(name, error);
  EXPECT_TRUE(algorithm) << name << ": " << error;
  // EXPECT_TRUE records the failure and runs on, so a missing name yields a value-initialised row
  // here instead of a read through an empty optional.
  return algorithm.value_or(Algorithm{});
}

// Takes the generator by reference, so successive calls continue one sequence. The distribution is
// over int because the standard does not allow an 8-bit type there; the range 0 to 255 makes the
// narrowing exact.
Bytes RandomBytes(std::mt19937& random, std::size_t size) {
  Bytes bytes(size);
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(byte(random));
  return bytes;
}

/// Data that the checks draw from: random bytes of random lengths, and the edges of the sums
/// (nothing, all 00, all FF, sums that are multiples of FF).
std::vector<Bytes> Samples() {
  // The seed is fixed and the generator is local, so each call in a run returns the same samples,
  // and a failure can be repeated.
  std::mt19937 random(32);
  std::vector<Bytes> samples = {
      {}, {0}, Bytes(7, 0), {0xFF}, Bytes(300, 0xFF), {0x80, 0x7F}, {0xFF, 0xFF, 0x01}};
  std::uniform_int_distribution<std::size_t> size(1, 600);
  for (int i = 0; i < 60; ++i) samples.push_back(RandomBytes(random, size(random)));
  return samples;
}

/// A CRC written from its parameters as they are defined, a bit at a time, with no table:
/// each bit of the message (low first when reflected in) meets the register's top bit.
std::uint32_t ReferenceCrc(const CrcParameters& crc, const Bytes& bytes) {
  // Computed in 64 bits because a width of 32 would shift a 32-bit one by its full width, which is
  // undefined. Width 12 gives FFF, width 32 gives FFFFFFFF.
  const std::uint64_t mask = (std::uint64_t{1} << crc.width) - 1;
  // The register runs top bit first whatever refin says, so init goes in unreflected; refin
  // changes just the order in which a byte's bits arrive.
  std::uint64_t reg = crc.init;
  for (const std::uint8_t byte : bytes) {
    for (int i = 0; i < 8; ++i) {
      const unsigned bit = crc.refin ? (byte >> i) & 1U : (byte >> (7 - i)) & 1U;
      // The top bit is compared before the shift, since the mask then drops it. With width 8, poly
      // 07 and init 00, the byte 80 differs at its first bit and leaves 07; seven zero bits later
      // the register holds 89.
      const bool top = ((reg >> (crc.width - 1)) & 1U) != bit;
      reg = (reg << 1) & mask;
      if (top) reg ^= crc.poly;
    }
  }
  std::uint64_t out = reg;
  if (crc.refout) {
    out = 0;
    // Mirrors the register within its own width, not within whole bytes: at width 12, 001 becomes
    // 800. The xorout below is applied after this, so it is itself not mirrored.
    for (unsigned i = 0; i < crc.width; ++i) out |= ((reg >> i) & 1U) << (crc.width - 1 - i);
  }
  return static_cast<std::uint32_t>(out ^ crc.xorout);
}

/// The other algorithms as their definitions say, by the plainest loops.
std::optional<std::uint32_t> ReferenceValue(std::string_view name, const Bytes& bytes) {
  // The sum is kept in 64 bits and cut to size at the return, so sum8, sum16 and sum32 differ in
  // their masks alone.
  std::uint64_t sum = 0;
  for (const std::uint8_t byte : bytes) sum += byte;
  if (name == "sum8") return static_cast<std::uint32_t>(sum & 0xFF);
  if (name == "sum16") return static_cast<std::uint32_t>(sum & 0xFFFF);
  if (name == "sum32") return static_cast<std::uint32_t>(sum & 0xFFFFFFFF);
  if (name == "sum8-carry") {
    unsigned carried = 0;
    for (const std::uint8_t byte : bytes) {
      carried += byte;
      // One fold is enough: at most FF + FF = 1FE, which becomes FE + 1 = FF. A carry adds at
      // least 1, so once the sum is nonzero it cannot return to 00.
      if (carried > 0xFF) carried = (carried & 0xFF) + 1;
    }
    return carried;
  }
  if (name == "xor8") {
    unsigned x = 0;
    for (const std::uint8_t byte : bytes) x ^= byte;
    return x;
  }
  if (name == "wsum16-le" || name == "wsum16-be") {
    // An odd length has no value, and turning it away here also keeps bytes[i + 1] below within
    // the vector.
    if (bytes.size() % 2 != 0) return std::nullopt;
    unsigned words = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      words +=
          name == "wsum16-le" ? bytes[i] + 256U * bytes[i + 1] : 256U * bytes[i] + bytes[i + 1];
    }
    // Unsigned arithmetic wraps modulo 2^32, which leaves the low 16 bits right for an input of
    // any length.
    return words & 0xFFFF;
  }
  if (name == "fletcher16") {
    unsigned first = 0;
    unsigned second = 0;
    for (const std::uint8_t byte : bytes) {
      // Reduced at each byte, so neither sum can grow. The bytes 01 02 take the first sum through
      // 1 and 3 and the second through 1 and 4, giving 0403. A byte FF counts as 0, like 00.
      first = (first + byte) % 255;
      second = (second + first) % 255;
    }
    return second << 8 | first;
  }
  // A catalogue row that is not a CRC and has no branch above fails here, so a new sum needs its
  // reference added too.
  ADD_FAILURE() << "no reference for " << name;
  return std::nullopt;
}

// Drops the byte count from Compute's result after checking it against the row, so that the value,
// or its absence, compares directly with what the reference functions return.
std::optional<std::uint32_t> ValueOf(const Algorithm& algorithm, const Bytes& bytes) {
  const std::optional<Value> value = Compute(algorithm, bytes);
  if (!value) return std::nullopt;
  EXPECT_EQ(value->bytes, algorithm.bytes) << algorithm.name;
  return value->value;
}

// Ties three things to the literals below: the order of the catalogue's rows, the value Compute
// gives, and the check value stored in the row. A row added or moved in the catalogue needs the
// same change here.
TEST(Checksum, CheckValuesAsPublished) {
  // The published check values, over "123456789" (the word sums over "12345678").
  const std::vector<std::pair<std::string_view, std::string>> published = {
      {"sum8", "DD"},           {"sum16", "01DD"},        {"sum32", "000001DD"},
      {"sum8-carry", "DE"},     {"xor8", "31"},           {"wsum16-le", "D4D0"},
      {"wsum16-be", "D0D4"},    {"fletcher16", "1EDE"},   {"crc16-ibm-3740", "29B1"},
      {"crc16-xmodem", "31C3"}, {"crc16-kermit", "2189"}, {"crc16-modbus", "4B37"},
      {"crc16-arc", "BB3D"},    {"crc32", "CBF43926"},    {"crc32-mpeg-2", "0376E6E7"}};
  // Must stop the test when the sizes differ, because the loop indexes both lists with the same i.
  ASSERT_EQ(published.size(), Catalogue.size());
  for (std::size_t i = 0; i < Catalogue.size(); ++i) {
    const Algorithm& row = Catalogue[i];
    EXPECT_EQ(row.name, published[i].first);
    // Built from pointer and length, so nothing depends on a terminating NUL after the check
    // input.
    const std::string digits(reinterpret_cast<const char*>(CheckInput(row).data()),
                             CheckInput(row).size());
    EXPECT_EQ(digits, row.kind == Kind::WordSumLe || row.kind == Kind::WordSumBe ? "12345678"
                                                                                 : "123456789");
    const std::optional<Value> value = Compute(row, CheckInput(row));
    ASSERT_TRUE(value) << row.name;
    EXPECT_EQ(HexText(*value), published[i].second) << row.name;
    // The stored check value is tested apart from the computed one, so a wrong constant in the row
    // shows even when the calculation is right. The byte count sets the digits: the sum 1DD is
    // 01DD in 2 bytes and 000001DD in 4.
    EXPECT_EQ(HexText({row.check, row.bytes}), published[i].second) << row.name;
    EXPECT_EQ(Named(row.name).name, row.name);
  }
}

TEST(Checksum, CrcsAgainstABitByBitReference) {
  std::vector<Algorithm> crcs;
  for (const Algorithm& row : Catalogue) {
    if (row.kind == Kind::Crc) crcs.push_back(row);
  }
  // CRCs of other widths and of each pairing of REFIN and REFOUT, as crc: forms name them.
  std::mt19937 random(7);
  std::vector<std::string> forms = {"crc:8:07:00:0:0:00", "crc:8:31:FF:1:1:00",
                                    "crc:12:80F:000:0:1:000",
                                    "crc:32:1EDC6F41:FFFFFFFF:1:1:FFFFFFFF"};
  for (int i = 0; i < 40; ++i) {
    // Both ends are included, matching the widths that the crc: form accepts.
    const auto width = std::uniform_int_distribution<unsigned>(8, 32)(random);
    const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
    const auto part = [&] { return std::uniform_int_distribution<std::uint64_t>(0, mask)(random); };
    const auto hex = [](std::uint64_t v) {
      std::string text;
      // The test comes after the body so that zero gives the digit 0 rather than an empty part,
      // which would not parse. 1F puts down F, then 1 before it.
      do text.insert(text.begin(), "0123456789ABCDEF"[v & 0xF]);
      while ((v >>= 4) != 0);
      return text;
    };
    // The lowest bit of the polynomial is set because an even POLY is refused. The two low bits of
    // i run through the four pairs of REFIN and REFOUT, ten times each in 40 rounds. The order in
    // which the operands call part() is unspecified, so compilers may build different forms from
    // the same seed; all of them stay within the width.
    forms.push_back("crc:" + std::to_string(width) + ":" + hex(part() | 1) + ":" + hex(part()) +
                    ":" + std::to_string(i & 1) + ":" + std::to_string((i >> 1) & 1) + ":" +
                    hex(part()));
  }
  for (const std::string& form : forms) crcs.push_back(Named(form));
  for (const Algorithm& crc : crcs) {
    // The width is rounded up to whole bytes: 8 bits take 1, 12 take 2 and 17 take 3.
    EXPECT_EQ(crc.bytes, (crc.crc.width + 7) / 8) << crc.name;
    const Bytes check(CheckInput(crc).begin(), CheckInput(crc).end());
    EXPECT_EQ(crc.check, ReferenceCrc(crc.crc, check)) << crc.name;
    for (const Bytes& bytes : Samples()) {
      // An optional compared with a plain value is unequal when empty, so a CRC that gives no
      // value fails here as well.
      EXPECT_EQ(ValueOf(crc, bytes), ReferenceCrc(crc.crc, bytes))
          << crc.name << " over " << bytes.size() << " bytes";
    }
  }
}

TEST(Checksum, SumsAgainstTheirDefinitions) {
  for (const Algorithm& row : Catalogue) {
    if (row.kind == Kind::Crc) continue;
    for (const Bytes& bytes : Samples()) {
      // Both sides are optionals, and two empty ones are equal: that is how word sums over samples
      // of odd length pass.
      EXPECT_EQ(ValueOf(row, bytes), ReferenceValue(row.name, bytes))
          << row.name << " over " << bytes.size() << " bytes";
    }
  }
  // sum8-carry is 00 only over bytes that are all 00; a sum that is a multiple of FF gives FF.
  EXPECT_EQ(ValueOf(Named("sum8-carry"), Bytes(5, 0)), 0x00U);
  // 80 + 7F is exactly FF, with no carry to add back; the value stays FF and is not reduced to 00.
  EXPECT_EQ(ValueOf(Named("sum8-carry"), {0x80, 0x7F}), 0xFFU);
  EXPECT_EQ(ValueOf(Named("sum8-carry"), {0xFF, 0xFF}), 0xFFU);
  // FF + 01 is 100: the low byte 00 plus the carry gives 01.
  EXPECT_EQ(ValueOf(Named("sum8-carry"), {0xFF, 0x01}), 0x01U);
  // A word sum of an odd number of bytes has no value: its last byte starts a word.
  EXPECT_EQ(ValueOf(Named("wsum16-le"), {1, 2, 3}), std::nullopt);
  EXPECT_EQ(ValueOf(Named("wsum16-be"), {1}), std::nullopt);
  // No bytes at all is an even number, so the result is the value 0 and not an absent one.
  EXPECT_EQ(ValueOf(Named("wsum16-le"), {}), 0U);
}

TEST(Checksum, PiecesGiveTheValueOfTheWhole) {
  // An image is given as the bytes before an address and those after it: a word may be cut
  // in two, and a piece may be empty.
  std::mt19937 random(11);
  std::vector<Algorithm> algorithms(Catalogue.begin(), Catalogue.end());
  // With INIT and XOROUT both nonzero and REFIN unlike REFOUT, a calculator that applied any of
  // them once per piece, not once per message, would give a different value.
  algorithms.push_back(Named("crc:12:80F:ABC:0:1:123"));
  for (const Algorithm& algorithm : algorithms) {
    for (const Bytes& bytes : Samples()) {
      // The upper bound is the size itself, so a cut may fall after the last byte and leave an
      // empty piece.
      std::uniform_int_distribution<std::size_t> cut(0, bytes.size());
      std::size_t first = cut(random);
      std::size_t second = cut(random);
      // The cuts must be in order, or second - first would wrap around and subspan would be asked
      // for bytes past the end.
      if (first > second) std::swap(first, second);
      Calculator calculator(algorithm);
      const std::span<const std::uint8_t> all(bytes);
      calculator.Update(all.first(first));
      calculator.Update(all.subspan(first, second - first));
      calculator.Update(all.subspan(second));
      // For a word sum over an odd total both results are empty and so equal; the calculator has
      // to judge the total length, not that of a single piece.
      EXPECT_EQ(calculator.Result(), Compute(algorithm, bytes))
          << algorithm.name << " cut at " << first << " and " << second << " of " << bytes.size();
    }
  }
  // Two odd pieces make whole words.
  Calculator words(Named("wsum16-be"));
  words.Update(Bytes{0x12});
  // Asking for the result midway must not disturb the sum: one byte has no value, yet the updates
  // after it still complete the word.
  EXPECT_EQ(words.Result(), std::nullopt);
  words.Update(Bytes{0x34, 0x56});
  EXPECT_EQ(words.Result(), std::nullopt);
  words.Update(Bytes{0x78});
  // The words are 12 34 and 56 78, each split between two updates, and their sum is 68AC.
  EXPECT_EQ(words.Result(), (Value{0x1234 + 0x5678, 2}));
}

TEST(Checksum, LongRunsOfFletcher) {
  // Fletcher's sums are reduced a block at a time; past a block's end they must still agree.
  const Bytes bytes((std::size_t{1} << 20) + 3, 0xFF);
  // Unreduced sums grow fastest over FF, which makes this the hardest run for the block size. As
  // FF is 0 modulo 255, both reduced sums end at 0.
  EXPECT_EQ(ValueOf(Named("fletcher16"), bytes), ReferenceValue("fletcher16", bytes));
  const Bytes ramp = [] {
    Bytes b((std::size_t{1} << 21) + 5);
    // As 7 is odd, i * 7 + 3 passes through all 256 byte values before it repeats. Unlike the run
    // of FF, this gives sums that are not zero along the way.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
  }();
  EXPECT_EQ(ValueOf(Named("fletcher16"), ramp), ReferenceValue("fletcher16", ramp));
}

// Compares BalanceByte with an exhaustive search: for each range, split at a random place, it
// tries the 256 candidates with ReferenceValue and then asks for each of the 256 targets.
TEST(Checksum, BalanceFindsTheByteWhereOneExists) {
  std::mt19937 random(5);
  std::vector<Bytes> ranges = Samples();
  // Ranges of 00s, the only ones where sum8-carry can give 00, and one just past them.
  ranges.push_back(Bytes(4, 0));
  ranges.push_back({0x00, 0x00, 0x01});
  for (const std::string_view name : {"sum8", "sum8-carry", "xor8"}) {
    const Algorithm algorithm = Named(name);
    EXPECT_TRUE(CanBalance(algorithm)) << name;
    for (const Bytes& range : ranges) {
      // May be 0 or the full size, so the balance byte can also stand first or last, with one side
      // empty.
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, range.size())(random);
      const std::span<const std::uint8_t> before = std::span(range).first(at);
      const std::span<const std::uint8_t> after = std::span(range).subspan(at);
      // What each of the 256 bytes gives, and so, for each target, the lowest byte that does.
      std::array<std::optional<std::uint32_t>, 256> gives{};
      for (unsigned candidate = 0; candidate < 256; ++candidate) {
        Bytes whole(before.begin(), before.end());
        whole.push_back(static_cast<std::uint8_t>(candidate));
        whole.insert(whole.end(), after.begin(), after.end());
        gives[candidate] = ReferenceValue(name, whole);
      }
      for (unsigned target = 0; target < 256; ++target) {
        // The search runs upwards from candidate 0, so the first match is the lowest byte. This
        // matters for sum8-carry, where two bytes can serve: after E0, both 00 and FF give E0.
        // With sum8 and xor8 each target has exactly one candidate.
        const auto found = std::ranges::find(gives, target);
        std::optional<std::uint8_t> lowest;
        if (found != gives.end()) lowest = static_cast<std::uint8_t>(found - gives.begin());
        EXPECT_EQ(BalanceByte(algorithm, before, after, static_cast<std::uint8_t>(target)), lowest)
            << name << " to " << target << " over " << range.size() << " bytes";
      }
    }
  }
}

TEST(Checksum, BalanceOfSum8CarryToZero) {
  const Algorithm carry = Named("sum8-carry");
  // 00 only when every other byte is 00 too; any nonzero byte in the range rules it out.
  EXPECT_EQ(BalanceByte(carry, Bytes(3, 0), Bytes(2, 0), 0x00), 0x00);
  // With nothing around it the balance byte is the whole range, so 00 gives 00.
  EXPECT_EQ(BalanceByte(carry, {}, {}, 0x00), 0x00);
  EXPECT_EQ(BalanceByte(carry, Bytes{0x01}, {}, 0x00), std::nullopt);
  EXPECT_EQ(BalanceByte(carry, Bytes{0x80}, Bytes{0x7F}, 0x00), std::nullopt);
  // FF from all 00 needs FF itself; from FF's multiples 00 and FF both do, 00 is taken.
  EXPECT_EQ(BalanceByte(carry, Bytes(3, 0), {}, 0xFF), 0xFF);
  EXPECT_EQ(BalanceByte(carry, Bytes{0x80}, Bytes{0x7F}, 0xFF), 0x00);
  // E0 + 01 = E1 without a carry.
  EXPECT_EQ(BalanceByte(carry, Bytes{0xE0}, {}, 0xE1), 0x01);
}

TEST(Checksum, OnlyTheEightBitSumsBalance) {
  for (const Algorithm& row : Catalogue) {
    const bool expected = row.name == "sum8" || row.name == "sum8-carry" || row.name == "xor8";
    EXPECT_EQ(CanBalance(row), expected) << row.name;
    if (!expected) {
      // Where CanBalance says no, BalanceByte must return nothing rather than some byte.
      EXPECT_EQ(BalanceByte(row, Bytes{1, 2}, Bytes{3, 4}, 0), std::nullopt);
    }
  }
  // A result of 8 bits is not enough to qualify: an 8-bit CRC is refused too.
  EXPECT_FALSE(CanBalance(Named("crc:8:07:00:0:0:00")));
}

TEST(Checksum, CrcFormsThatParse) {
  std::string error;
  // The example is crc16-modbus, in upper or lower case.
  const std::optional<Algorithm> modbus = FindAlgorithm("crc:16:8005:FFFF:1:1:0000", error);
  ASSERT_TRUE(modbus) << error;
  EXPECT_EQ(modbus->crc, Named("crc16-modbus").crc);
  EXPECT_EQ(modbus->check, 0x4B37U);
  EXPECT_EQ(modbus->bytes, 2U);
  // The row takes the form as it was typed for its name, not the name of the catalogue row with
  // the same parameters.
  EXPECT_EQ(modbus->name, "crc:16:8005:FFFF:1:1:0000");
  const std::vector<std::pair<std::string_view, CrcParameters>> cases = {
      {"crc:16:8005:ffff:1:1:0", {16, 0x8005, 0xFFFF, true, true, 0}},
      {"crc:8:7:0:0:0:0", {8, 0x07, 0, false, false, 0}},
      {"crc:32:04C11DB7:FFFFFFFF:1:0:FFFFFFFF",
       {32, 0x04C11DB7, 0xFFFFFFFF, true, false, 0xFFFFFFFF}},
      {"crc:24:864CFB:B704CE:0:0:000000", {24, 0x864CFB, 0xB704CE, false, false, 0}},
      {"crc:08:00000007:0:0:0:0", {8, 7, 0, false, false, 0}},  // leading zeros do not count
  };
  for (const auto& [form, crc] : cases) {
    // Parsed directly, so that the parameters themselves are compared and not just a checksum made
    // with them. Lower-case digits and values short of the full width are accepted.
    EXPECT_EQ(ParseCrcParameters(form, error), crc) << form << ": " << error;
  }
  EXPECT_EQ(HexText({Named("crc:24:864CFB:B704CE:0:0:000000").check, 3}), "21CF02");
  // Every CRC of the catalogue is defined by its own crc: form.
  for (const Algorithm& row : Catalogue) {
    if (row.kind != Kind::Crc) continue;
    // A CRC row's definition starts with its form, and a note may follow after a space. Without a
    // space, find returns npos and substr takes the whole text.
    const std::string_view form = row.definition.substr(0, row.definition.find(' '));
    EXPECT_EQ(ParseCrcParameters(form, error), row.crc) << row.name << ": " << error;
  }
}

TEST(Checksum, CrcFormsThatDoNotParseSayWhichPart) {
  // Each case has one bad part and the start of the message that must name it. An empty text after
  // the prefix counts as 1 part, and signs and 0x prefixes are refused in the width as in the hex
  // values.
  const std::vector<std::pair<std::string_view, std::string>> cases = {
      {"crc:16:8005:FFFF:1:1",
       "it has 5 parts after crc:, not the 6 of "
       "crc:WIDTH:POLY:INIT:REFIN:REFOUT:XOROUT"},
      {"crc:16:8005:FFFF:1:1:0:0", "it has 7 parts"},
      {"crc:", "it has 1 part after crc:"},
      {"crc:7:7:0:0:0:0", "the WIDTH '7' is not 8 to 32, in decimal"},
      {"crc:33:7:0:0:0:0", "the WIDTH '33'"},
      {"crc:0x10:8005:0:0:0:0", "the WIDTH '0x10'"},
      {"crc:+16:8005:0:0:0:0", "the WIDTH '+16'"},
      {"crc::8005:0:0:0:0", "the WIDTH ''"},
      {"crc:16:18005:0:0:0:0", "the POLY '18005' is not hex digits within 16 bits"},
      {"crc:16:0x8005:0:0:0:0", "the POLY '0x8005'"},
      {"crc:16:8004:0:0:0:0", "the POLY '8004' is even; a CRC's is odd"},
      {"crc:16::0:0:0:0", "the POLY ''"},
      {"crc:32:104C11DB7:0:0:0:0", "the POLY '104C11DB7'"},
      {"crc:16:8005:1FFFF:0:0:0", "the INIT '1FFFF' is not hex digits within 16 bits"},
      {"crc:16:8005:FFFG:0:0:0", "the INIT 'FFFG'"},
      {"crc:16:8005:FFFF:2:0:0", "the REFIN '2' is not 0 or 1"},
      {"crc:16:8005:FFFF:1:yes:0", "the REFOUT 'yes' is not 0 or 1"},
      {"crc:16:8005:FFFF:1:1:-1", "the XOROUT '-1' is not hex digits within 16 bits"},
      {"crc:16:8005:FFFF:1:1:10000", "the XOROUT '10000'"},
  };
  std::string error;
  // Called directly because FindAlgorithm answers a name such as CRC:16:8005:FFFF:1:1:0 with the
  // list of known names, and this message would not be seen.
  EXPECT_EQ(ParseCrcParameters("crc16:8005:FFFF:1:1:0000", error), std::nullopt);
  EXPECT_EQ(error, "invalid CRC 'crc16:8005:FFFF:1:1:0000': it does not start with crc:");
  for (const auto& [form, part] : cases) {
    EXPECT_EQ(FindAlgorithm(form, error), std::nullopt) << form;
    // A position of 0 means that the error begins with this text; what follows it is left open,
    // which lets most cases give just the start.
    EXPECT_EQ(error.find("invalid CRC '" + std::string(form) + "': " + part), 0U)
        << form << ": " << error;
  }
}

TEST(Checksum, UnknownNamesAreListed) {
  std::string error;
  EXPECT_EQ(FindAlgorithm("crc-32", error), std::nullopt);
  EXPECT_EQ(error,
            "unknown checksum 'crc-32': the names are sum8, sum16, sum32, sum8-carry, xor8, "
            "wsum16-le, wsum16-be, fletcher16, crc16-ibm-3740, crc16-xmodem, crc16-kermit, "
            "crc16-modbus, crc16-arc, crc32, crc32-mpeg-2, and "
            "crc:WIDTH:POLY:INIT:REFIN:REFOUT:XOROUT for any other CRC");
  EXPECT_EQ(UnknownNameText("crc-32"), error);
  // Names are matched exactly.
  for (const std::string_view name : {"", "SUM8", "sum8 ", "crc32-", "CRC:16:8005:FFFF:1:1:0"}) {
    // The same error string is reused in each round, so the comparison below also shows that a new
    // failure replaces the old text.
    EXPECT_EQ(FindAlgorithm(name, error), std::nullopt) << name;
    EXPECT_EQ(error, UnknownNameText(name));
  }
}

TEST(Checksum, ListOfChecksums) {
  EXPECT_EQ(ListChecksumsText(),
            "sum8            sum of the bytes, kept to 8 bits                       DD\n"
            "sum16           sum of the bytes, kept to 16 bits                      01DD\n"
            "sum32           sum of the bytes, kept to 32 bits                      000001DD\n"
            "sum8-carry      sum of the bytes in 8 bits, each carry added back in   DE\n"
            "xor8            the bytes XORed                                        31\n"
            "wsum16-le       sum of 16-bit words, low byte first, kept to 16 bits   D4D0\n"
            "wsum16-be       sum of 16-bit words, high byte first, kept to 16 bits  D0D4\n"
            "fletcher16      Fletcher's two sums modulo 255, the second high        1EDE\n"
            "crc16-ibm-3740  crc:16:1021:FFFF:0:0:0000 (CCITT-FALSE)                29B1\n"
            "crc16-xmodem    crc:16:1021:0000:0:0:0000 (XMODEM, ZMODEM)             31C3\n"
            "crc16-kermit    crc:16:1021:0000:1:1:0000 (CCITT, KERMIT)              2189\n"
            "crc16-modbus    crc:16:8005:FFFF:1:1:0000 (Modbus RTU)                 4B37\n"
            "crc16-arc       crc:16:8005:0000:1:1:0000 (ARC, LHA)                   BB3D\n"
            "crc32           crc:32:04C11DB7:FFFFFFFF:1:1:FFFFFFFF (zip, ROM sets)  CBF43926\n"
            "crc32-mpeg-2    crc:32:04C11DB7:FFFFFFFF:0:0:00000000 (MCU CRC units)  0376E6E7\n"
            "Check values over \"123456789\" (the word sums: over \"12345678\").\n"
            "Any other CRC: crc:WIDTH:POLY:INIT:REFIN:REFOUT:XOROUT (WIDTH 8 to 32,\n"
            "the values in hex, REFIN and REFOUT 0 or 1).\n");
  // Held in a named string because the view below points into it.
  const std::string list = ListChecksumsText();
  std::string_view text = list;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The view starts at the beginning of a line, so this position is the line's length without
    // its newline: at most 79 characters.
    EXPECT_LE(end, 79U) << text.substr(0, end);
    text.remove_prefix(end + 1);
  }
}

}  // namespace
}  // namespace hexconv::checksum
