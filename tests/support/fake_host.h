// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/host.h"

namespace hexconv {

/// A file in memory, read in pieces of a set size; a read can be made to fail.
class FakeFile final : public InputFile {
 public:
  /// Each read gives at most `piece` bytes; once `failAt` bytes are read, or the whole file if
  /// it is shorter, every read fails with `code` instead of giving the rest or the end.
  explicit FakeFile(std::string_view content, std::size_t piece = SIZE_MAX,
                    std::optional<std::size_t> failAt = std::nullopt, int code = FailureCode,
                    bool rewinds = false)
      : content_(content), piece_(piece), failAt_(failAt), code_(code), rewinds_(rewinds) {}

  IoResult Read(std::span<std::uint8_t> buffer) override;
  /// Goes back to the start when the file `rewinds`, as a regular file does, not as a pipe.
  bool Rewind() override {
    if (rewinds_) position_ = 0;
    return rewinds_;
  }

  /// The code of a planted failure.
  static constexpr int FailureCode = 5;

 private:
  std::string_view content_;
  std::size_t piece_;
  std::optional<std::size_t> failAt_;
  int code_;
  bool rewinds_;
  std::size_t position_ = 0;
};

/// Files in memory, opened by name ("-" among them, for standard input, when a test puts it
/// there; a name it does not hold fails to open with code 2, as a missing file does; a folder,
/// as POSIX opens one, is a file whose first read fails with EISDIR's code, 21), and the two
/// output streams as strings; either stream, and the making, writing or
/// committing of an output file, can be made to fail. It records what it was asked of the
/// files, in order.
class FakeHost final : public Host {
 public:
  /// The content of a file and how FakeFile reads it.
  struct File {
    std::string content;
    std::size_t piece = SIZE_MAX;
    std::optional<std::size_t> failAt{};
    int failureCode = FakeFile::FailureCode;  ///< The code of the failure at `failAt`.
    bool rewinds = false;  ///< Whether it can be read again, as a regular file; else a pipe.
  };

  std::vector<std::string> arguments;
  /// The files that Open finds, and those that an output file's Commit puts in place.
  std::map<std::string, File> files;
  std::string output;
  std::string error;
  int outputFailure = 0;  ///< The code that every write to standard output fails with; 0: none.
  int errorFailure = 0;   ///< The same for standard error.
  std::vector<std::string> opened;  ///< The name of each Open, in order.
  bool terminal = false;            ///< Whether standard output is a terminal.
  bool windows = false;             ///< Whether "/?" asks for the help, as on Windows.
  /// The error code of each output file's Create, Write, Prepare or Commit, by the file's name.
  std::map<std::string, int> createFailures;
  std::map<std::string, int> writeFailures;
  std::map<std::string, int> prepareFailures;
  std::map<std::string, int> commitFailures;
  /// "create NAME", "write NAME", "prepare NAME", "commit NAME" and "drop NAME" (an output file
  /// dropped before its Commit), in order.
  std::vector<std::string> calls;

  std::vector<std::string> Arguments() override { return arguments; }
  std::unique_ptr<InputFile> Open(const std::string& name, std::string& reason) override;
  /// "error" and the code: a test sees which code was described.
  std::string Describe(int code) override { return "error " + std::to_string(code); }
  int WriteOutput(std::string_view text) override;
  int WriteError(std::string_view text) override;
  bool HelpOnSlash() override { return windows; }
  bool OutputIsTerminal() override { return terminal; }
  std::unique_ptr<OutputFile> Create(const std::string& name, std::string& reason) override;
};

}  // namespace hexconv
