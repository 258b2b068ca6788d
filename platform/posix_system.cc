// SPDX-License-Identifier: MIT
// The POSIX side of the system seam: descriptors 0 and 1; SIGINT as the keyboard break, and
// SIGHUP and SIGTERM as breaks too, which end the process by their own signal.

#include <algorithm>
#include <array>
#include <csignal>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include "core/address_sanitizer.h"
#include "platform/posix_calls.h"
#include "platform/posix_errors.h"
#include "platform/standard_system.h"

#ifdef HEXCONV_COVERAGE
// libgcov's own name, declared in no header.
extern "C" void __gcov_dump();  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#endif

namespace hexconv {

namespace {

// The signals that stop a run as the keyboard break does: the break itself, the terminal
// closing, and a kill or a build tool's timeout.
constexpr auto BreakSignals = std::to_array({SIGINT, SIGHUP, SIGTERM});

// The signal that stopped the run, 0 until one has. Each handler blocks the others, so the
// first one stays.
volatile std::sig_atomic_t breakSignal = 0;

extern "C" void OnBreak(int signal) {
  if (breakSignal == 0) breakSignal = signal;
}

// AddressSanitizer checks the buffers of the C library's read and write, not those of a system
// call made inline; its builds take the C library's functions.
#if defined(__linux__) && defined(__x86_64__) && !defined(__ILP32__) && \
    !defined(HEXCONV_ADDRESS_SANITIZER)
// On Linux x86-64 (the 64-bit ABI, not x32) a read or a write is the system call itself, made
// inline. Through the C library's function, a return would follow every call, and a return
// right after a system call is mispredicted where the kernel refills the processor's return
// stack on its way back: with some 50,000 calls for a 4 MiB listing, that came to 2% of the
// run. The kernel returns the count, or the error number negated.
long SystemCall(long number, int descriptor, const void* bytes, std::size_t size) {
  long result = number;
  __asm__ volatile("syscall"
                   : "+a"(result)
                   : "D"(static_cast<long>(descriptor)), "S"(bytes), "d"(size)
                   : "rcx", "r11", "memory");
  return result;
}

long ReadCall(int descriptor, void* bytes, std::size_t size) {
  return SystemCall(SYS_read, descriptor, bytes, size);
}

long WriteCall(int descriptor, const void* bytes, std::size_t size) {
  return SystemCall(SYS_write, descriptor, bytes, size);
}
#else
// The C library's calls, in a header of their own so that a unit test holds them to the
// kernel's way of returning in every build, this one's inline calls' too.
long ReadCall(int descriptor, void* bytes, std::size_t size) {
  return LibraryRead(descriptor, bytes, size);
}

long WriteCall(int descriptor, const void* bytes, std::size_t size) {
  return LibraryWrite(descriptor, bytes, size);
}
#endif

IoResult ResultOf(long result) {
  if (result >= 0) return {IoStatus::Done, static_cast<std::size_t>(result), 0};
  return PosixFailure(static_cast<int>(-result));
}

class PosixSystem final : public System {
 public:
  constexpr PosixSystem() = default;

  void SetUp() {
    // A closed pipe and a file size limit become error numbers with a report, not a silent
    // death by signal: blocked, their signals stay pending and the write fails with EPIPE or
    // EFBIG. The break signals are blocked while their handlers go in: one that comes meanwhile
    // waits for its handler, or, if it was ignored at the start, is dropped when that action
    // goes back. Fewer calls than asking each signal's action first, and no gap between them.
    sigset_t blocked{};
    sigemptyset(&blocked);
    for (const int signal : BreakSignals) sigaddset(&blocked, signal);
    sigaddset(&blocked, SIGPIPE);
    sigaddset(&blocked, SIGXFSZ);
    sigset_t before{};
    sigprocmask(SIG_BLOCK, &blocked, &before);
    for (const int signal : BreakSignals) InstallBreakHandler(signal);
    sigaddset(&before, SIGPIPE);
    sigaddset(&before, SIGXFSZ);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    struct stat status {};
    outputIsCharDevice_ = fstat(STDOUT_FILENO, &status) == 0 && S_ISCHR(status.st_mode);
    struct termios terminal {};
    undoEnterTranslation_ =
        tcgetattr(STDIN_FILENO, &terminal) == 0 && (terminal.c_iflag & ICRNL) != 0;
  }

  IoResult Read(std::span<std::uint8_t> buffer) override {
    const IoResult result = ResultOf(ReadCall(STDIN_FILENO, buffer.data(), buffer.size()));
    // A terminal turns the CR of the Enter key into LF; give the listing back the CR that was
    // typed, so that a typed line ends as it does in a file.
    if (undoEnterTranslation_) std::ranges::replace(buffer.first(result.count), '\n', '\r');
    return result;
  }

  IoResult Write(std::span<const std::uint8_t> bytes) override {
    return ResultOf(WriteCall(STDOUT_FILENO, bytes.data(), bytes.size()));
  }

  bool OutputIsCharDevice() const override { return outputIsCharDevice_; }

  bool BreakRequested() const override { return breakSignal != 0; }

 protected:
  // A run stopped by a hangup or a termination has written out its buffer by now; it ends
  // by that signal, as it would have without the handler, so that the caller sees why.
  void EndProcess(int status) override {
    const int signal = breakSignal;
    if (status == BreakStatus && signal != 0 && signal != SIGINT) EndBySignal(signal);
    WriteCoverageCounts();
    _exit(status);
  }

 private:
  // Without SA_RESTART, so that a read blocked on a terminal or a pipe returns EINTR and the
  // break is seen. A signal that was ignored when the program started (SIGINT in the
  // background, SIGHUP under nohup) stays ignored: its action goes back at once, and a signal
  // pending meanwhile is dropped with it.
  static void InstallBreakHandler(int signal) {
    struct sigaction action {};
    action.sa_handler = OnBreak;
    sigemptyset(&action.sa_mask);
    for (const int other : BreakSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = 0;
    struct sigaction previous {};
    if (sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      sigaction(signal, &previous, nullptr);
    }
  }

  // Neither _exit nor a signal runs the exit handler that writes a coverage build's counts.
  static void WriteCoverageCounts() {
#ifdef HEXCONV_COVERAGE
    __gcov_dump();
#endif
  }

  // With its default action back and nothing blocking it, the signal ends the process. Only
  // this signal is unblocked: a SIGPIPE or SIGXFSZ left pending by a failed write must not be
  // the one that ends it.
  static void EndBySignal(int signal) {
    (void)std::signal(signal, SIG_DFL);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    WriteCoverageCounts();
    (void)std::raise(signal);  // returns only if the signal did not end the process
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
