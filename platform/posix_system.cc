// SPDX-License-Identifier: MIT
// The POSIX side of the system seam: descriptors 0 and 1, SIGINT as the keyboard break.

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/standard_system.h"

#ifdef HEXCONV_COVERAGE
// libgcov's own name, declared in no header.
extern "C" void __gcov_dump();  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#endif

namespace hexconv {

namespace {

volatile std::sig_atomic_t breakRequested = 0;

extern "C" void OnBreak(int /*signal*/) { breakRequested = 1; }

IoResult Outcome(ssize_t count) {
  if (count >= 0) return {IoStatus::Done, static_cast<std::size_t>(count), 0};
  const int error = errno;
  switch (error) {
    case EINTR:
      return {IoStatus::Interrupted, 0, error};
    case ENOSPC:
    case EFBIG:
      return {IoStatus::NoSpace, 0, error};
    default:
      return {IoStatus::Failed, 0, error};
  }
}

class PosixSystem final : public System {
 public:
  constexpr PosixSystem() = default;

  void SetUp() {
    // A closed pipe and a file size limit become error numbers with a report, not a silent
    // death by signal.
    Ignore(SIGPIPE);
    Ignore(SIGXFSZ);
    InstallBreakHandler();
    struct stat status {};
    outputIsCharDevice_ = fstat(STDOUT_FILENO, &status) == 0 && S_ISCHR(status.st_mode);
    struct termios terminal {};
    undoEnterTranslation_ =
        tcgetattr(STDIN_FILENO, &terminal) == 0 && (terminal.c_iflag & ICRNL) != 0;
  }

  IoResult Read(std::span<std::uint8_t> buffer) override {
    const IoResult result = Outcome(read(STDIN_FILENO, buffer.data(), buffer.size()));
    // A terminal turns the CR of the Enter key into LF; give the listing back the CR that was
    // typed, so that a typed line ends as it does in a file.
    if (undoEnterTranslation_) std::ranges::replace(buffer.first(result.count), '\n', '\r');
    return result;
  }

  IoResult Write(std::span<const std::uint8_t> bytes) override {
    return Outcome(write(STDOUT_FILENO, bytes.data(), bytes.size()));
  }

  bool OutputIsCharDevice() const override { return outputIsCharDevice_; }

  bool BreakRequested() const override { return breakRequested != 0; }

 protected:
  void EndProcess(int status) override {
#ifdef HEXCONV_COVERAGE
    __gcov_dump();  // _exit skips the exit handler that writes a coverage build's counts.
#endif
    _exit(status);
  }

 private:
  static void Ignore(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }

  // Without SA_RESTART, so that a read blocked on a terminal or a pipe returns EINTR and the
  // break is seen. A break that was ignored when the program started (nohup) stays ignored.
  static void InstallBreakHandler() {
    struct sigaction previous {};
    if (sigaction(SIGINT, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnBreak;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
  }

  bool outputIsCharDevice_ = false;
  bool undoEnterTranslation_ = false;
};

// Built at compile time, so that no start-up code and no guard is needed.
constinit PosixSystem standardSystem;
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
