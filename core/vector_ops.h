// SPDX-License-Identifier: MIT
#pragma once

// The two loops of the whole-block path, once with SSE2 (the x86-64 baseline, through the
// compiler's own intrinsics) and once in portable C++: 64-bit words for the line ends, and one
// table look-up for a line's two digits. Both give the same results on any compiler, processor
// and byte order: the portable version composes its words and table indexes from bytes by
// value, never by reinterpreting memory, so byte 0 is always the low byte.
//
// DecodeDataLines checks a group of 4-byte units at once for the pattern digit, digit, CR, LF
// and turns the leading units that match into their byte values and their digits in upper
// case, which are the digits the writers put out for those bytes; SumBytes sums the bytes for
// the checksum.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/hex.h"

#if HEXCONV_SIMD && defined(__SSE2__)
#include <emmintrin.h>
// The preprocessor picks the loops, and it cannot read a constexpr.
#define HEXCONV_SSE2 1  // NOLINT(cppcoreguidelines-macro-usage)
#else
#define HEXCONV_SSE2 0  // NOLINT(cppcoreguidelines-macro-usage)
#endif

namespace hexconv {

namespace vector_ops {

/// Bytes that DecodeDataLines may read past the units it is given: a whole step of 16 units.
inline constexpr std::size_t ReadSlack = 64;

/// Bytes that DecodeDataLines may write past the values it returns, and twice as many past the
/// digits.
inline constexpr std::size_t WriteSlack = 16;

namespace word {

/// The 8 bytes at `p` as a number, p[0] the low byte, whatever the processor's byte order.
inline std::uint64_t Load(const std::uint8_t* p) {
  return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8U | std::uint64_t{p[2]} << 16U |
         std::uint64_t{p[3]} << 24U | std::uint64_t{p[4]} << 32U | std::uint64_t{p[5]} << 40U |
         std::uint64_t{p[6]} << 48U | std::uint64_t{p[7]} << 56U;
}

// Two units per word: their digits in bytes 0, 1, 4, 5, their line ends in bytes 2, 3, 6, 7.
inline constexpr std::uint64_t EndBytes = 0xFFFF0000FFFF0000U;
inline constexpr std::uint64_t LineEnds = 0x0A0D00000A0D0000U;

/// Whether both units of the word at `p` end with CR LF.
inline bool BothEndLines(const std::uint8_t* p) { return (Load(p) & EndBytes) == LineEnds; }

/// Set in PairValues for a pair of digits, beside their byte value.
inline constexpr unsigned TwoDigits = 0x100;

/// TwoDigits and the byte value of every pair of digits, indexed by second byte * 256 + first
/// byte, and 0 for every other pair: one look-up checks and decodes both digits of a line. It
/// is filled at its first use rather than made at compile time, where it would be 128 KiB of
/// each program file, zeros but for 484 entries; zero-initialised, it takes no room there.
/// (Two tables of 256, one for each digit, cost the portable build a tenth more instructions.)
struct PairValueTable {
  std::array<std::uint16_t, 65536> values;
  bool filled;
};
inline PairValueTable pairValues{};

inline void FillPairValues() {
  for (const char high : AnyCaseHexDigits) {
    for (const char low : AnyCaseHexDigits) {
      const auto first = static_cast<unsigned char>(high);
      const auto second = static_cast<unsigned char>(low);
      pairValues.values[first | static_cast<std::size_t>(second) << 8U] =
          static_cast<std::uint16_t>(TwoDigits | unsigned{detail::DigitValues[first]} << 4U |
                                     detail::DigitValues[second]);
    }
  }
  pairValues.filled = true;
}

/// TwoDigits and the byte value of the unit at `p`, or 0 when its first two bytes are not both
/// digits. FillPairValues must have run.
inline unsigned UnitValue(const std::uint8_t* p) {
  return pairValues.values[p[0] | static_cast<std::size_t>(p[1]) << 8U];
}

}  // namespace word

#if HEXCONV_SSE2
namespace sse2 {

inline __m128i LineEnds() { return _mm_set1_epi32(0x0A0D0000); }

/// The two digits of each of the 8 units in `first` and `second`, side by side, where the unit
/// ends with CR LF. Each unit is XORed with CR LF and packed to 16 bits with signed saturation,
/// so a unit with another line end, or with a second byte of 0x80 or more, becomes FF 7F or
/// 00 80, which are no digits: the digit test alone then tells the data lines.
inline __m128i DigitPairs(__m128i first, __m128i second) {
  return _mm_packs_epi32(_mm_xor_si128(first, LineEnds()), _mm_xor_si128(second, LineEnds()));
}

/// 16 digits at once: which are none, the byte value of each pair, and the digits upper-cased.
struct Digits {
  __m128i notHex;  ///< Nonzero bytes where the byte is no hex digit.
  __m128i values;  ///< The pair's byte value in the low byte of each 16-bit lane.
  __m128i upper;   ///< The digits in upper case.
};

inline Digits DecodeDigits(__m128i pairs) {
  const __m128i fromZero = _mm_sub_epi8(pairs, _mm_set1_epi8('0'));
  const __m128i fromA = _mm_sub_epi8(_mm_or_si128(pairs, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  // A digit's value: from '0' for a digit, from 'a' (either case) and 10 for a letter.
  const __m128i nibbles = _mm_min_epu8(fromZero, _mm_add_epi8(fromA, _mm_set1_epi8(10)));
  Digits digits{};
  // A hex digit is at most 9 from '0', or at most 5 from 'a' in either case.
  digits.notHex = _mm_min_epu8(_mm_subs_epu8(fromZero, _mm_set1_epi8(9)),
                               _mm_subs_epu8(fromA, _mm_set1_epi8(5)));
  // A lane holds its high digit's value h in its low byte and the low one's, l, above it; times
  // 0x1001 its high byte is 16h + l.
  digits.values = _mm_srli_epi16(_mm_mullo_epi16(nibbles, _mm_set1_epi16(0x1001)), 8);
  // A letter in upper case is its distance from 'a' on from 'A'; for a digit that sum
  // saturates, and the smaller of the two is the digit itself.
  digits.upper = _mm_min_epu8(pairs, _mm_adds_epu8(fromA, _mm_set1_epi8('A')));
  return digits;
}

inline __m128i Load(const std::uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store(std::uint8_t* p, __m128i value) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
}

/// For the 16 units at `text` of which one at least is no data line: stores their values and
/// digits as DecodeDataLines does and returns how many lead that are. Out of line, so that the
/// loop that calls it keeps nothing for it.
[[gnu::noinline]] inline std::size_t DecodeUpToOther(const std::uint8_t* text, std::uint8_t* bytes,
                                                     std::uint8_t* digits) {
  const Digits low = DecodeDigits(DigitPairs(Load(text), Load(text + 16)));
  const Digits high = DecodeDigits(DigitPairs(Load(text + 32), Load(text + 48)));
  Store(bytes, _mm_packus_epi16(low.values, high.values));
  Store(digits, low.upper);
  Store(digits + 16, high.upper);
  // Two bits for each unit, set where both its bytes are digits.
  const auto fitting = [](const Digits& decoded) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(decoded.notHex, _mm_setzero_si128())));
  };
  const std::uint32_t mask = fitting(low) | fitting(high) << 16U;
  return static_cast<std::size_t>(std::countr_one(mask)) / 2;
}

}  // namespace sse2
#endif

/// Takes up to `units` 4-byte units from `text` while each is a data line of two hex digits
/// and CR LF; writes their byte values to `bytes` and their two digits each, upper-cased, to
/// `digits`, and returns how many there were. `text` must be readable for ReadSlack bytes past
/// the units, `bytes` writable for WriteSlack past them and `digits` for 2 * WriteSlack.
inline std::size_t DecodeDataLines(const std::uint8_t* text, std::size_t units, std::uint8_t* bytes,
                                   std::uint8_t* digits) {
  std::size_t done = 0;
#if HEXCONV_SSE2
  // Sixteen units at a time, their line ends tested with their digits (DigitPairs), all in one
  // compare: where every unit is a data line, the rule, the step's values and digits are stored as
  // they are; the step that holds one that is none goes to DecodeUpToOther, which finds it.
  using namespace sse2;
  while (done < units) {
    const std::uint8_t* in = text + 4 * done;
    const Digits low = DecodeDigits(DigitPairs(Load(in), Load(in + 16)));
    const Digits high = DecodeDigits(DigitPairs(Load(in + 32), Load(in + 48)));
    const __m128i wrong = _mm_or_si128(low.notHex, high.notHex);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(wrong, _mm_setzero_si128())) != 0xFFFF) {
      done += DecodeUpToOther(in, bytes + done, digits + 2 * done);
      break;
    }
    Store(bytes + done, _mm_packus_epi16(low.values, high.values));
    Store(digits + 2 * done, low.upper);
    Store(digits + 2 * done + 16, high.upper);
    done += 16;
  }
