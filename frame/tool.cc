// SPDX-License-Identifier: MIT
// What every tool does alike around its own work: the help, the version, the wrong command
// line, the lines of its own on standard error, and the loop over its files.

#include "frame/tool.h"

#include <string>

namespace hexconv {

namespace {

/// Writes the help or the version to standard output: 0, or 2 after a word of the failure.
int Tell(const ToolRun& run, std::string_view text) {
  const int code = run.host.WriteOutput(text);
  if (code == 0) return 0;
  return run.Say("standard output", run.host.Describe(code));
}

/// "Usage: PROG [OPTION]... [FILE]...", the first line of the help and of a usage error.
std::string Usage(const Tool& tool) {
  return "Usage: " + std::string(tool.name) + " [OPTION]... [FILE]...\n";
}

}  // namespace

std::string ToolRun::Said(std::string_view what, std::string_view reason) const {
  std::string text(tool.name);
  text += ": ";
  text += what;
  text += ": ";
  text += reason;
  text += "\n";
  return text;
}

int ToolRun::Say(std::string_view what, std::string_view reason) const {
  host.WriteError(Said(what, reason));
  return 2;
}

int ToolRun::Wrong(std::string_view error) const {
  host.WriteError(std::string(tool.name) + ": " + std::string(error) + "\n" + Usage(tool) +
                  "Try '" + std::string(tool.name) + " --help' for more information.\n");
  return 2;
}

std::string HelpText(const Tool& tool) {
  std::string text = Usage(tool) + std::string(tool.about) + "\n" + OptionsHelp(tool.options) +
                     "\n" + std::string(tool.after);
  if (tool.moreHelp != nullptr) text += tool.moreHelp();
  return text;
}

std::string ManualPage(std::string_view program) {
#ifdef _WIN32
  return std::string(program) + ".txt";
#else
  return std::string(program) + "(1)";
#endif
}

int RunTool(Host& host, const Tool& tool) {
  ToolRun run{host, tool, ReadCommandLine(tool.options, host.Arguments(), host.HelpOnSlash())};
  switch (run.line.request) {
    case CommandLine::Request::Help:
      return Tell(run, HelpText(tool));
    case CommandLine::Request::Version:
      return Tell(run, std::string(tool.name) + " (hexconv) " HEXCONV_VERSION "\n");
    case CommandLine::Request::Wrong:
      return run.Wrong(run.line.error);
    case CommandLine::Request::Run:
      break;
  }
  return tool.work(run);
}

NamedFile EachFile::Iterator::operator*() const {
  NamedFile file{*file_, nullptr, {}};
  if (file.name == "-") file.name = "<stdin>";
  file.input = host_->Open(*file_, file.reason);
  return file;
}

}  // namespace hexconv
