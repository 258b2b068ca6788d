// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hexconv {

/// The most data bytes in one record.
inline constexpr std::size_t MaxRecordBytes = 32;

/// Where the shared core meets an output format: one call per record line. A concept, not a
/// virtual interface: each program knows its writer's type, so that the builder's calls are
/// direct.
///
/// WriteDataRecord(address, bytes, digits) writes one data record line for 1 to
/// MaxRecordBytes `bytes`, the first at `address`, with their upper-case `digits` beside them,
/// two per byte, which a writer may copy out instead of encoding the bytes again; both are
/// valid only during the call. WriteEndRecord(startAddress) writes the end record line, which
/// carries `startAddress`; always the last line.
template <class Writer>
concept RecordWriter = requires(Writer& writer, std::uint16_t address,
                                std::span<const std::uint8_t> bytes) {
  writer.WriteDataRecord(address, bytes, bytes);
  writer.WriteEndRecord(address);
};

}  // namespace hexconv
