// SPDX-License-Identifier: MIT
// Wine does not deliver the close, logoff and shutdown events to a console program, so the
// handler's choice for each event is tested here, on its own.
#include "platform/win32_console.h"

#include <gtest/gtest.h>

namespace hexconv {
namespace {

TEST(Win32ConsoleTest, EachEventStopsTheRunAsItsPosixSignal) {
  struct Case {
    std::uint32_t event;
    ConsoleEvent action;
  };
  const Case cases[] = {
      {0, ConsoleEvent::Break},    // Ctrl-C: SIGINT
      {1, ConsoleEvent::Break},    // Ctrl-Break
      {2, ConsoleEvent::Hangup},   // the console window closed: SIGHUP
      {5, ConsoleEvent::Hangup},   // the user logs off
      {6, ConsoleEvent::Hangup},   // Windows shuts down
      {3, ConsoleEvent::NotOurs},  // no such event
      {4, ConsoleEvent::NotOurs},  // nor this one
      {7, ConsoleEvent::NotOurs},  // past the last
  };
  for (const Case& c : cases) EXPECT_EQ(ConsoleEventFor(c.event), c.action) << c.event;
}

TEST(Win32ConsoleTest, AHangupEndsTheProcessAsTheEventWould) {
  EXPECT_EQ(Win32ExitCode(BreakStatus, true), 0xC000013AU);  // STATUS_CONTROL_C_EXIT
  EXPECT_EQ(Win32ExitCode(BreakStatus, false), 255U);        // Ctrl-C
  // A failure noticed after the hangup keeps its own status.
  EXPECT_EQ(Win32ExitCode(109, true), 109U);
  EXPECT_EQ(Win32ExitCode(0, true), 0U);
}

}  // namespace
}  // namespace hexconv
