// SPDX-License-Identifier: MIT
// The POSIX side of the tools with options and file arguments: their arguments, files opened by
// name, standard input and the two output streams.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "frame/host.h"

namespace hexconv {

namespace {

class PosixFile final : public InputFile {
 public:
  PosixFile(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {
    // On a terminal the Enter key's CR arrives as LF: the converters give the listing back the
    // CR that was typed, and so does the check.
    struct termios terminal {};
    undoEnterTranslation_ =
        tcgetattr(descriptor, &terminal) == 0 && (terminal.c_iflag & ICRNL) != 0;
    // Only a regular file reads the same again; standard input may start past its beginning.
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
      start_ = lseek(descriptor, 0, SEEK_CUR);
    }
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile() override {
    if (owned_) close(descriptor_);
  }

  IoResult Read(std::span<std::uint8_t> buffer) override {
    for (;;) {
      const ssize_t count = read(descriptor_, buffer.data(), buffer.size());
      if (count >= 0) {
        const auto got = static_cast<std::size_t>(count);
        if (undoEnterTranslation_) std::ranges::replace(buffer.first(got), '\n', '\r');
        return {IoStatus::Done, got, 0};
      }
      if (errno != EINTR) return {IoStatus::Failed, 0, errno};
    }
  }

  bool Rewind() override { return start_ >= 0 && lseek(descriptor_, start_, SEEK_SET) == start_; }

 private:
  int descriptor_;
  bool owned_;
  bool undoEnterTranslation_ = false;
  off_t start_ = -1;  // where the first read began, in a regular file
};

int WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(descriptor, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : ENOSPC;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return 0;
}

int OpenFile(const char* name, int flags) {
  int descriptor = -1;
  do {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system call itself
    descriptor = open(name, flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

/// An output file: a temporary file beside its name, renamed over it at Commit and removed
/// if it never gets there; or a device written directly (`temporary_` empty).
class PosixOutput final : public OutputFile {
 public:
  PosixOutput(int descriptor, std::string name, std::string temporary)
      : descriptor_(descriptor), name_(std::move(name)), temporary_(std::move(temporary)) {}
  PosixOutput(const PosixOutput&) = delete;
  PosixOutput& operator=(const PosixOutput&) = delete;
  ~PosixOutput() override {
    if (descriptor_ >= 0) close(descriptor_);
    if (!temporary_.empty()) unlink(temporary_.c_str());
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t count = write(descriptor_, bytes.data(), bytes.size());
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return count < 0 ? errno : ENOSPC;
      bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return 0;
  }

  int Commit() override {
    // On disk before it takes the older file's place, so that a crash leaves one or the other.
    if (!temporary_.empty() && fsync(descriptor_) != 0) return errno;
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0 && errno != EINTR) return errno;
    if (temporary_.empty()) return 0;
    if (std::rename(temporary_.c_str(), name_.c_str()) != 0) return errno;
    temporary_.clear();
    return 0;
  }

 private:
  int descriptor_;
  std::string name_;
  std::string temporary_;
};

/// A name beside `name` for its temporary file: in its folder, hidden, with letters from
/// `random`.
std::string TemporaryName(const std::string& name, std::uint64_t random) {
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix = ".";
  for (int i = 0; i < 10; ++i, random /= Letters.size()) suffix += Letters[random % Letters.size()];
  return name.substr(0, base) + "." + name.substr(base) + suffix + ".tmp";
}

class PosixHost final : public Host {
 public:
  constexpr PosixHost() = default;

  /// Takes main's arguments, those after the program's name.
  void TakeArguments(int argc, char** argv) {
    arguments_.assign(argv + std::min(argc, 1), argv + argc);
  }

  std::vector<std::string> Arguments() override { return arguments_; }

  std::unique_ptr<InputFile> Open(const std::string& name, std::string& reason) override {
    if (name == "-") return std::make_unique<PosixFile>(STDIN_FILENO, false);
    int descriptor = -1;
    do {
      // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system call itself
      descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
      reason = Describe(errno);
      return nullptr;
    }
    return std::make_unique<PosixFile>(descriptor, true);
  }

  std::string Describe(int code) override { return std::strerror(code); }

  int WriteOutput(std::string_view text) override { return WriteAll(STDOUT_FILENO, text); }
  int WriteError(std::string_view text) override { return WriteAll(STDERR_FILENO, text); }

  bool HelpOnSlash() override { return false; }  // "/?" is a file's name here
  bool OutputIsTerminal() override { return isatty(STDOUT_FILENO) == 1; }

  std::unique_ptr<OutputFile> Create(const std::string& name, std::string& reason) override {
    struct stat status {};
    if (stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
      // A device or a FIFO is written as it is; a folder cannot be.
      const int descriptor = S_ISDIR(status.st_mode) ? -1 : OpenFile(name.c_str(), O_WRONLY);
      if (descriptor < 0) {
        reason = Describe(S_ISDIR(status.st_mode) ? EISDIR : errno);
        return nullptr;
      }
      return std::make_unique<PosixOutput>(descriptor, name, "");
    }
    // Made new, never an existing file or a link planted under the name; another name is
    // tried when one is taken.
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
      std::string temporary =
          TemporaryName(name, std::uint64_t{random()} << 32U | std::uint64_t{random()});
      const int descriptor = OpenFile(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
      if (descriptor >= 0) return std::make_unique<PosixOutput>(descriptor, name, temporary);
      if (errno != EEXIST || attempt == 100) {
        reason = Describe(errno);
        return nullptr;
      }
    }
  }

 private:
  std::vector<std::string> arguments_;
};

// Built at compile time, as the converters' system is, so that no guard is needed.
constinit PosixHost standardHost;

}  // namespace

Host& OpenStandardHost(int argc, char** argv) {
  // A write past a file size limit (ulimit -f) fails with EFBIG, which the tool reports, instead
  // of ending the process by SIGXFSZ with no word: blocked, the signal stays pending.
  sigset_t blocked{};
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  standardHost.TakeArguments(argc, argv);
  return standardHost;
}

}  // namespace hexconv
