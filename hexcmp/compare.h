// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/check_text.h"
#include "checksum/checksum.h"
#include "hexcmp/file_loader.h"

namespace hexconv::hexcmp {

/// The addresses from `first` to `last`, both in.
struct Range {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

/// FIRST-LAST, each an address of 1 to 8 hex digits, FIRST at most LAST.
std::optional<Range> ReadRange(std::string_view text);

/// What the command line asks of the comparison.
struct CompareOptions {
  std::optional<std::uint8_t> fill;  ///< --fill: an absent byte is compared as this one.
  std::optional<Range> range;        ///< --range: only these addresses.
  bool all = false;                  ///< --all: every run, not the first 10 of each kind.
  bool list = false;                 ///< --list: every address that differs, for scripts.
};

/// The most runs of each kind shown without --all.
inline constexpr std::size_t RunsShown = 10;

/// Where the text goes: a piece at a time, in order.
struct TextSink {
  virtual ~TextSink() = default;
  /// Takes `text`, which may be a part of a line.
  virtual void Put(std::string_view text) = 0;
};

/// A file as the reports name it.
struct NamedImage {
  std::string name;
  const LoadedFile* file = nullptr;
};

/// The digits an address is written with: 4, or 8 when any of `files`, or `range`, goes past
/// FFFF.
std::size_t AddressDigits(std::span<const NamedImage> files, std::optional<Range> range);

/// The summary of one file: its kind, its runs and gaps, its start, and the sums of `sums`
/// over its range (or options.range) with the gaps as the fill (FF unless given).
void Summarize(const NamedImage& file, std::span<const checksum::Algorithm> sums,
               const CompareOptions& options, TextSink& out);

/// What differs between two files, by address; returns whether anything does.
bool CompareTwo(const NamedImage& first, const NamedImage& second, const CompareOptions& options,
                TextSink& out);

/// Each address where three or more files do not all agree; returns whether there is one.
bool CompareMany(std::span<const NamedImage> files, const CompareOptions& options, TextSink& out);

/// The checksum that `check` says `file` stores, against the one its bytes give: a line
/// "FILE: NAME FIRST-LAST at ADDR: stored X, computed Y: ok" (or "wrong"); returns whether it
/// is ok. Without a range of its own, the check is over options.range, or the file's lowest
/// address to its highest, the value's own bytes left out; gaps are the fill (FF unless given).
bool CheckStored(const NamedImage& file, const checksum::Check& check,
                 const CompareOptions& options, TextSink& out);

}  // namespace hexconv::hexcmp
