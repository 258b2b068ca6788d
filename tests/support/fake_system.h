// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/output_stream.h"
#include "core/run_filter.h"
#include "core/system.h"

namespace hexconv {

/// Equal results, for comparing the calls of a run with those a test expects; the programs
/// never compare two results.
inline bool operator==(const IoResult& a, const IoResult& b) {
  return a.status == b.status && a.count == b.count && a.code == b.code;
}

/// Thrown by FakeSystem::Exit so that a test gets control back where a program would end.
struct ExitCalled {
  int status;
};

/// Thrown when a run makes more calls than any test needs: it would never end.
struct RunawayRun {};

/// A scripted operating system: standard input is a string delivered in blocks cut where the
/// test says, and every write is recorded. One call, counted over reads and writes together,
/// can be made to fail or to bring a keyboard break.
class FakeSystem final : public System {
 public:
  explicit FakeSystem(std::string input = {}) : input_(std::move(input)) {}

  /// Reads stop at these offsets into the input, as a pipe might deliver it.
  std::vector<std::size_t> cuts;
  bool charDevice = false;
  /// Each write takes at most this many bytes.
  std::size_t writeLimit = SIZE_MAX;
  /// The call (0-based, reads and writes counted together) that answers `failure`. A write
  /// or a read scripted as Done takes at most `failure.count` bytes.
  std::optional<std::size_t> failAt;
  /// Or the write (0-based, writes alone counted) that answers `failure`.
  std::optional<std::size_t> failWriteAt;
  IoResult failure{IoStatus::Failed, 0, 5};
  /// More scripted answers, by call (counted as for `failAt`), for runs that meet several.
  std::map<std::size_t, IoResult> answers;
  /// The call before which the keyboard break arrives.
  std::optional<std::size_t> breakAt;

  /// One read or write as the program made it: what it asked for and what it was answered.
  struct Call {
    bool isRead;
    std::size_t asked;  ///< The size of the buffer to read into, or of the bytes to write.
    IoResult result;
    bool operator==(const Call&) const = default;
  };

  std::string output;               ///< Everything written, in order.
  std::vector<Call> log;            ///< Every read and write, in order.
  std::vector<std::string> writes;  ///< The bytes of each write call that took any.
  std::size_t calls = 0;            ///< Reads and writes made.
  std::size_t readsAfterEnd = 0;    ///< Reads made after one had returned 0.
  /// More reads and writes than this are a run stuck in a loop.
  static constexpr std::size_t MaxCalls = 100'000;

  IoResult Read(std::span<std::uint8_t> buffer) override;
  IoResult Write(std::span<const std::uint8_t> bytes) override;
  bool OutputIsCharDevice() const override { return charDevice; }
  bool BreakRequested() const override { return breakAt && calls >= *breakAt; }

 protected:
  void EndProcess(int status) override { throw ExitCalled{status}; }

 private:
  /// The scripted answer for the call about to be made, if any.
  std::optional<IoResult> Scripted();
  IoResult Answer(std::span<std::uint8_t> buffer);
  IoResult Answer(std::span<const std::uint8_t> bytes);

  std::size_t writeCalls_ = 0;
  std::string input_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

/// The lines, each ended by CR LF: a listing, or the output expected of one.
std::string CrLfLines(const std::vector<std::string>& lines);

/// `count` data lines "00", "01", ... from `first` on.
std::vector<std::string> DataLines(int first, int count);

/// The lines of `a`, then those of `b`.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b);

/// The failure report for `errorNumber` at `where`, as the programs write it.
std::string ReportText(int errorNumber, Location where);

/// A call that a run makes of the system: a read, or a write of the given text.
struct ExpectedCall {
  const char* written;    ///< nullptr for a read.
  const char* where;      ///< The location that a failure of this call reports: "0002:0001".
  const char* operation;  ///< The operation, as the manual page's table of locations names it.
};

/// A program run on a fake system, giving its exit status.
using FakeProgram = int (*)(FakeSystem&);

/// A small listing read in blocks cut so that its run reads at both reading locations (a
/// block ends inside a line end, another inside a line) and writes a data record from an
/// origin line, a data record from Finish and the end record.
inline const std::string CallListing =
    ":0100\r\n3E\r"
    "\n:0200\r\n"
    "01\r\n$0100"
    "\r\n";
inline const std::vector<std::size_t> CallListingCuts = {10, 18, 27};

/// Runs `program` on CallListing to a character device, so that every piece is a write of
/// its own; checks that it makes exactly `calls`, and that a failure of each of them in turn
/// ends the run there: status, output up to that call, then the report.
void CheckEachCallFailingInTurn(FakeProgram program, const std::vector<ExpectedCall>& calls);

/// Runs a whole program with `Writer` on `system` and returns its exit status.
template <class Writer>
int RunProgram(FakeSystem& system) {
  try {
    RunFilter<Writer>(system);
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
}

}  // namespace hexconv
