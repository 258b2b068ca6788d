// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hexconv::checksum {

/// How an algorithm of the catalogue is computed; a CRC by its CrcParameters.
enum class Kind : std::uint8_t { Sum, SumCarry, Xor, WordSumLe, WordSumBe, Fletcher16, Crc };

/// A CRC as the catalogues of CRCs give one: `poly` without its top bit, `init` the register
/// before the first byte (unreflected), `xorout` applied to the value last.
struct CrcParameters {
  unsigned width = 0;
  std::uint32_t poly = 0;
  std::uint32_t init = 0;
  bool refin = false;
  bool refout = false;
  std::uint32_t xorout = 0;

  friend constexpr bool operator==(const CrcParameters&, const CrcParameters&) = default;
};

/// One named algorithm: its one-line definition, the bytes of its value and the value it
/// gives over CheckInput.
struct Algorithm {
  std::string_view name;
  std::string_view definition;
  Kind kind = Kind::Sum;
  unsigned bytes = 1;
  std::uint32_t check = 0;
  CrcParameters crc{};
};

/// A value and the number of bytes it is stored in (1, 2 or 4; 3 for a CRC of 17 to 24 bits).
struct Value {
  std::uint32_t value = 0;
  unsigned bytes = 1;

  friend constexpr bool operator==(const Value&, const Value&) = default;
};

namespace detail {

constexpr Algorithm Plain(std::string_view name, std::string_view definition, Kind kind,
                          unsigned bytes, std::uint32_t check) {
  return {name, definition, kind, bytes, check, {}};
}

constexpr Algorithm Crc(std::string_view name, std::string_view definition, std::uint32_t check,
                        CrcParameters crc) {
  return {name, definition, Kind::Crc, (crc.width + 7) / 8, check, crc};
}

}  // namespace detail

/// The named algorithms, in the order --list-checksums shows them. A CRC's definition starts
/// with its crc: form, which the tests read back into its parameters.
inline constexpr std::array<Algorithm, 15> Catalogue = {
    detail::Plain("sum8", "sum of the bytes, kept to 8 bits", Kind::Sum, 1, 0xDD),
    detail::Plain("sum16", "sum of the bytes, kept to 16 bits", Kind::Sum, 2, 0x01DD),
    detail::Plain("sum32", "sum of the bytes, kept to 32 bits", Kind::Sum, 4, 0x000001DD),
    detail::Plain("sum8-carry", "sum of the bytes in 8 bits, each carry added back in",
                  Kind::SumCarry, 1, 0xDE),
    detail::Plain("xor8", "the bytes XORed", Kind::Xor, 1, 0x31),
    detail::Plain("wsum16-le", "sum of 16-bit words, low byte first, kept to 16 bits",
                  Kind::WordSumLe, 2, 0xD4D0),
    detail::Plain("wsum16-be", "sum of 16-bit words, high byte first, kept to 16 bits",
                  Kind::WordSumBe, 2, 0xD0D4),
    detail::Plain("fletcher16", "Fletcher's two sums modulo 255, the second high", Kind::Fletcher16,
                  2, 0x1EDE),
    detail::Crc("crc16-ibm-3740", "crc:16:1021:FFFF:0:0:0000 (CCITT-FALSE)", 0x29B1,
                {16, 0x1021, 0xFFFF, false, false, 0}),
    detail::Crc("crc16-xmodem", "crc:16:1021:0000:0:0:0000 (XMODEM, ZMODEM)", 0x31C3,
                {16, 0x1021, 0, false, false, 0}),
    detail::Crc("crc16-kermit", "crc:16:1021:0000:1:1:0000 (CCITT, KERMIT)", 0x2189,
                {16, 0x1021, 0, true, true, 0}),
    detail::Crc("crc16-modbus", "crc:16:8005:FFFF:1:1:0000 (Modbus RTU)", 0x4B37,
                {16, 0x8005, 0xFFFF, true, true, 0}),
    detail::Crc("crc16-arc", "crc:16:8005:0000:1:1:0000 (ARC, LHA)", 0xBB3D,
                {16, 0x8005, 0, true, true, 0}),
    detail::Crc("crc32", "crc:32:04C11DB7:FFFFFFFF:1:1:FFFFFFFF (zip, ROM sets)", 0xCBF43926,
                {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF}),
    detail::Crc("crc32-mpeg-2", "crc:32:04C11DB7:FFFFFFFF:0:0:00000000 (MCU CRC units)", 0x0376E6E7,
                {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0}),
};

