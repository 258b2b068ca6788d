// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <span>

#include "core/input_file.h"

namespace hexconv {

/// The exit status after a break.
inline constexpr int BreakStatus = 255;

/// The error number of a file that could not take all it was given: a full disk, a used-up
/// quota or the file's size limit.
inline constexpr int DiskFull = 101;

/// The few things the converters need of the operating system: standard input, read as any
/// InputFile is, standard output, the break and the exit. Abstract so that tests can script
/// reads, failures and breaks, and see every write.
struct System : InputFile {
  constexpr System() = default;

  /// Reads up to `buffer.size()` bytes from standard input.
  IoResult Read(std::span<std::uint8_t> buffer) override = 0;

  /// Writes `bytes` to standard output; may take fewer than given.
  virtual IoResult Write(std::span<const std::uint8_t> bytes) = 0;

  /// Whether standard output is a character device (as decided when the program started).
  virtual bool OutputIsCharDevice() const = 0;

  /// Whether a keyboard break, or a signal that stops a run the same way, has arrived.
  bool BreakRequested() const override = 0;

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
