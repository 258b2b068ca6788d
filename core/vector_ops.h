// SPDX-License-Identifier: MIT
#pragma once

// The two loops of the whole-block path, once with SSE2 (the x86-64 baseline, through the
// compiler's own intrinsics) and once in portable 64-bit word operations. Both give the same
// results on any compiler, processor and byte order: the word version composes its words from
// bytes by value, never by reinterpreting memory, so byte 0 is always the low byte.
//
// DecodeDataLines checks a group of 4-byte units at once for the pattern digit, digit, CR, LF
// and turns the leading units that match into their byte values; EncodeHexPairs turns bytes
// into upper-case digit pairs and sums them for the checksum.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/hex.h"

#if HEXCONV_SIMD && defined(__SSE2__)
#include <emmintrin.h>
// The preprocessor picks the loops, and it cannot read a constexpr.
#define HEXCONV_SSE2 1  // NOLINT(cppcoreguidelines-macro-usage)
#else
#define HEXCONV_SSE2 0  // NOLINT(cppcoreguidelines-macro-usage)
#endif

namespace hexconv {

/// Test hook, never set by the programs: true takes every line through the byte-by-byte reader
/// and every data byte through HexByte, so that tests can hold the whole-block path against it.
inline bool PlainPathOnly = false;

namespace vector_ops {

/// Bytes that DecodeDataLines may read past the units it is given: two whole groups.
inline constexpr std::size_t ReadSlack = 32;

/// Bytes that DecodeDataLines may write past the values it returns.
inline constexpr std::size_t WriteSlack = 8;

namespace word {

inline constexpr std::uint64_t Ones = 0x0101010101010101U;
inline constexpr std::uint64_t High = 0x80 * Ones;

/// The 8 bytes at `p` as a number, p[0] the low byte, whatever the processor's byte order.
inline std::uint64_t Load(const std::uint8_t* p) {
  return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8U | std::uint64_t{p[2]} << 16U |
         std::uint64_t{p[3]} << 24U | std::uint64_t{p[4]} << 32U | std::uint64_t{p[5]} << 40U |
         std::uint64_t{p[6]} << 48U | std::uint64_t{p[7]} << 56U;
}

/// High bit of each byte of `word` (which has no high bit set) that lies in `low` to `last`.
constexpr std::uint64_t InRange(std::uint64_t word, unsigned low, unsigned last) {
  return (word + (0x80 - low) * Ones) & ~(word + (0x7F - last) * Ones);
}

// Two units per word: digits in bytes 0, 1, 4, 5; CR LF in bytes 2, 3 and 6, 7.
inline constexpr std::uint64_t DigitBytes = 0x0000FFFF0000FFFFU;
inline constexpr std::uint64_t LineEnds = 0x0A0D00000A0D0000U;
inline constexpr std::uint32_t WholeUnit = 0x80808080U;

/// How many of the two units in `word` are data lines, counted from the first.
constexpr std::size_t MatchingUnits(std::uint64_t word) {
  const std::uint64_t digits = word & DigitBytes;
  const std::uint64_t low7 = digits & ~High;
  const std::uint64_t hex = InRange(low7, '0', '9') | InRange(low7 | 0x20 * Ones, 'a', 'f');
  // Digit bytes that are no digit, and line-end bytes that are not CR LF, get their high bit.
  const std::uint64_t endsWrong = (word & ~DigitBytes) ^ LineEnds;
  const std::uint64_t wrong =
      ((~hex | digits) & High & DigitBytes) | ((endsWrong & ~High) + ~High) | endsWrong;
  if ((wrong & WholeUnit) != 0) return 0;
  return (wrong >> 32U & WholeUnit) == 0 ? 2 : 1;
}

/// The values of the two units in `word`, the first in the low byte; valid for matching units.
constexpr std::uint32_t UnitValues(std::uint64_t word) {
  // A digit's value is its low four bits, and 9 more for a letter (bit 6 set).
  const std::uint64_t nibbles = (word & 0x0F * Ones) + (word >> 6U & Ones) * 9;
  const std::uint64_t pairs = nibbles << 4U | nibbles >> 8U;
  return static_cast<std::uint32_t>((pairs & 0xFFU) | (pairs >> 24U & 0xFF00U));
}

}  // namespace word

#if HEXCONV_SSE2
namespace sse2 {

/// 0xFF in each byte of `group` that fits its place in the units; `letters` gets 0xFF in
/// each byte that is a hex letter.
inline __m128i Matching(__m128i group, __m128i& letters) {
  const __m128i fromZero = _mm_sub_epi8(group, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(fromZero, _mm_set1_epi8(9)), fromZero);
  const __m128i fromA = _mm_sub_epi8(_mm_or_si128(group, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  letters = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(5)), fromA);
  // Where a digit stands, the pattern's own byte is a digit too, so equality changes nothing.
  return _mm_or_si128(_mm_and_si128(_mm_or_si128(digits, letters), _mm_set1_epi32(0x0000FFFF)),
                      _mm_cmpeq_epi8(group, _mm_set1_epi32(0x0A0D3030)));
}

/// The value of each unit of `group`, in the low byte of its 32-bit lane.
inline __m128i Values(__m128i group, __m128i letters) {
  // A digit's value is its low four bits, and 9 more for a letter.
  const __m128i nibbles = _mm_add_epi8(_mm_and_si128(group, _mm_set1_epi8(0x0F)),
                                       _mm_and_si128(letters, _mm_set1_epi8(9)));
  return _mm_and_si128(_mm_or_si128(_mm_slli_epi16(nibbles, 4), _mm_srli_epi16(nibbles, 8)),
                       _mm_set1_epi32(0xFF));
}

}  // namespace sse2
#endif

/// Takes up to `units` 4-byte units from `text` while each is a data line of two hex digits
/// and CR LF; writes their byte values to `bytes` and returns how many there were. `text` must
/// be readable for ReadSlack bytes past the units, `bytes` writable for WriteSlack past them.
inline std::size_t DecodeDataLines(const std::uint8_t* text, std::size_t units,
                                   std::uint8_t* bytes) {
  std::size_t done = 0;
#if HEXCONV_SSE2
  while (done < units) {
    const std::uint8_t* in = text + 4 * done;
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    __m128i firstLetters;
    __m128i secondLetters;
    const auto mask =
        static_cast<std::uint32_t>(_mm_movemask_epi8(sse2::Matching(first, firstLetters))) |
        static_cast<std::uint32_t>(_mm_movemask_epi8(sse2::Matching(second, secondLetters))) << 16U;
    const __m128i words =
        _mm_packs_epi32(sse2::Values(first, firstLetters), sse2::Values(second, secondLetters));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes + done), _mm_packus_epi16(words, words));
    const auto matching = static_cast<std::size_t>(std::countr_one(mask)) / 4;
    done += matching;
    if (matching < 8) break;
  }
#else
  while (done < units) {
    const std::uint64_t unitPair = word::Load(text + 4 * done);
    const std::size_t matching = word::MatchingUnits(unitPair);
    const std::uint32_t values = word::UnitValues(unitPair);
    bytes[done] = static_cast<std::uint8_t>(values);
    bytes[done + 1] = static_cast<std::uint8_t>(values >> 8U);
    done += matching;
    if (matching < 2) break;
  }
#endif
  return done < units ? done : units;
}

