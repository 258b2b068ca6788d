// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hexconv::testing {

/// What standard input or output of the program under test is.
enum class Stream {
  File,        ///< A regular file: the input text, or an empty file that receives the output.
  Closed,      ///< No descriptor at all.
  Directory,   ///< Input only: a directory, which cannot be read.
  DevFull,     ///< Output only: /dev/full, a character device that is always full.
  BrokenPipe,  ///< Output only: a pipe whose reading end is already closed.
};

struct ChildOptions {
  std::string input{};
  Stream in = Stream::File;
  Stream out = Stream::File;
  std::optional<long> fileSizeLimit{};  ///< RLIMIT_FSIZE in bytes.
};

struct ChildResult {
  int status = -1;     ///< The exit status, or 1000 + the signal that killed it.
  std::string output;  ///< What standard output received, when it was a file.
};

/// Runs `program` with the given streams and waits for it. Signals are at their defaults in
/// the child, whatever the test runner has.
ChildResult RunChild(const std::string& program, const ChildOptions& options);

/// Writes to the program's input and returns once the program has read it all and waits, or
/// once it has ended.
using Send = std::function<void(const std::string&)>;

/// Where an interactive program reads from.
enum class Input {
  Pipe,      ///< A pipe; the input ends when the test closes it.
  Terminal,  ///< A pseudo-terminal in its usual mode, the program's controlling terminal; the
             ///< input ends with a typed Ctrl-D.
  TerminalWithoutCrToLf,  ///< The same with the CR to LF translation off (stty -icrnl).
};

/// Starts `program` reading from `input` and writing to a file, and hands `whileRunning` a
/// Send and the program's process id. When it returns true the input is ended and the
/// program waited for; when false, the program is waited for as it is. The program starts
/// with `ignoredSignals` ignored, as nohup leaves SIGHUP.
ChildResult RunChildInteractive(const std::string& program, Input input,
                                const std::function<bool(const Send&, int pid)>& whileRunning,
                                const std::vector<int>& ignoredSignals = {});

/// The whole content of a file.
std::string ReadFile(const std::string& path);

}  // namespace hexconv::testing
