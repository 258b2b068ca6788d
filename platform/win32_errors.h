// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/system.h"

namespace hexconv {

/// The Windows error numbers (GetLastError) that mean more than a failure.
namespace win32 {
inline constexpr std::uint32_t ErrorWriteProtect = 19;  ///< The first device failure.
inline constexpr std::uint32_t ErrorGenFailure = 31;    ///< The last device failure.
inline constexpr std::uint32_t ErrorHandleDiskFull = 39;
inline constexpr std::uint32_t ErrorBrokenPipe = 109;
inline constexpr std::uint32_t ErrorDiskFull = 112;
inline constexpr std::uint32_t ErrorOperationAborted = 995;
}  // namespace win32

/// What a failed WriteFile means, from its GetLastError. The device failures 19 to 31
/// (write-protected to general failure) are the DOS device error codes 0 to 12; a full disk
/// is NoSpace; a console operation aborted by Ctrl-C is Interrupted.
constexpr IoResult Win32WriteFailure(std::uint32_t error) {
  const int code = static_cast<int>(error);
  if (error >= win32::ErrorWriteProtect && error <= win32::ErrorGenFailure) {
    return {IoStatus::DeviceFault, 0, code - static_cast<int>(win32::ErrorWriteProtect)};
  }
  if (error == win32::ErrorDiskFull || error == win32::ErrorHandleDiskFull) {
    return {IoStatus::NoSpace, 0, code};
  }
  if (error == win32::ErrorOperationAborted) return {IoStatus::Interrupted, 0, code};
  return {IoStatus::Failed, 0, code};
}

/// What a failed ReadFile means: as for a write, except that a broken pipe is how the writer
/// of a pipe ends it, so it is the end of the input.
constexpr IoResult Win32ReadFailure(std::uint32_t error) {
  if (error == win32::ErrorBrokenPipe) return {IoStatus::Done, 0, 0};
  return Win32WriteFailure(error);
}

}  // namespace hexconv
