// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/input_file.h"

namespace hexconv {

/// The operating system as the tools with options and file arguments (lstcheck and its kin)
/// need it. Abstract so that tests can run a whole tool on scripted files and streams.
struct Host {
  virtual ~Host() = default;
  /// The command-line arguments after the program's name, in UTF-8.
  virtual std::vector<std::string> Arguments() = 0;
  /// Opens the file `name` (UTF-8), or standard input for "-"; on failure returns nullptr and
  /// puts the system's reason into `reason`.
  virtual std::unique_ptr<InputFile> Open(const std::string& name, std::string& reason) = 0;
  /// The system's text for the error code of a failed read.
  virtual std::string Describe(int code) = 0;
  /// Writes all of `text` to standard output; returns 0, or the system's error code when it
  /// would not take it all.
  virtual int WriteOutput(std::string_view text) = 0;
  /// Writes all of `text` to standard error, as WriteOutput does.
  virtual int WriteError(std::string_view text) = 0;
  /// Writes all of `bytes` to standard output as they are, with no change of line ends or
  /// code page (a hex listing, which has its own CR LF); returns as WriteOutput does.
  virtual int WriteOutputBytes(std::string_view bytes) = 0;
};

/// The process's own arguments, files and standard streams, from main's `argc` and `argv`.
Host& OpenStandardHost(int argc, char** argv);

/// The same from wmain's, on Windows, where a tool starts with its arguments in UTF-16.
Host& OpenStandardHost(int argc, wchar_t** argv);

}  // namespace hexconv
