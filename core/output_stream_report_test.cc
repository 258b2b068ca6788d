// SPDX-License-Identifier: MIT
// The report on the way to an exit reaches the output whole, as the writing-out does.

#include <gtest/gtest.h>

#include <string>

#include "core/output_stream.h"
#include "tests/support/fake_system.h"

namespace hexconv {
namespace {

TEST(OutputStreamReportTest, AnInterruptedOrShortReportWriteIsCompleted) {
  FakeSystem system;
  system.writeLimit = 10;  // a file that takes 10 bytes a write: the first one is a full disk
  system.failWriteAt = 1;  // and a break interrupts the first write of the report
  system.failure = {IoStatus::Interrupted, 0, 4};
  OutputStream output(system);
  int status = 0;
  try {
    for (int i = 0; i < 50; ++i) output.Write("xxxx", {0x0009, 0x0001});
  } catch (const ExitCalled& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 101);
  EXPECT_EQ(system.output, "xxxxxxxxxxRuntime error 101 at 0009:0001.\r\n");
}

}  // namespace
}  // namespace hexconv
