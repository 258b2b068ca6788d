// SPDX-License-Identifier: MIT
#include "romimage/image.h"

#include <algorithm>

#include "core/convert_listing.h"
#include "core/listing_reader.h"
#include "frame/block_input.h"

namespace hexconv::romimage {

void RomMemory::WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes,
                                std::span<const std::uint8_t> /*digits*/) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto at = static_cast<std::uint16_t>(address + i);
    const std::uint8_t byte = bytes[i];
    if (written_[at] != 0 && image_[at] != byte && !keepLater_ && conflictLater_[at] == 0) {
      conflictEarlier_[at] = line_[at];
      conflictLater_[at] = pending_[at];
      conflictEarlierByte_[at] = image_[at];
      conflictLaterByte_[at] = byte;
    }
    // The first line that wrote the address is the one an error about it names.
    if (written_[at] == 0) line_[at] = pending_[at];
    image_[at] = byte;
    written_[at] = 1;
  }
}

void RomMemory::Clear(bool keepLater) {
  keepLater_ = keepLater;
  written_.fill(0);
  conflictLater_.fill(0);
}

Conflict RomMemory::FirstConflict(std::uint32_t first, std::uint32_t size) const {
  Conflict conflict;
  for (std::uint32_t address = first; address < first + size; ++address) {
    const auto at = static_cast<std::uint16_t>(address);
    const std::uint64_t later = conflictLater_[at];
    if (later != 0 && (conflict.later == 0 || later < conflict.later)) {
      conflict = {at, conflictEarlierByte_[at], conflictLaterByte_[at], conflictEarlier_[at],
                  later};
    }
  }
  return conflict;
}

void ListingLoader::Reset() {
  memory_.Clear(keepLater_);
  builder_.Reset();
  line_ = 0;
}

std::size_t ListingLoader::PutDataLines(std::span<const std::uint8_t> units) {
  // The lines that the builder may take, claimed before it takes them: a record that it closes
  // on the way may hold some of them. A claim of a line that it does not take is made again by
  // the line that does write the address, before any record holds it.
  const std::size_t most = std::min(units.size() / 4, MaxRecordBytes);
  const std::uint16_t address = builder_.CurrentAddress();
  for (std::size_t i = 0; i < most; ++i) {
    memory_.Claim(static_cast<std::uint16_t>(address + i), line_ + 1 + i);
  }
  const std::size_t taken = builder_.PutDataLines(units);
  line_ += taken;
  return taken;
}

ListingLoader::Outcome ListingLoader::Load(InputFile& file) {
  BlockInput input(file);
  ListingReader reader(input);
  // ConvertListing's loop, whole-block path and all, with each line counted.
  while (!reader.AtEndOfInput()) {
    if (const auto units = reader.DataLineUnits(); !units.empty()) {
      const std::size_t taken = PutDataLines(units);
      if (taken > 0) {
        reader.TakeUnits(taken);
        continue;
      }
    }
    ++line_;
    // The line is read before its value is taken.
    const LineKind kind = KindOfLine(reader.ReadListingLine());
    PutListingLine(*this, kind, reader.LineValue());
  }
  if (input.Failed()) return {false, input.FailureCode()};
  return {};
}

}  // namespace hexconv::romimage
