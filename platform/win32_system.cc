// SPDX-License-Identifier: MIT
// The Win32 side of the system seam: the standard handles, the console's Ctrl-C and
// Ctrl-Break as the keyboard break, its close, logoff and shutdown events as a hangup, and no
// C runtime stream anywhere, so no byte is translated.

#include <windows.h>

#include <atomic>

#include "platform/standard_system.h"
#include "platform/win32_console.h"
#include "platform/win32_errors.h"

namespace hexconv {

namespace {

static_assert(win32::CtrlCEvent == CTRL_C_EVENT && win32::CtrlBreakEvent == CTRL_BREAK_EVENT &&
              win32::CtrlCloseEvent == CTRL_CLOSE_EVENT &&
              win32::CtrlLogoffEvent == CTRL_LOGOFF_EVENT &&
              win32::CtrlShutdownEvent == CTRL_SHUTDOWN_EVENT &&
              win32::ControlCExit == STATUS_CONTROL_C_EXIT);

// Windows runs the handler on a thread of its own.
std::atomic<bool> breakRequested{false};
std::atomic<bool> hungUp{false};
// The thread that runs the conversion, and whether it is in a read, which a hangup cancels.
HANDLE mainThread = nullptr;
std::atomic<bool> reading{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (ConsoleEventFor(event)) {
    case ConsoleEvent::NotOurs:
      return FALSE;
    case ConsoleEvent::Break:
      breakRequested = true;
      return TRUE;
    case ConsoleEvent::Hangup:
      break;
  }
  hungUp = true;
  breakRequested = true;
  // Windows ends the process as soon as this handler returns, so it never returns: the main
  // thread ends the process once the buffer is written out. A read waiting on the console
  // would hold it there; cancelled, it fails as aborted, which the run takes as interrupted.
  // A write is left alone, so that the buffer goes out whole. Cancelled again and again, since
  // a read may start just after a cancel.
  for (;;) {
    if (reading) CancelSynchronousIo(mainThread);
    Sleep(50);
  }
}

DWORD Size(std::size_t size) { return static_cast<DWORD>(size); }

class Win32System final : public System {
 public:
  constexpr Win32System() = default;

  void SetUp() {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    outputIsCharDevice_ = GetFileType(output_) == FILE_TYPE_CHAR;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  }

  IoResult Read(std::span<std::uint8_t> buffer) override {
    DWORD count = 0;
    reading = true;
    const BOOL done = ReadFile(input_, buffer.data(), Size(buffer.size()), &count, nullptr);
    reading = false;
    if (!done) return Win32ReadFailure(GetLastError());
    // A console read that Ctrl-C cut short may come back empty rather than aborted.
    if (count == 0 && breakRequested) return {IoStatus::Interrupted, 0, 0};
    return {IoStatus::Done, count, 0};
  }

  IoResult Write(std::span<const std::uint8_t> bytes) override {
    DWORD count = 0;
    if (!WriteFile(output_, bytes.data(), Size(bytes.size()), &count, nullptr)) {
      return Win32WriteFailure(GetLastError());
    }
    return {IoStatus::Done, count, 0};
  }

  bool OutputIsCharDevice() const override { return outputIsCharDevice_; }

  bool BreakRequested() const override { return breakRequested; }

 protected:
  void EndProcess(int status) override { ExitProcess(Win32ExitCode(status, hungUp)); }

 private:
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  bool outputIsCharDevice_ = false;
};

constinit Win32System standardSystem;
bool setUp = false;

}  // namespace

System& OpenStandardSystem() {
  if (!setUp) {
    standardSystem.SetUp();
    setUp = true;
  }
  return standardSystem;
}

}  // namespace hexconv
