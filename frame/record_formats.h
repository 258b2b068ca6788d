// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "core/parsed_record.h"
#include "ihex/intel_hex_reader.h"
#include "srec/s_record_reader.h"

namespace hexconv {

/// The record formats that the tools read, each by its own parser, and a file in whichever of
/// them its first record shows. Each Reader has a Format row, a ParseLine of a line by itself,
/// and a Read and an EndOfFile for a whole file.
template <class... Readers>
class FormatReaders {
 public:
  /// Each format's row, in the order of Readers.
  static constexpr std::array<RecordFormat, sizeof...(Readers)> Rows = {Readers::Format...};

  /// Each format's parser of a line by itself, in the same order.
  static constexpr std::array<ParsedRecord (*)(std::span<const std::uint8_t>), sizeof...(Readers)>
      LineParsers = {&Readers::ParseLine...};

  /// Forgets the file read so far: the next one may be of any format.
  void Reset() { reader_.reset(); }

  /// Starts a file of the format whose records start with `mark`; false when there is none.
  bool Start(std::uint8_t mark) { return StartAt<0>(mark); }

  /// Whether a format has been started.
  bool Started() const { return reader_.has_value(); }

  /// The row of the format started; only once Started().
  const RecordFormat& Row() const { return Rows[reader_->index()]; }

  /// The record of line `number` of the file, by the format started.
  ParsedRecord Read(std::span<const std::uint8_t> line, std::uint64_t number) {
    return std::visit([&](auto& reader) { return reader.Read(line, number); }, *reader_);
  }

  /// Why the file cannot end here by the format started, or empty when it can.
  std::string_view EndOfFile() const {
    return std::visit([](const auto& reader) { return reader.EndOfFile(); }, *reader_);
  }

 private:
  template <std::size_t I>
  bool StartAt(std::uint8_t mark) {
    if constexpr (I == sizeof...(Readers)) {
      return false;
    } else {
      if (Rows[I].mark != mark) return StartAt<I + 1>(mark);
      reader_.emplace(std::in_place_index<I>);
      return true;
    }
  }

  std::optional<std::variant<Readers...>> reader_;
};

/// Every record format that the tools read, one entry each.
using RecordFormats = FormatReaders<IntelHexReader, SRecordReader>;

}  // namespace hexconv
