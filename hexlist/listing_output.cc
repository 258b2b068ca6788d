// SPDX-License-Identifier: MIT
#include "hexlist/listing_output.h"

#include <algorithm>
#include <cstring>

#include "core/hex.h"
#include "core/text.h"

namespace hexconv::hexlist {

namespace {

/// The listing's line end, which the converters' reader takes and a lone LF would not be.
constexpr std::string_view LineEnd = "\r\n";

/// The data line of every byte value with its line end, so that a byte takes one copy.
constexpr std::array<std::array<char, 4>, 256> MakeDataLines() {
  std::array<std::array<char, 4>, 256> lines{};
  for (std::size_t byte = 0; byte < lines.size(); ++byte) {
    const auto digits = HexByte(static_cast<int>(byte));
    lines[byte] = {digits[0], digits[1], LineEnd[0], LineEnd[1]};
  }
  return lines;
}

constexpr std::array<std::array<char, 4>, 256> DataLines = MakeDataLines();

/// Why two origin lines come before data at 0000 that follows data at FFFF.
constexpr std::string_view NewRecordAtZero =
    "a record of its own at 0000, not the one before it run on past FFFF";

}  // namespace

void ListingOutput::PutAddressLine(char mark, std::uint16_t address) {
  char* const line = Reserve(MaxListingLine);
  const auto digits = HexWord(address);
  line[0] = mark;
  std::copy(digits.begin(), digits.end(), line + 1);
  std::copy(LineEnd.begin(), LineEnd.end(), line + 1 + digits.size());
  fill_ += 1 + digits.size() + LineEnd.size();
}

std::string ListingOutput::PutData(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                   std::uint64_t /*line*/) {
  const auto at = static_cast<std::uint16_t>(address);
  if (bytes.empty()) return {};
  if (at != place_.next) {
    PutAddressLine(':', at);
  } else if (at == 0 && place_.gaveData) {
    // The address ran on from FFFF, where an origin line :0000 alone would leave the
    // converters' record open: one elsewhere first closes it.
    PutRemark(NewRecordAtZero);
    PutAddressLine(':', 0xFFFF);
    PutAddressLine(':', 0x0000);
  }
  place_.gaveData = true;
  place_.next = static_cast<std::uint16_t>(at + bytes.size());
  while (!bytes.empty()) {
    if (buffer_.size() - fill_ < 4) Flush();
    const std::size_t count = std::min(bytes.size(), (buffer_.size() - fill_) / 4);
    char* line = buffer_.data() + fill_;
    for (const std::uint8_t byte : bytes.first(count)) {
      std::memcpy(line, DataLines[byte].data(), 4);
      line += 4;
    }
    fill_ += 4 * count;
    bytes = bytes.subspan(count);
  }
  return {};
}

void ListingOutput::PutRemark(std::string_view text) {
  text = text.substr(0, MaxListingLine - 4);
  char* const line = Reserve(MaxListingLine);
  line[0] = ';';
  line[1] = ' ';
  std::copy(text.begin(), text.end(), line + 2);
  std::copy(LineEnd.begin(), LineEnd.end(), line + 2 + text.size());
  fill_ += 2 + text.size() + LineEnd.size();
}

std::string ListingOutput::SetStart(std::uint32_t address, bool meant, std::string where) {
  const auto at = static_cast<std::uint16_t>(address);
  std::optional<Start>& start = place_.start;
  if (start && start->meant && meant && start->address != at) {
    return "the start address " + HexText(at) + " is not the " + HexText(start->address) +
           " that " + start->where + " gives";
  }
  if (!start || (meant && !start->meant)) start = Start{at, meant, std::move(where)};
  return {};
}

void ListingOutput::Finish() {
  if (place_.start) PutAddressLine('$', place_.start->address);
  Flush();
}

void ListingOutput::Flush() {
  if (fill_ > 0 && failure_ == 0 && !muted_) {
    failure_ = host_.WriteOutputBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(buffer_.data()), fill_));
  }
  fill_ = 0;
}

void ListingOutput::Mute() {
  Flush();
  saved_ = place_;
  muted_ = true;
}

void ListingOutput::Resume() {
  if (!muted_) return;
  fill_ = 0;
  place_ = saved_;
  muted_ = false;
}

}  // namespace hexconv::hexlist
