// SPDX-License-Identifier: MIT
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace hexconv::testing {

namespace {

/// A temporary file that is removed again.
class TempFile {
 public:
  explicit TempFile(const std::string& content = {}) {
    // mkstemp writes the chosen name over the X's, so `name` is a writable array and path_ is set
    // only after the call.
    char name[] = "/tmp/hexconv-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    path_ = name;
    if (!content.empty() &&
        write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
      throw std::runtime_error("cannot write " + path_);
    }
    close(fd);
  }
  ~TempFile() { unlink(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// In the child: signals back at their defaults, `in` and `out` as descriptors 0 and 1 (a
/// negative one closed), then the program.
[[noreturn]] void ExecChild(const std::string& program, int in, int out,
                            std::optional<long> fileSizeLimit,
                            const std::vector<int>& ignoredSignals = {}) {
  // An ignored signal stays ignored across exec, so a test runner that ignores SIGPIPE would
  // otherwise pass that on to the program. The defaults come first so that ignoredSignals has the
  // last word.
  for (const int signal : {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGXFSZ}) ::signal(signal, SIG_DFL);
  for (const int signal : ignoredSignals) ::signal(signal, SIG_IGN);
  // The mask of blocked signals survives exec too; a signal left blocked would stay pending
  // instead of reaching the program.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (out >= 0) dup2(out, 1);
  if (in >= 0) dup2(in, 0);
  if (in < 0) close(0);
  if (out < 0) close(1);
  // Set in the child, so the test process itself stays without the limit. A write that starts at
  // the limit raises SIGXFSZ, which is back at its default and ends the program.
  if (fileSizeLimit) {
    const rlimit limit{static_cast<rlim_t>(*fileSizeLimit), static_cast<rlim_t>(*fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from the
  // test process, and the test sees status 127.
  _exit(127);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // An exit status is at most 255, so the two ranges never meet: exit 3 gives 3, death by SIGINT
  // (2) gives 1002.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

}  // namespace

// A file that cannot be opened gives an empty string and no error; send takes such an empty text
// for a program that has ended.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

ChildResult RunChild(const std::string& program, const ChildOptions& options) {
  TempFile input(options.input);
  TempFile output;
  int in = -1;
  if (options.in == Stream::File) in = open(input.path().c_str(), O_RDONLY);
  if (options.in == Stream::Directory) in = open("/", O_RDONLY | O_DIRECTORY);
  int out = -1;
  int pipeEnds[2] = {-1, -1};
  if (options.out == Stream::File) out = open(output.path().c_str(), O_WRONLY | O_TRUNC);
  if (options.out == Stream::DevFull) out = open("/dev/full", O_WRONLY);
  if (options.out == Stream::BrokenPipe) {
    if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    // Closed before the fork, so that no process holds the reading end and the program's first
    // write finds the pipe broken.
    close(pipeEnds[0]);
    out = pipeEnds[1];
  }
  const pid_t pid = fork();
  if (pid == 0) ExecChild(program, in, out, options.fileSizeLimit);
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  ChildResult result;
  result.status = WaitFor(pid);
  if (options.out == Stream::File) result.output = ReadFile(output.path());
  return result;
}

ChildResult RunChildInteractive(const std::string& program, Input input,
                                const std::function<bool(const Send&, int pid)>& whileRunning,
                                const std::vector<int>& ignoredSignals) {
  TempFile output;
  // The program reads from `theirs`; the test writes to `ours`.
  int ours = -1;
  int theirs = -1;
  if (input == Input::Pipe) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    theirs = ends[0];
    ours = ends[1];
  } else if (openpty(&ours, &theirs, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  if (input == Input::TerminalWithoutCrToLf) {
    termios mode{};
    tcgetattr(theirs, &mode);
    mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
    tcsetattr(theirs, TCSANOW, &mode);
  }
  const int out = open(output.path().c_str(), O_WRONLY | O_TRUNC);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ours);
    if (input != Input::Pipe) {
      // Its own session with the terminal as the controlling one, so that a typed Ctrl-C
      // reaches it as SIGINT.
      setsid();
      ioctl(theirs, TIOCSCTTY, 0);
    }
    ExecChild(program, theirs, out, std::nullopt, ignoredSignals);
  }
  close(out);
  auto send = [&](const std::string& text) {
    if (write(ours, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("cannot write the program's input");
    }
    // Wait until the program has taken everything and sleeps in its next read, or has ended.
    const int queue = input == Input::Pipe ? ours : theirs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string statPath = "/proc/" + std::to_string(pid) + "/stat";
    while (std::chrono::steady_clock::now() < deadline) {
      if (input != Input::Pipe) {
        // A terminal takes what the controlling side wrote later, from a work queue of the
        // kernel: until then neither its queue nor the program shows it, and the program
        // sleeps on in the read before. Polling the terminal hands it over first, so that an
        // empty queue means that the program took it.
        pollfd terminal{theirs, POLLIN, 0};
        poll(&terminal, 1, 0);
      }
      int unread = 0;
      ioctl(queue, FIONREAD, &unread);
      const std::string stat = ReadFile(statPath);
      const auto close = stat.rfind(')');
      const char state =
          close != std::string::npos && stat.size() > close + 2 ? stat[close + 2] : 'Z';
      if ((unread == 0 && state == 'S') || state == 'Z') return;  // waiting, or gone
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    throw std::runtime_error("the program did not wait for input");
  };
  const bool endInput = whileRunning(send, pid);
  if (endInput && input == Input::Pipe) close(ours);
  if (endInput && input != Input::Pipe) send("\x04");  // Ctrl-D at the start of a line
  ChildResult result;
  result.status = WaitFor(pid);
  if (input == Input::Pipe && !endInput) close(ours);
  if (input != Input::Pipe) {
    close(ours);
    close(theirs);
  } else {
    close(theirs);
  }
  result.output = ReadFile(output.path());
  return result;
}

}  // namespace hexconv::testing
