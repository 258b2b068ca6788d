// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hexconv {

/// How one read or write at a standard stream ended.
enum class IoStatus : std::uint8_t {
  Done,         ///< `count` bytes moved; a read of 0 bytes is the end of the input.
  Interrupted,  ///< A signal came before anything moved; the call may be made again.
  Failed,       ///< The call failed; `code` is the system's error number.
  NoSpace,      ///< The disk is full or the file is at its size limit; `code` as for Failed.
  DeviceFault,  ///< The device reported a failure; `code` is its device error code.
};

/// The result of one read or write.
struct IoResult {
  IoStatus status = IoStatus::Done;
  std::size_t count = 0;  ///< Bytes moved, for Done.
  int code = 0;           ///< Error number or device error code, for the failures.
};

/// Something that a listing is read from: the converters' standard input (their System), or a
/// file that a tool opened (Host::Open). All that ListingReader needs of the system, and
/// abstract so that tests can script the pieces a read gives and the read that fails.
struct InputFile {
  constexpr InputFile() = default;
  constexpr virtual ~InputFile() = default;

  /// Reads up to `buffer.size()` bytes: Done with a count of 0 at the end of the input,
  /// Interrupted when a signal came before any byte (a file that a tool opened reads again
  /// instead), or a failure with the system's error code.
  virtual IoResult Read(std::span<std::uint8_t> buffer) = 0;

  /// Whether a keyboard break, or a signal that stops a run the same way, has arrived. A tool's
  /// file sees none: the tools leave a break to the signal's own action.
  virtual bool BreakRequested() const { return false; }

  /// Goes back to where the first read began, so that the file can be read again; false when
  /// it cannot be (a pipe, a terminal, a device), and then nothing has moved.
  virtual bool Rewind() { return false; }
};

}  // namespace hexconv
