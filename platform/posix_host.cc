// SPDX-License-Identifier: MIT
// The POSIX side of the tools with options and file arguments: their arguments, files opened by
// name, standard input and the two output streams.

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "core/host.h"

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

 private:
  int descriptor_;
  bool owned_;
  bool undoEnterTranslation_ = false;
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
  int WriteOutputBytes(std::string_view bytes) override { return WriteAll(STDOUT_FILENO, bytes); }

 private:
  std::vector<std::string> arguments_;
};

// Built at compile time, as the converters' system is, so that no guard is needed.
constinit PosixHost standardHost;

}  // namespace

Host& OpenStandardHost(int argc, char** argv) {
  standardHost.TakeArguments(argc, argv);
  return standardHost;
}

}  // namespace hexconv
