// SPDX-License-Identifier: MIT
// The Win32 side of the system seam: the standard handles, the console's Ctrl-C and
// Ctrl-Break as the keyboard break, and no C runtime stream anywhere, so no byte is translated.

#include <windows.h>

#include <atomic>

#include "platform/standard_system.h"
#include "platform/win32_errors.h"

namespace hexconv {

namespace {

// Windows runs the handler on a thread of its own.
std::atomic<bool> breakRequested{false};

BOOL WINAPI OnBreak(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  breakRequested = true;
  return TRUE;
}

DWORD Size(std::size_t size) { return static_cast<DWORD>(size); }

class Win32System final : public System {
 public:
  constexpr Win32System() = default;

  void SetUp() {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    outputIsCharDevice_ = GetFileType(output_) == FILE_TYPE_CHAR;
    SetConsoleCtrlHandler(OnBreak, TRUE);
  }

  IoResult Read(std::span<std::uint8_t> buffer) override {
    DWORD count = 0;
    if (!ReadFile(input_, buffer.data(), Size(buffer.size()), &count, nullptr)) {
      return Win32ReadFailure(GetLastError());
    }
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
  void EndProcess(int status) override { ExitProcess(static_cast<UINT>(status)); }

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