/// Writes the upper-case digit pair of each of `bytes` to `out`, 2 * bytes.size() characters;
/// returns the sum of the bytes.
inline unsigned EncodeHexPairs(std::span<const std::uint8_t> bytes, std::uint8_t* out) {
  unsigned sum = 0;
  std::size_t done = 0;
#if HEXCONV_SSE2
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const auto toDigits = [&](__m128i nibbles) {
    const __m128i letters =
        _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
  };
  __m128i sums = _mm_setzero_si128();
  for (; done + 16 <= bytes.size(); done += 16) {
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + done));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(group, 4), nibble);
    const __m128i low = _mm_and_si128(group, nibble);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done),
                     toDigits(_mm_unpacklo_epi8(high, low)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done + 16),
                     toDigits(_mm_unpackhi_epi8(high, low)));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(group, _mm_setzero_si128()));
  }
  for (; done + 8 <= bytes.size(); done += 8) {
    const __m128i group = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes.data() + done));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(group, 4), nibble);
    const __m128i low = _mm_and_si128(group, nibble);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done),
                     toDigits(_mm_unpacklo_epi8(high, low)));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(group, _mm_setzero_si128()));
  }
  if (done + 4 <= bytes.size()) {
    std::uint32_t four = 0;
    std::memcpy(&four, bytes.data() + done, 4);
    const __m128i group = _mm_cvtsi32_si128(static_cast<int>(four));
    const __m128i high = _mm_and_si128(_mm_srli_epi16(group, 4), nibble);
    const __m128i low = _mm_and_si128(group, nibble);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * done),
                     toDigits(_mm_unpacklo_epi8(high, low)));
    sums = _mm_add_epi64(sums, _mm_sad_epu8(group, _mm_setzero_si128()));
    done += 4;
  }
  sum = static_cast<unsigned>(_mm_cvtsi128_si32(sums)) +
        static_cast<unsigned>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#else
  std::uint64_t sums = 0;  // four 16-bit lanes; 32 bytes cannot overflow them
  for (; done + 4 <= bytes.size(); done += 4) {
    const std::uint8_t* in = bytes.data() + done;
    // Byte i into 16-bit lane i, then its high digit into the lane's first byte.
    const std::uint64_t lanes = in[0] | std::uint64_t{in[1]} << 16U | std::uint64_t{in[2]} << 32U |
                                std::uint64_t{in[3]} << 48U;
    sums += lanes;
    const std::uint64_t nibbles =
        (lanes >> 4U & 0x000F000F000F000FU) | (lanes & 0x000F000F000F000FU) << 8U;
    const std::uint64_t letters = (nibbles + 0x76 * word::Ones) >> 7U & word::Ones;
    const std::uint64_t digits = nibbles + '0' * word::Ones + letters * 7;
    for (unsigned i = 0; i < 8; ++i)
      out[2 * done + i] = static_cast<std::uint8_t>(digits >> (8 * i));
  }
  sum = static_cast<unsigned>((sums * 0x0001000100010001U) >> 48U);
#endif
  for (; done < bytes.size(); ++done) {
    const auto pair = HexByte(bytes[done]);
    out[2 * done] = static_cast<std::uint8_t>(pair[0]);
    out[2 * done + 1] = static_cast<std::uint8_t>(pair[1]);
    sum += bytes[done];
  }
  return sum;
}

}  // namespace vector_ops
}  // namespace hexconv
