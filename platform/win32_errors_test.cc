// SPDX-License-Identifier: MIT
#include "platform/win32_errors.h"

#include <gtest/gtest.h>

namespace hexconv {
namespace {

TEST(Win32ErrorsTest, MapToTheProgramsErrorNumbers) {
  struct Case {
    std::uint32_t error;  // GetLastError after a failed WriteFile
    int toFile;           // the error number when standard output is a file
    int toDevice;         // and when it is a character device
  };
  const Case cases[] = {
      {5, 5, 5},           // access denied
      {6, 6, 6},           // an invalid handle, such as a closed stream
      {19, 150, 150},      // write-protected: device error code 0
      {21, 152, 152},      // device not ready: code 2
      {25, 156, 156},      // seek error: code 6
      {27, 158, 158},      // sector not found: code 8
      {31, 162, 162},      // general failure: code 12
      {18, 18, 18},        // just below the device failures
      {32, 32, 32},        // and just above them
      {39, 101, 39},       // the handle's disk is full
      {112, 101, 112},     // the disk is full
      {109, 109, 109},     // a broken pipe, on writing
      {232, 232, 232},     // the pipe is being closed
      {1117, 1117, 1117},  // a device I/O error: four digits, passed on whole
  };
  for (const Case& c : cases) {
    const IoResult result = Win32WriteFailure(c.error);
    EXPECT_EQ(ErrorNumber(result, true), c.toFile) << c.error;
    EXPECT_EQ(ErrorNumber(result, false), c.toDevice) << c.error;
  }
}

// The whole result, count and code too: a caller that takes a Done as bytes read, or passes
// a failure's code on, gets exactly what the call gave.
TEST(Win32ErrorsTest, SomeFailuresAreNoFailures) {
  struct Case {
    std::uint32_t error;
    bool read;  // after a failed ReadFile, or else WriteFile
    IoResult result;
  };
  const Case cases[] = {
      {995, false, {IoStatus::Interrupted, 0, 995}},  // aborted by Ctrl-C
      {995, true, {IoStatus::Interrupted, 0, 995}},
      {109, true, {IoStatus::Done, 0, 0}},  // the pipe's writer has finished: the end of the input
      {6, true, {IoStatus::Failed, 0, 6}},
      {112, false, {IoStatus::NoSpace, 0, 112}},  // the disk is full
      {39, true, {IoStatus::NoSpace, 0, 39}},     // the handle's disk is full
      {21, true, {IoStatus::DeviceFault, 0, 2}},  // device not ready: code 2
  };
  for (const Case& c : cases) {
    const IoResult result = c.read ? Win32ReadFailure(c.error) : Win32WriteFailure(c.error);
    EXPECT_EQ(result.status, c.result.status) << c.error;
    EXPECT_EQ(result.count, c.result.count) << c.error;
    EXPECT_EQ(result.code, c.result.code) << c.error;
  }
}

}  // namespace
}  // namespace hexconv
