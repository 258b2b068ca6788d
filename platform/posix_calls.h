// SPDX-License-Identifier: MIT
#pragma once

#include <cerrno>
#include <cstddef>

#include <unistd.h>

namespace hexconv {

/// read(2) through the C library, returning as the kernel does: the count, or the error number
/// negated. The converters' reads where no system call is made inline (posix_system.cc).
inline long LibraryRead(int descriptor, void* bytes, std::size_t size) {
  const ssize_t count = read(descriptor, bytes, size);
  return count >= 0 ? count : -errno;
}

/// write(2) through the C library, returning as LibraryRead does.
inline long LibraryWrite(int descriptor, const void* bytes, std::size_t size) {
  const ssize_t count = write(descriptor, bytes, size);
  return count >= 0 ? count : -errno;
}

}  // namespace hexconv
