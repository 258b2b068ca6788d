// SPDX-License-Identifier: MIT
#include "platform/posix_errors.h"

#include <gtest/gtest.h>

namespace hexconv {
namespace {

TEST(PosixErrorsTest, MapToTheProgramsErrorNumbers) {
  struct Case {
    int error;     // errno after a failed read or write (Linux numbers)
    int toFile;    // the error number when standard output is a file
    int toDevice;  // and when it is a character device
  };
  const Case cases[] = {
      {28, 101, 28},    // ENOSPC: the disk is full
      {27, 101, 27},    // EFBIG: the file is at its size limit
      {122, 101, 122},  // EDQUOT: the disk quota is used up
      {5, 5, 5},        // EIO
      {9, 9, 9},        // EBADF: a closed stream
      {32, 32, 32},     // EPIPE: the reader has gone
      {101, 101, 101},  // ENETUNREACH, from a socket: the same number as a full file
  };
  for (const Case& c : cases) {
    const IoResult result = PosixFailure(c.error);
    EXPECT_EQ(ErrorNumber(result, true), c.toFile) << c.error;
    EXPECT_EQ(ErrorNumber(result, false), c.toDevice) << c.error;
  }
}

TEST(PosixErrorsTest, AnInterruptionIsNoFailure) {
  EXPECT_EQ(PosixFailure(EINTR).status, IoStatus::Interrupted);
}

}  // namespace
}  // namespace hexconv
