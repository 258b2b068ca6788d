// SPDX-License-Identifier: MIT
// The POSIX side of the tools with options and file arguments: their arguments, files opened by
// name, standard input and the two output streams.

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "frame/host.h"

#ifdef HEXCONV_COVERAGE
extern "C" void __gcov_dump();  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
#endif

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

// The signals that break a run, as the converters take them: the keyboard's break, the
// terminal's hangup and a termination.
constexpr auto BreakSignals = std::to_array({SIGINT, SIGHUP, SIGTERM});

// The signal that broke the run, 0 until one has; the handler stores it and nothing more.
volatile std::sig_atomic_t breakSignal = 0;

extern "C" void OnBreak(int signal) {
  if (breakSignal == 0) breakSignal = signal;
}

class PosixOutput;

// The output files not yet dropped, whose temporaries a break removes.
constinit std::vector<PosixOutput*> liveOutputs;

// Set at the first rename, after which the break signals stay blocked: they wait for the
// renames to end, so that a break leaves all the older files or all the new ones.
bool renaming = false;

// Once, at the first output file: without SA_RESTART, so that a write blocked on a FIFO returns
// and the break is seen. A signal ignored when the program started (nohup) stays ignored.
void InstallBreakHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : BreakSignals) {
    struct sigaction action {};
    action.sa_handler = OnBreak;
    sigemptyset(&action.sa_mask);
    for (const int other : BreakSignals) sigaddset(&action.sa_mask, other);
    struct sigaction previous {};
    if (sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      sigaction(signal, &previous, nullptr);
    }
  }
}

void RemoveTemporaries();

/// After a break that came before the renames: every temporary removed, then the end of the
/// process by the signal's own action, as the break would have ended it.
void EndOnBreak() {
  const int signal = breakSignal;
  if (signal == 0 || renaming) return;
  RemoveTemporaries();
  (void)std::signal(signal, SIG_DFL);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
#ifdef HEXCONV_COVERAGE
  __gcov_dump();
#endif
  (void)std::raise(signal);
  // cppcheck-suppress unreachableCode ; raise returns when the signal does not end the process
  _exit(128 + signal);
}

/// An output file: a temporary file beside its name, renamed over it at Commit and removed
/// if it never gets there; or a file written directly (`temporary_` empty).
class PosixOutput final : public OutputFile {
 public:
  PosixOutput(int descriptor, std::string name, std::string temporary)
      : descriptor_(descriptor), name_(std::move(name)), temporary_(std::move(temporary)) {
    liveOutputs.push_back(this);
  }
  PosixOutput(const PosixOutput&) = delete;
  PosixOutput& operator=(const PosixOutput&) = delete;
  ~PosixOutput() override {
    if (descriptor_ >= 0) close(descriptor_);
    RemoveTemporary();
    std::erase(liveOutputs, this);
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const ssize_t count = write(descriptor_, bytes.data(), bytes.size());
      EndOnBreak();
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return count < 0 ? errno : ENOSPC;
      bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return 0;
  }

  int Prepare() override {
    EndOnBreak();
    // On disk before it takes the older file's place, so that a crash leaves one or the other.
    if (!temporary_.empty() && fsync(descriptor_) != 0) return errno;
    const int closed = close(descriptor_);
    descriptor_ = -1;
    EndOnBreak();
    return closed != 0 && errno != EINTR ? errno : 0;
  }

  int Commit() override {
    if (descriptor_ >= 0) {
      if (const int code = Prepare(); code != 0) return code;
    }
    if (temporary_.empty()) return 0;
    if (!renaming) {
      EndOnBreak();
      sigset_t blocked{};
      sigemptyset(&blocked);
      for (const int signal : BreakSignals) sigaddset(&blocked, signal);
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
      renaming = true;
    }
    if (std::rename(temporary_.c_str(), name_.c_str()) != 0) return errno;
    temporary_.clear();
    return 0;
  }

  /// Removes the temporary file, if there is one; safe to call twice.
  void RemoveTemporary() {
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }

 private:
  int descriptor_;
  std::string name_;
  std::string temporary_;
};

void RemoveTemporaries() {
  for (PosixOutput* const output : liveOutputs) output->RemoveTemporary();
}

/// The folder of `name`, as a path that names it: "." for a name with no slash.
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

