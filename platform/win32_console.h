// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "core/system.h"

namespace hexconv {

/// The console control events (the CTRL_*_EVENT values of <windows.h>).
namespace win32 {
inline constexpr std::uint32_t CtrlCEvent = 0;
inline constexpr std::uint32_t CtrlBreakEvent = 1;
inline constexpr std::uint32_t CtrlCloseEvent = 2;
inline constexpr std::uint32_t CtrlLogoffEvent = 5;
inline constexpr std::uint32_t CtrlShutdownEvent = 6;
/// The exit code of a process that a console event ended (STATUS_CONTROL_C_EXIT).
inline constexpr std::uint32_t ControlCExit = 0xC000013A;
}  // namespace win32

/// What the console control handler does with an event.
enum class ConsoleEvent : std::uint8_t {
  NotOurs,  ///< Passed on to the next handler.
  Break,    ///< Ctrl-C or Ctrl-Break: the keyboard break, status 255.
  Hangup,   ///< The console is going away: a break that ends the process as the event would.
};

/// Ctrl-C and Ctrl-Break stop a run as SIGINT does on POSIX; the console window closing, the
/// user logging off and Windows shutting down stop it as SIGHUP does.
constexpr ConsoleEvent ConsoleEventFor(std::uint32_t event) {
  switch (event) {
    case win32::CtrlCEvent:
    case win32::CtrlBreakEvent:
      return ConsoleEvent::Break;
    case win32::CtrlCloseEvent:
    case win32::CtrlLogoffEvent:
    case win32::CtrlShutdownEvent:
      return ConsoleEvent::Hangup;
    default:
      return ConsoleEvent::NotOurs;
  }
}

/// The process's exit code for `status`: a run that a hangup stopped (with BreakStatus) ends
/// with the code that the event gives a process without a handler, so that its caller sees why.
constexpr std::uint32_t Win32ExitCode(int status, bool hungUp) {
  if (hungUp && status == BreakStatus) return win32::ControlCExit;
  return static_cast<std::uint32_t>(status);
}

}  // namespace hexconv
