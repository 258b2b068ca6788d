// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame/host.h"
#include "hexfile/hex_file_reader.h"

namespace hexconv::hexlist {

/// The listing that the files give, written to standard output in large writes: an origin line
/// before data that does not follow on from the last byte, a data line for each byte, remark
/// lines, and the start line last. Lines end with CR LF, as the converters read them.
class ListingOutput final : public HexSink {
 public:
  explicit ListingOutput(Host& host) : host_(host) {}

  /// Data lines for `bytes`, the first at `address` (16 bits, as HexAddresses::Listing gives
  /// it); the bytes after FFFF go on at 0000. Takes them all.
  std::string PutData(std::uint32_t address, std::span<const std::uint8_t> bytes,
                      std::uint64_t line) override;

  /// A remark line, ";" and a blank before `text`, which holds printable characters alone.
  void PutRemark(std::string_view text) override;

  /// The start line's address: an end record's 0000 (what nearly every tool writes without
  /// meaning a start) yields to a start that another file gives, and two files that give two
  /// different starts are a fault.
  std::string SetStart(std::uint32_t address, bool meant, std::string where) override;

  /// The start line, when a file gave a start address, then the rest of the buffer.
  void Finish();

  /// Passes on what the buffer holds; drops it while muted.
  void Flush();

  /// Passes on what the buffer holds, then takes the lines that follow without writing them,
  /// while a file is checked before its listing goes out.
  void Mute();

  /// Drops the lines taken since Mute and goes on from where Mute found the listing; nothing
  /// when not muted.
  void Resume();

  /// The system's code of the first failed write, or 0; nothing is written after it.
  int Failure() const override { return failure_; }

  /// The most characters that one line, its line end included, can take.
  static constexpr std::size_t MaxListingLine = 300;

 private:
  /// Room for `size` more characters in the buffer.
  char* Reserve(std::size_t size) {
    if (fill_ + size > buffer_.size()) Flush();
    return buffer_.data() + fill_;
  }
  void PutAddressLine(char mark, std::uint16_t address);

  /// The start address that the files so far give, and the line that gives it: FILE:LINE.
  struct Start {
    std::uint16_t address = 0;
    bool meant = false;  // given by a start record or an end record's address other than 0000
    std::string where;
  };

  /// What decides the listing's next lines.
  struct Place {
    std::uint16_t next = 0;  // where the listing's next data line goes
    bool gaveData = false;   // a data line has been written
    std::optional<Start> start;
  };

  Host& host_;
  Place place_;
  Place saved_;         // the place at Mute
  bool muted_ = false;  // lines are taken, not written
  int failure_ = 0;
  std::size_t fill_ = 0;
  std::array<char, std::size_t{1} << 16> buffer_{};
};

}  // namespace hexconv::hexlist