/// A name beside `name` for its temporary file: in its folder, hidden, with letters from
/// `random`. Only the start of a long name is taken, so that the temporary's name is never
/// longer than a file's name may be where the name itself is not.
std::string TemporaryName(const std::string& name, std::uint64_t random) {
  const std::size_t slash = name.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  constexpr std::size_t MostKept = 100;
  constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix = ".";
  for (int i = 0; i < 10; ++i, random /= Letters.size()) suffix += Letters[random % Letters.size()];
  return name.substr(0, base) + "." + name.substr(base, MostKept) + suffix + ".tmp";
}

/// The descriptor that a name of a standard stream or an open descriptor stands for
/// (/dev/stdout, /dev/fd/1, /proc/self/fd/1), or -1: such a name is the stream the shell set
/// up, written as it is.
int DescriptorNamed(const std::string& name) {
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    if (!std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) return -1;
    return digits.size() > 6 ? -1 : std::stoi(std::string(digits));
  }
  return -1;
}

/// The file that `name` stands for: a symbolic link followed to what it points to, link after
/// link, so that the file the user set up is written and the link kept; a name of a stream
/// (DescriptorNamed) or one under /proc ends the way. Empty, with the system's code in `code`,
/// when a link cannot be read or the links run in a loop.
std::string Followed(std::string name, int& code) {
  for (int links = 0;; ++links) {
    // The system's own links to open files stop here: what they point to is no file's name.
    if (DescriptorNamed(name) >= 0 || name.starts_with("/proc/")) return name;
    struct stat status {};
    if (lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return name;
    if (links == 40) {
      code = ELOOP;
      return {};
    }
    std::array<char, 4096> target{};
    const ssize_t size = readlink(name.c_str(), target.data(), target.size());
    if (size < 0 || static_cast<std::size_t>(size) == target.size()) {
      code = size < 0 ? errno : ENAMETOOLONG;
      return {};
    }
    const std::string_view next(target.data(), static_cast<std::size_t>(size));
    if (next.starts_with('/')) {
      name = next;
    } else {
      std::string folder = FolderOf(name);
      folder += '/';
      folder += next;
      name = std::move(folder);
    }
  }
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

  std::unique_ptr<OutputFile> Create(const std::string& given, std::string& reason) override {
    InstallBreakHandlers();
    std::unique_ptr<OutputFile> file = Make(given, reason);
    EndOnBreak();
    return file;
  }

 private:
  /// What Create makes of `given`: a stream the shell set up, a device, a FIFO or the file a
  /// link points to written directly; else a temporary beside the file, with its mode.
  std::unique_ptr<OutputFile> Make(const std::string& given, std::string& reason) {
    int code = 0;
    const std::string name = Followed(given, code);
    if (name.empty()) {
      reason = Describe(code);
      return nullptr;
    }
    if (const int stream = DescriptorNamed(name); stream >= 0) {
      const int descriptor = fcntl(stream, F_DUPFD_CLOEXEC, 0);
      if (descriptor < 0) {
        reason = Describe(errno);
        return nullptr;
      }
      return std::make_unique<PosixOutput>(descriptor, name, "");
    }
    struct stat status {};
    const bool exists = stat(name.c_str(), &status) == 0;
    if ((exists && !S_ISREG(status.st_mode)) || name.starts_with("/proc/")) {
      // A device or a FIFO is written as it is; a folder cannot be.
      const bool folder = exists && S_ISDIR(status.st_mode);
      const int descriptor = folder ? -1 : OpenFile(name.c_str(), O_WRONLY | O_TRUNC);
      if (descriptor < 0) {
        reason = Describe(folder ? EISDIR : errno);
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
      if (descriptor >= 0) {
        auto file = std::make_unique<PosixOutput>(descriptor, name, std::move(temporary));
        // The older file's mode, which a new file would not have.
        if (exists && fchmod(descriptor, status.st_mode & 07777) != 0) {
          reason = Describe(errno);
          return nullptr;
        }
        return file;
      }
      if (errno == EACCES || errno == EROFS || errno == EPERM) {
        // A file that may be written in a directory that may not: the directory is the cause.
        reason =
            Describe(errno) + " in the directory " + FolderOf(name) +
            (exists ? ", where the new file is made before it takes the older one's place" : "");
        return nullptr;
      }
      if (errno != EEXIST || attempt == 100) {
        reason = Describe(errno);
        return nullptr;
      }
    }
  }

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
