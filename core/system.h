// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

/// The exit status after a break.
inline constexpr int BreakStatus = 255;

/// The error number of a file that could not take all it was given: a full disk, a used-up
/// quota or the file's size limit.
inline constexpr int DiskFull = 101;

/// The result of one read or write.
struct IoResult {
  IoStatus status = IoStatus::Done;
  std::size_t count = 0;  ///< Bytes moved, for Done.
  int code = 0;           ///< Error number or device error code, for the failures.
};

/// The few things the programs need of the operating system. Abstract so that tests can
/// script reads, failures and breaks, and see every write.
struct System {
  constexpr System() = default;
  constexpr virtual ~System() = default;

  /// Reads up to `buffer.size()` bytes from standard input.
  virtual IoResult Read(std::span<std::uint8_t> buffer) = 0;

  /// Writes `bytes` to standard output; may take fewer than given.
  virtual IoResult Write(std::span<const std::uint8_t> bytes) = 0;

  /// Whether standard output is a character device (as decided when the program started).
  virtual bool OutputIsCharDevice() const = 0;

  /// Whether a keyboard break, or a signal that stops a run the same way, has arrived.
  virtual bool BreakRequested() const = 0;

  /// Ends the process with `status`.
  [[noreturn]] void Exit(int status) {
    EndProcess(status);
    std::abort();  // Only reached if EndProcess broke its promise.
  }

 protected:
  /// Ends the process with `status`; never returns (a test's fake may throw instead). With
  /// BreakStatus after a signal that ends a process of its own, the platform may end it by
  /// that signal instead.
  virtual void EndProcess(int status) = 0;
};

/// The error number of a failed read or write, as the report and the exit status give it.
/// `toFile` says that standard output is not a character device.
constexpr int ErrorNumber(const IoResult& result, bool toFile) {
  constexpr int DeviceFaultBase = 150;
  switch (result.status) {
    case IoStatus::NoSpace:
      return toFile ? DiskFull : result.code;
    case IoStatus::DeviceFault:
      return DeviceFaultBase + (result.code & 0x1F);
    default:
      return result.code;
  }
}

}  // namespace hexconv