/// The text of any other CRC's name, as the help and the errors show it.
inline constexpr std::string_view CrcForm = "crc:WIDTH:POLY:INIT:REFIN:REFOUT:XOROUT";

/// The bytes that `algorithm`'s check value is taken over: "123456789", for a word sum
/// "12345678", as it needs whole words.
std::span<const std::uint8_t> CheckInput(const Algorithm& algorithm);

/// The parameters of `form`, crc:WIDTH:POLY:INIT:REFIN:REFOUT:XOROUT (WIDTH 8 to 32 in
/// decimal, the values in hex and within WIDTH bits, the polynomial odd, REFIN and REFOUT 0
/// or 1); nothing, with `error` saying which part is wrong, for any other text.
std::optional<CrcParameters> ParseCrcParameters(std::string_view form, std::string& error);

/// The row of the catalogue named `name`, or for a crc: form an algorithm made of its
/// parameters, named and defined by `name` (which must outlive it); nothing, with `error`
/// set (UnknownNameText, or what is wrong with the form), for any other name.
std::optional<Algorithm> FindAlgorithm(std::string_view name, std::string& error);

/// The value of an algorithm over bytes given in pieces, in their order: the bytes of an
/// image before an address and those after it, say. No heap; a CRC's tables are built here.
class Calculator {
 public:
  /// Starts `algorithm` with no bytes given.
  explicit Calculator(const Algorithm& algorithm);

  /// Adds `bytes`, which follow those given before.
  void Update(std::span<const std::uint8_t> bytes);

  /// The value over all the bytes given; nothing when a word sum has been given an odd number
  /// of bytes, whose last one begins a word that the range does not hold.
  std::optional<Value> Result() const;

 private:
  void UpdateWords(std::span<const std::uint8_t> bytes);
  void UpdateFletcher(std::span<const std::uint8_t> bytes);
  void UpdateCrc(std::span<const std::uint8_t> bytes);

  Kind kind_;
  unsigned bytes_;
  CrcParameters crc_;
  // The sums before they are cut to their width, or Fletcher's first; Fletcher's second.
  std::uint64_t total_ = 0;
  std::uint64_t second_ = 0;
  std::uint8_t xor_ = 0;
  // The first byte of a word whose second is still to come.
  std::optional<std::uint8_t> pending_;
  // A reflected CRC's register in its low bits; any other's in the top bits of 32.
  std::uint32_t register_ = 0;
  // The register after 1 to 8 bytes, by the last byte's index: a CRC takes 8 bytes a step.
  std::array<std::array<std::uint32_t, 256>, 8> tables_{};
};

/// The value of `algorithm` over `bytes`.
std::optional<Value> Compute(const Algorithm& algorithm, std::span<const std::uint8_t> bytes);

/// True for the algorithms whose value one chosen byte of the range can set: sum8,
/// sum8-carry and xor8.
bool CanBalance(const Algorithm& algorithm);

/// The byte that, placed between `before` and `after`, gives `algorithm` the value `target`
/// over the three; nothing when no byte does (sum8-carry gives 00 only over bytes that are
/// all 00) or when the algorithm cannot be balanced. Of two that do (sum8-carry's 00 and FF
/// when the other bytes are not all 00), the lower.
std::optional<std::uint8_t> BalanceByte(const Algorithm& algorithm,
                                        std::span<const std::uint8_t> before,
                                        std::span<const std::uint8_t> after, std::uint8_t target);

/// Two upper-case hex digits for each byte of `value`, high first: "01DD" for sum16's check.
std::string HexText(Value value);

/// Each name of the catalogue with its definition and check value, one a line, in columns
/// within 79, and the lines on the crc: form for any other CRC.
std::string ListChecksumsText();

/// The usage error for a name that is neither in the catalogue nor a crc: form; it lists the
/// names.
std::string UnknownNameText(std::string_view name);

}  // namespace hexconv::checksum
