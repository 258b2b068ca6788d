// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"

namespace hexconv {

/// Files in memory, read in pieces of a set size; a read, the making, writing or committing of
/// an output file, and either output stream can be made to fail. It records what it was asked
/// of the output files, in order.
class FakeHost final : public Host {
 public:
  struct File {
    std::string content;
    std::size_t piece = SIZE_MAX;         ///< Each read gives at most this many bytes.
    std::optional<std::size_t> failAt{};  ///< The read fails once this many bytes are read.
  };

  std::vector<std::string> arguments;
  /// The files that Open finds ("-" for standard input), and those that Commit puts in place.
  std::map<std::string, File> files;
  std::string output;
  std::string error;
  int outputFailure = 0;
  int errorFailure = 0;
  bool terminal = false;
  /// The error code of each output file's Create, Write or Commit, by the file's name.
  std::map<std::string, int> createFailures;
  std::map<std::string, int> writeFailures;
  std::map<std::string, int> commitFailures;
  /// "create NAME", "write NAME", "commit NAME" and "drop NAME" (an output file dropped before
  /// its Commit), in order.
  std::vector<std::string> calls;

  std::vector<std::string> Arguments() override { return arguments; }
  std::unique_ptr<InputFile> Open(const std::string& name, std::string& reason) override;
  std::string Describe(int code) override { return "error " + std::to_string(code); }
  int WriteOutput(std::string_view text) override;
  int WriteError(std::string_view text) override;
  bool OutputIsTerminal() override { return terminal; }
  std::unique_ptr<OutputFile> Create(const std::string& name, std::string& reason) override;
};

}  // namespace hexconv
