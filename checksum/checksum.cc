// SPDX-License-Identifier: MIT
#include "checksum/checksum.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "core/hex.h"
#include "core/text.h"

namespace hexconv::checksum {
namespace {

constexpr std::array<std::uint8_t, 9> CheckBytes = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

/// The low `width` bits set; `width` 1 to 32.
constexpr std::uint32_t Mask(unsigned width) {
  return static_cast<std::uint32_t>((std::uint64_t{1} << width) - 1);
}

/// The low `width` bits of `value` in the opposite order.
constexpr std::uint32_t Reflect(std::uint32_t value, unsigned width) {
  std::uint32_t reflected = 0;
  for (unsigned bit = 0; bit < width; ++bit) {
    reflected = (reflected << 1) | ((value >> bit) & 1U);
  }
  return reflected;
}

/// The parts of a crc: form after "crc:": WIDTH, POLY, INIT, REFIN, REFOUT and XOROUT.
constexpr std::size_t FormParts = 6;

/// Splits crc:A:B:... into `parts`; the number of parts after "crc:" (0 without it), which
/// is FormParts when they all fit.
std::size_t SplitCrcForm(std::string_view form, std::array<std::string_view, FormParts>& parts) {
  constexpr std::string_view Prefix = "crc:";
  if (!form.starts_with(Prefix)) return 0;
  std::size_t count = 0;
  std::string_view rest = form.substr(Prefix.size());
  for (;;) {
    const std::size_t colon = rest.find(':');
    if (count < parts.size()) parts[count] = rest.substr(0, colon);
    ++count;
    if (colon == std::string_view::npos) return count;
    rest = rest.substr(colon + 1);
  }
}

/// False, with `reason` saying so, unless `count` (what SplitCrcForm gives) is FormParts.
bool CheckCount(std::size_t count, std::string& reason) {
  if (count == FormParts) return true;
  if (count == 0) {
    reason = "it does not start with crc:";
  } else {
    reason = "it has " + std::to_string(count) + (count == 1 ? " part" : " parts") +
             " after crc:, not the 6 of " + std::string(CrcForm);
  }
  return false;
}

/// Reads the WIDTH of a crc: form, 8 to 32 in decimal, into `width`; false, with `reason`
/// saying so, for any other text.
bool ParseWidth(std::string_view text, unsigned& width, std::string& reason) {
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (code == std::errc{} && end == text.data() + text.size() && width >= 8 && width <= 32) {
    return true;
  }
  reason = "the WIDTH '" + std::string(text) + "' is not 8 to 32, in decimal";
  return false;
}

/// False, with `reason` saying so, for an even POLY: every CRC's polynomial has the x^0 term,
/// and an even one was written reflected or cut short.
bool CheckOdd(std::string_view text, std::uint32_t poly, std::string& reason) {
  if ((poly & 1U) != 0) return true;
  reason = "the POLY '" + std::string(text) + "' is even; a CRC's is odd";
  return false;
}

/// Reads the part `name` of a crc: form, 1 to 8 hex digits within `width` bits, into `value`;
/// false, with `reason` saying so, for any other text.
bool ParseValue(std::string_view name, std::string_view text, unsigned width, std::uint32_t& value,
                std::string& reason) {
  const bool digits = !text.empty() && text.size() <= 8 && std::ranges::all_of(text, [](char c) {
    return IsHexDigit(static_cast<std::uint8_t>(c));
  });
  value = std::accumulate(text.begin(), digits ? text.end() : text.begin(), std::uint32_t{0},
                          [](std::uint32_t sum, char c) {
                            return (sum << 4) |
                                   hexconv::detail::DigitValues[static_cast<std::uint8_t>(c)];
                          });
  if (digits && (value & ~Mask(width)) == 0) return true;
  reason = "the " + std::string(name) + " '" + std::string(text) + "' is not hex digits within " +
           std::to_string(width) + " bits";
  return false;
}

/// Reads REFIN or REFOUT, 0 or 1, into `flag`; false, with `reason` saying so, for any other.
bool ParseFlag(std::string_view name, std::string_view text, bool& flag, std::string& reason) {
  flag = text == "1";
  if (text == "0" || text == "1") return true;
  reason = "the " + std::string(name) + " '" + std::string(text) + "' is not 0 or 1";
  return false;
}

/// The end-around-carry byte of a plain sum: 00 only for a sum of 0, else 01 to FF.
constexpr std::uint8_t FoldCarry(std::uint64_t total) {
  return total == 0 ? 0 : static_cast<std::uint8_t>((total - 1) % 0xFF + 1);
}

/// The four bytes of `bytes` as a word, the first the lowest.
constexpr std::uint32_t LittleWord(std::span<const std::uint8_t> bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

/// The four bytes of `bytes` as a word, the first the highest.
constexpr std::uint32_t BigWord(std::span<const std::uint8_t> bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

/// Fletcher's sums reduced before their 64 bits could overflow (the second grows with the
/// square of the bytes added).
constexpr std::size_t FletcherBlock = std::size_t{1} << 20;

}  // namespace

std::span<const std::uint8_t> CheckInput(const Algorithm& algorithm) {
  const bool words = algorithm.kind == Kind::WordSumLe || algorithm.kind == Kind::WordSumBe;
  return std::span(CheckBytes).first(words ? 8 : 9);
}

std::optional<CrcParameters> ParseCrcParameters(std::string_view form, std::string& error) {
  std::array<std::string_view, FormParts> parts{};
  CrcParameters crc;
  std::string reason;
  if (CheckCount(SplitCrcForm(form, parts), reason) && ParseWidth(parts[0], crc.width, reason) &&
      ParseValue("POLY", parts[1], crc.width, crc.poly, reason) &&
      CheckOdd(parts[1], crc.poly, reason) &&
      ParseValue("INIT", parts[2], crc.width, crc.init, reason) &&
      ParseFlag("REFIN", parts[3], crc.refin, reason) &&
      ParseFlag("REFOUT", parts[4], crc.refout, reason) &&
      ParseValue("XOROUT", parts[5], crc.width, crc.xorout, reason)) {
    return crc;
  }
  error = "invalid CRC '" + std::string(form) + "': " + reason;
  return std::nullopt;
}

std::optional<Algorithm> FindAlgorithm(std::string_view name, std::string& error) {
  const auto* const row = std::ranges::find(Catalogue, name, &Algorithm::name);
  if (row != Catalogue.end()) return *row;
  if (!name.starts_with("crc:")) {
    error = UnknownNameText(name);
    return std::nullopt;
  }
  const std::optional<CrcParameters> crc = ParseCrcParameters(name, error);
  if (!crc) return std::nullopt;
  Algorithm algorithm = detail::Crc(name, name, 0, *crc);
  algorithm.check = Compute(algorithm, CheckInput(algorithm))->value;
  return algorithm;
}

Calculator::Calculator(const Algorithm& algorithm)
    : kind_(algorithm.kind), bytes_(algorithm.bytes), crc_(algorithm.crc) {
  if (kind_ != Kind::Crc) return;
  // A reflected CRC shifts right through a reflected register, so that each byte goes in
  // low bit first; the other shifts left, its register in the top bits of 32 so that every
  // width takes its bytes at bit 24.
  const unsigned width = crc_.width;
  auto& first = tables_[0];
  if (crc_.refin) {
    const std::uint32_t poly = Reflect(crc_.poly, width);
    for (std::uint32_t i = 0; i < first.size(); ++i) {
      std::uint32_t r = i;
      for (int bit = 0; bit < 8; ++bit) r = (r & 1U) != 0 ? (r >> 1) ^ poly : r >> 1;
      first[i] = r;
    }
    register_ = Reflect(crc_.init, width);
  } else {
    const std::uint32_t poly = crc_.poly << (32 - width);
    for (std::uint32_t i = 0; i < first.size(); ++i) {
      std::uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000U) != 0 ? (r << 1) ^ poly : r << 1;
      first[i] = r;
    }
    register_ = crc_.init << (32 - width);
  }
  // Table k: a byte followed by k zero bytes.
  for (std::size_t k = 1; k < tables_.size(); ++k) {
    for (std::size_t i = 0; i < first.size(); ++i) {
      const std::uint32_t r = tables_[k - 1][i];
      tables_[k][i] = crc_.refin ? (r >> 8) ^ first[r & 0xFFU] : (r << 8) ^ first[r >> 24];
    }
  }
}

void Calculator::Update(std::span<const std::uint8_t> bytes) {
  switch (kind_) {
    case Kind::Sum:
    case Kind::SumCarry:
      total_ = std::accumulate(bytes.begin(), bytes.end(), total_);
      return;
    case Kind::Xor:
      xor_ = std::accumulate(
          bytes.begin(), bytes.end(), xor_,
          [](std::uint8_t x, std::uint8_t byte) { return static_cast<std::uint8_t>(x ^ byte); });
      return;
    case Kind::WordSumLe:
    case Kind::WordSumBe:
      UpdateWords(bytes);
      return;
    case Kind::Fletcher16:
      UpdateFletcher(bytes);
      return;
    case Kind::Crc:
      UpdateCrc(bytes);
      return;
  }
}

void Calculator::UpdateWords(std::span<const std::uint8_t> bytes) {
  const unsigned firstShift = kind_ == Kind::WordSumLe ? 0 : 8;
  const unsigned secondShift = 8 - firstShift;
  std::size_t i = 0;
  if (pending_ && !bytes.empty()) {
    total_ += (std::uint64_t{*pending_} << firstShift) | (std::uint64_t{bytes[0]} << secondShift);
    pending_.reset();
    i = 1;
  }
  for (; i + 1 < bytes.size(); i += 2) {
    total_ +=
        (std::uint64_t{bytes[i]} << firstShift) | (std::uint64_t{bytes[i + 1]} << secondShift);
  }
  if (i < bytes.size()) pending_ = bytes[i];
}

void Calculator::UpdateFletcher(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::span<const std::uint8_t> block = bytes.first(std::min(bytes.size(), FletcherBlock));
    for (const std::uint8_t byte : block) {
      total_ += byte;
      second_ += total_;
    }
    total_ %= 0xFF;
    second_ %= 0xFF;
    bytes = bytes.subspan(block.size());
  }
}

void Calculator::UpdateCrc(std::span<const std::uint8_t> bytes) {
  const auto& t = tables_;
  std::uint32_t r = register_;
  std::size_t i = 0;
  // Eight bytes a step, as two words of four: the register's four bytes and the next four.
  if (crc_.refin) {
    for (; i + 8 <= bytes.size(); i += 8) {
      const std::uint32_t low = r ^ LittleWord(bytes.subspan(i, 4));
      const std::uint32_t high = LittleWord(bytes.subspan(i + 4, 4));
      r = t[7][low & 0xFFU] ^ t[6][(low >> 8) & 0xFFU] ^ t[5][(low >> 16) & 0xFFU] ^
          t[4][low >> 24] ^ t[3][high & 0xFFU] ^ t[2][(high >> 8) & 0xFFU] ^
          t[1][(high >> 16) & 0xFFU] ^ t[0][high >> 24];
    }
    for (; i < bytes.size(); ++i) r = t[0][(r ^ bytes[i]) & 0xFFU] ^ (r >> 8);
  } else {
    for (; i + 8 <= bytes.size(); i += 8) {
      const std::uint32_t high = r ^ BigWord(bytes.subspan(i, 4));
      const std::uint32_t low = BigWord(bytes.subspan(i + 4, 4));
      r = t[7][high >> 24] ^ t[6][(high >> 16) & 0xFFU] ^ t[5][(high >> 8) & 0xFFU] ^
          t[4][high & 0xFFU] ^ t[3][low >> 24] ^ t[2][(low >> 16) & 0xFFU] ^
          t[1][(low >> 8) & 0xFFU] ^ t[0][low & 0xFFU];
    }
    for (; i < bytes.size(); ++i) r = t[0][(r >> 24) ^ bytes[i]] ^ (r << 8);
  }
  register_ = r;
}

std::optional<Value> Calculator::Result() const {
  switch (kind_) {
    case Kind::Sum:
      return Value{static_cast<std::uint32_t>(total_) & Mask(8 * bytes_), bytes_};
    case Kind::SumCarry:
      return Value{FoldCarry(total_), 1};
    case Kind::Xor:
      return Value{xor_, 1};
    case Kind::WordSumLe:
    case Kind::WordSumBe:
      if (pending_) return std::nullopt;
      return Value{static_cast<std::uint32_t>(total_ & 0xFFFFU), 2};
    case Kind::Fletcher16:
      return Value{static_cast<std::uint32_t>((second_ % 0xFF) << 8 | (total_ % 0xFF)), 2};
    case Kind::Crc: {
      // The register is reflected when the input was; the value is when REFOUT says so.
      const std::uint32_t crc = crc_.refin ? register_ : register_ >> (32 - crc_.width);
      const std::uint32_t out = crc_.refin != crc_.refout ? Reflect(crc, crc_.width) : crc;
      return Value{out ^ crc_.xorout, bytes_};
    }
  }
  return std::nullopt;
}

std::optional<Value> Compute(const Algorithm& algorithm, std::span<const std::uint8_t> bytes) {
  Calculator calculator(algorithm);
  calculator.Update(bytes);
  return calculator.Result();
}

bool CanBalance(const Algorithm& algorithm) {
  return algorithm.bytes == 1 && (algorithm.kind == Kind::Sum || algorithm.kind == Kind::SumCarry ||
                                  algorithm.kind == Kind::Xor);
}

std::optional<std::uint8_t> BalanceByte(const Algorithm& algorithm,
                                        std::span<const std::uint8_t> before,
                                        std::span<const std::uint8_t> after, std::uint8_t target) {
  if (!CanBalance(algorithm)) return std::nullopt;
  Calculator calculator(algorithm);
  calculator.Update(before);
  calculator.Update(after);
  const std::uint32_t rest = calculator.Result()->value;
  switch (algorithm.kind) {
    case Kind::Xor:
      return static_cast<std::uint8_t>(rest ^ target);
    case Kind::SumCarry: {
      // With the end-around carry a sum is 00 only when every byte is; any other sum is
      // 01 to FF and counts modulo FF, where 00 and FF added are the same.
      if (target == 0) return rest == 0 ? std::optional<std::uint8_t>(0) : std::nullopt;
      const std::uint32_t byte = (target + 0xFFU - rest) % 0xFFU;
      return static_cast<std::uint8_t>(byte == 0 && rest == 0 ? 0xFF : byte);
    }
    default:
      return static_cast<std::uint8_t>(target - rest);
  }
}

std::string HexText(Value value) {
  return hexconv::HexText(value.value, std::size_t{2} * value.bytes);
}

std::string ListChecksumsText() {
  std::size_t nameWidth = 0;
  std::size_t definitionWidth = 0;
  for (const Algorithm& algorithm : Catalogue) {
    nameWidth = std::max(nameWidth, algorithm.name.size());
    definitionWidth = std::max(definitionWidth, algorithm.definition.size());
  }
  std::string text;
  for (const Algorithm& algorithm : Catalogue) {
    text += algorithm.name;
    text.append(nameWidth + 2 - algorithm.name.size(), ' ');
    text += algorithm.definition;
    text.append(definitionWidth + 2 - algorithm.definition.size(), ' ');
    text += HexText({algorithm.check, algorithm.bytes}) + "\n";
  }
  text +=
      "Check values over \"123456789\" (the word sums: over \"12345678\").\n"
      "Any other CRC: " +
      std::string(CrcForm) + " (WIDTH 8 to 32,\nthe values in hex, REFIN and REFOUT 0 or 1).\n";
  return text;
}

std::string UnknownNameText(std::string_view name) {
  std::string text = "unknown checksum '" + std::string(name) + "': the names are ";
  for (const Algorithm& algorithm : Catalogue) text += std::string(algorithm.name) + ", ";
  return text + "and " + std::string(CrcForm) + " for any other CRC";
}

}  // namespace hexconv::checksum
