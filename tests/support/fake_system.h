// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
/// test says, and every call is recorded. Any call can be scripted to answer otherwise.
class FakeSystem final : public System {
 public:
  explicit FakeSystem(std::string input = {}) : input_(std::move(input)) {}

  /// Reads stop at these offsets into the input, as a pipe might deliver it.
  std::vector<std::size_t> cuts;
  bool charDevice = false;
  /// Each write takes at most this many bytes.
  std::size_t writeLimit = SIZE_MAX;
  /// Scripted answers, by call (0-based, reads and writes counted together). An answer of
  /// Done is a short call: a read or a write that takes at most its `count` bytes.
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
  std::size_t readsAfterEnd = 0;    ///< Reads made after one had returned 0.
  /// More reads and writes than this are a run stuck in a loop.
  static constexpr std::size_t MaxCalls = 100'000;

  IoResult Read(std::span<std::uint8_t> buffer) override;
  IoResult Write(std::span<const std::uint8_t> bytes) override;
  bool OutputIsCharDevice() const override { return charDevice; }
  bool BreakRequested() const override { return breakAt && log.size() >= *breakAt; }

 protected:
  void EndProcess(int status) override { throw ExitCalled{status}; }

 private:
  /// The scripted answer for the call about to be made, if any.
  std::optional<IoResult> Scripted() const;

  std::string input_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

}  // namespace hexconv
