// SPDX-License-Identifier: MIT
#include "platform/posix_calls.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string_view>

#include <unistd.h>

namespace hexconv {
namespace {

// A count, the end of the input as 0, and a failure as its error number negated, as the
// converters' reading and writing take a call's result; through a pipe, whose end is known.
TEST(PosixCallsTest, ReturnAsTheKernelDoes) {
  std::array<int, 2> pipeEnds{};
  ASSERT_EQ(pipe(pipeEnds.data()), 0);
  const auto [readEnd, writeEnd] = pipeEnds;
  constexpr std::string_view Text = "3E\r\n";
  EXPECT_EQ(LibraryWrite(writeEnd, Text.data(), Text.size()), 4);
  errno = EAGAIN;  // left by an earlier call: a write that succeeds does not look at it
  EXPECT_EQ(LibraryWrite(writeEnd, Text.data(), 0), 0);  // nothing asked, nothing written
  EXPECT_EQ(LibraryWrite(readEnd, Text.data(), Text.size()), -EBADF);
  std::array<char, 8> bytes{};
  EXPECT_EQ(LibraryRead(readEnd, bytes.data(), bytes.size()), 4);
  EXPECT_EQ(std::string_view(bytes.data(), 4), Text);
  close(writeEnd);
  EXPECT_EQ(LibraryRead(readEnd, bytes.data(), bytes.size()), 0);        // the end of the input
  EXPECT_EQ(LibraryRead(writeEnd, bytes.data(), bytes.size()), -EBADF);  // closed
  close(readEnd);
}

}  // namespace
}  // namespace hexconv