#else
  if (!word::pairValues.filled) word::FillPairValues();
  // Four units at a time: their line ends as two words, their digits looked up.
  for (; done + 4 <= units; done += 4) {
    const std::uint8_t* in = text + 4 * done;
    const unsigned first = word::UnitValue(in);
    const unsigned second = word::UnitValue(in + 4);
    const unsigned third = word::UnitValue(in + 8);
    const unsigned fourth = word::UnitValue(in + 12);
    if ((first & second & third & fourth & word::TwoDigits) == 0 || !word::BothEndLines(in) ||
        !word::BothEndLines(in + 8)) {
      break;
    }
    bytes[done] = static_cast<std::uint8_t>(first);
    bytes[done + 1] = static_cast<std::uint8_t>(second);
    bytes[done + 2] = static_cast<std::uint8_t>(third);
    bytes[done + 3] = static_cast<std::uint8_t>(fourth);
    for (std::size_t i = done; i < done + 4; ++i) {
      std::memcpy(digits + 2 * i, HexByte(bytes[i]).data(), 2);
    }
  }
  // Then one at a time, up to the first unit that is no data line.
  for (; done < units; ++done) {
    const std::uint8_t* in = text + 4 * done;
    const unsigned value = word::UnitValue(in);
    if ((value & word::TwoDigits) == 0 || in[2] != 0x0D || in[3] != 0x0A) break;
    bytes[done] = static_cast<std::uint8_t>(value);
    std::memcpy(digits + 2 * done, HexByte(bytes[done]).data(), 2);
  }
