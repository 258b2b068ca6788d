// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/host.h"
#include "frame/options.h"

namespace hexconv {

struct Tool;

/// One run of a tool: its host, and its command line as its table reads it; what the tool's
/// own work is given, with the lines that every tool writes alike.
struct ToolRun {
  Host& host;
  const Tool& tool;
  CommandLine line;

  /// "PROG: WHAT: REASON", a line of the tool's own about a file or a stream.
  std::string Said(std::string_view what, std::string_view reason) const;
  /// Writes Said(what, reason) to standard error; returns the exit status 2.
  int Say(std::string_view what, std::string_view reason) const;
  /// Says that the command line is wrong, and why, as GNU tools do; returns the exit status 2.
  int Wrong(std::string_view error) const;
};

/// A tool as the frame runs it: its name, its options and its help, and its own work.
struct Tool {
  std::string_view name;                ///< The program, as its messages begin.
  std::span<const OptionRow> options;   ///< Its table; --help and --version come with the frame.
  std::string_view about;               ///< The help's lines before the options.
  std::string_view after;               ///< The help's lines after them.
  std::string (*moreHelp)() = nullptr;  ///< Lines made at run time after `after`, if any.
  int (*work)(ToolRun& run) = nullptr;  ///< The tool's work on a right command line.
};

/// The whole of `tool` on `host`: reads the command line by the tool's table, answers --help,
/// --version and a wrong command line, and otherwise gives the exit status of the tool's work.
int RunTool(Host& host, const Tool& tool);

/// The help of `tool`, as --help writes it.
std::string HelpText(const Tool& tool);

/// How a help names `program`'s manual page where its user finds it: "lstcheck(1)" for man
/// on Unix, and on Windows "lstcheck.txt", the page as text beside the program in the .zip.
std::string ManualPage(std::string_view program);

/// A file of the command line, opened: its name in messages ("<stdin>" for "-"), and the file,
/// or nullptr and the system's reason.
struct NamedFile {
  std::string name;
  std::unique_ptr<InputFile> input;
  std::string reason;
};

/// The files of a command line in turn, each opened only when the loop comes to it:
/// `for (NamedFile file : EachFile(host, files))`.
class EachFile {
 public:
  EachFile(Host& host, const std::vector<std::string>& files) : host_(host), files_(files) {}

  /// The place of the loop, which opens its file when it is read.
  class Iterator {
   public:
    Iterator(Host& host, const std::string* file) : host_(&host), file_(file) {}
    NamedFile operator*() const;
    Iterator& operator++() {
      ++file_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return file_ == other.file_; }

   private:
    Host* host_;
    const std::string* file_;
  };

  Iterator begin() const { return {host_, files_.data()}; }
  Iterator end() const { return {host_, files_.data() + files_.size()}; }

 private:
  Host& host_;
  const std::vector<std::string>& files_;
};

}  // namespace hexconv

// Every tool's entry point, one line in its main.cc: HEXCONV_TOOL_MAIN(RunLstcheck). On
// Windows the C runtime starts the program at wmain (-municode), with the arguments in UTF-16
// as the user typed them, not in the ANSI code page.
#ifdef _WIN32
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): only a macro can define main by name
#define HEXCONV_TOOL_MAIN(run) \
  int wmain(int argc, wchar_t** argv) { return run(::hexconv::OpenStandardHost(argc, argv)); }
#else
// NOLINTNEXTLINE(cppcoreguidelines-macro-usage): only a macro can define main by name
#define HEXCONV_TOOL_MAIN(run) \
  int main(int argc, char** argv) { return run(::hexconv::OpenStandardHost(argc, argv)); }
#endif
