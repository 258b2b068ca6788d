// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/hex.h"
#include "core/listing_reader.h"

namespace hexconv {

/// Reads the whole listing and hands its items to `builder` in the order of their lines: an
/// origin line (":" and an address) to SetOrigin, a start line ("$" and an address) to
/// SetStart, a data line (starting with a hex digit) to PutByte. Every other line is ignored.
/// Finish comes last. A template so that tests can watch the calls with a builder of their own.
template <class Builder>
void ConvertListing(ListingReader& reader, Builder& builder) {
  builder.Reset();
  while (!reader.AtEndOfInput()) {
    const auto line = reader.ReadListingLine();
    if (line.empty()) continue;
    // The kinds exclude each other, so the common one, the data line, is tested first.
    const std::uint8_t first = line.front();
    if (IsHexDigit(first)) {
      builder.PutByte(reader.LineValue());
    } else if (first == ':') {
      builder.SetOrigin(reader.LineValue());
    } else if (first == '$') {
      builder.SetStart(reader.LineValue());
    }
  }
  builder.Finish();
}

}  // namespace hexconv