#endif
  return done < units ? done : units;
}

/// The sum of `bytes`.
inline unsigned SumBytes(std::span<const std::uint8_t> bytes) {
  unsigned sum = 0;
  std::size_t done = 0;
#if HEXCONV_SSE2
  // The whole records of a run of data lines, 32 bytes, in two sums of 16.
  if (bytes.size() == 32) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sums = _mm_add_epi64(
        _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data())), zero),
        _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 16)), zero));
    return static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
           static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  // Eight at a time in a word: the bytes added in pairs, then the four pairs by a multiply,
  // whose top 16 bits take the sum of all four 16-bit lanes.
  for (; done + 8 <= bytes.size(); done += 8) {
    constexpr std::uint64_t Even = 0x00FF00FF00FF00FFU;
    const std::uint64_t all = word::Load(bytes.data() + done);
    const std::uint64_t pairs = (all & Even) + (all >> 8U & Even);
    sum += static_cast<unsigned>(pairs * 0x0001000100010001U >> 48U);
  }
  for (; done < bytes.size(); ++done) sum += bytes[done];
  return sum;
}

/// Copies `count` bytes, at most 128, from `from` to `to`, which do not overlap: a few fixed-size
/// copies that may overlap each other, where memcpy of a varying count would be a call.
inline void CopyShort(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
  const auto copyBothEnds = [&](auto size) {
    std::memcpy(to, from, size);
    std::memcpy(to + count - size, from + count - size, size);
  };
  if (count >= 64) {
    // 64 is the digits of a whole record, copied once.
    std::memcpy(to, from, 64);
    if (count > 64) std::memcpy(to + count - 64, from + count - 64, 64);
  } else if (count >= 32) {
    copyBothEnds(std::integral_constant<std::size_t, 32>{});
  } else if (count >= 16) {
    copyBothEnds(std::integral_constant<std::size_t, 16>{});
  } else if (count >= 8) {
    copyBothEnds(std::integral_constant<std::size_t, 8>{});
  } else if (count >= 4) {
    copyBothEnds(std::integral_constant<std::size_t, 4>{});
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

}  // namespace vector_ops
}  // namespace hexconv
