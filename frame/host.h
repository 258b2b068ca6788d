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

/// A file that is written whole or not at all: it goes to a new temporary file beside its
/// name and takes the place of any older file of that name only at Commit. Dropped before
/// Commit, or after a failed one, it leaves no trace and the older file as it was. A name
/// that is a device, a FIFO or a standard stream is written directly, since nothing can take
/// its place; a symbolic link (on Windows a junction too) is followed to the file it names, and
/// an older file's mode (on Windows its attributes and security) is kept.
struct OutputFile {
  virtual ~OutputFile() = default;
  /// Writes all of `bytes`; returns 0, or the system's error code.
  virtual int Write(std::span<const std::uint8_t> bytes) = 0;
  /// Makes the file complete on disk, so that Commit has only to put it under its name: a
  /// caller of several files prepares them all first. Returns 0, or the system's error code.
  virtual int Prepare() { return 0; }
  /// Makes the file complete on disk (unless Prepare has) and puts it under its name; returns
  /// 0, or the system's error code. A break that comes once the first file has gone under its
  /// name waits until the process ends; one before it removes every temporary and ends the
  /// process.
  virtual int Commit() = 0;
};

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

  /// Whether "/?" asks for the help, as it does of every program on Windows.
  virtual bool HelpOnSlash() = 0;
  /// Whether standard output is a terminal (a console window on Windows), where romimage
  /// writes no image.
  virtual bool OutputIsTerminal() = 0;
  /// Writes all of `bytes` to standard output as they are, never as text (no CR added before
  /// LF on Windows); returns 0, or the system's error code, as WriteOutput does.
  virtual int WriteOutputBytes(std::span<const std::uint8_t> bytes) {
    return WriteOutput(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  /// Starts writing the file `name` (UTF-8) whole (OutputFile); on failure returns nullptr and
  /// puts the system's reason into `reason`.
  virtual std::unique_ptr<OutputFile> Create(const std::string& name, std::string& reason) = 0;
};

/// The process's own arguments, files and standard streams, from main's `argc` and `argv`.
Host& OpenStandardHost(int argc, char** argv);

/// The same from wmain's, on Windows, where a tool starts with its arguments in UTF-16.
Host& OpenStandardHost(int argc, wchar_t** argv);

}  // namespace hexconv
