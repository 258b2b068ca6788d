// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "core/hex.h"
#include "core/listing_reader.h"

namespace hexconv {

/// PutByte for each of `bytes`, in one call where the builder can take them so.
template <class Builder>
void PutBytes(Builder& builder, std::span<const std::uint8_t> bytes) {
  if constexpr (requires { builder.PutBytes(bytes); }) {
    builder.PutBytes(bytes);
  } else {
    for (const std::uint8_t byte : bytes) builder.PutByte(byte);
  }
}

/// Reads the whole listing and hands its items to `builder` in the order of their lines: an
/// origin line (":" and an address) to SetOrigin, a start line ("$" and an address) to
/// SetStart, a data line (starting with a hex digit) to PutByte. Every other line is ignored.
/// Finish comes last. A template so that tests can watch the calls with a builder of their own.
template <class Builder>
void ConvertListing(ListingReader& reader, Builder& builder) {
  builder.Reset();
  while (!reader.AtEndOfInput()) {
    // The whole-block path. Runs of two-digit data lines, the bulk of a listing, go to the
    // builder a block at a time (ReadDataLines, with the loops of vector_ops.h), and to a file
    // the output stream takes each piece whole (OutputStream::Write). The system sees the calls
    // of the line-by-line path: a block's whole lines are all taken before the next read, a
    // line cut by the block's end reads the next block where taking it would, the builder gets
    // the same bytes in the same order, and a full buffer goes out at the piece that filled
    // it. Everything else takes the line-by-line path, which stays the definition.
    if (!PlainPathOnly) {
      const auto bytes = reader.ReadDataLines();
      if (!bytes.empty()) {
        PutBytes(builder, bytes);
        continue;
      }
    }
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
