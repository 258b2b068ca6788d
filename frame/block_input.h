// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "core/input_file.h"

namespace hexconv {

/// How the reading of a tool's file ended: to its end, or at a read that failed.
struct FileRead {
  bool read = true;  ///< False when a read of the file failed; `code` is the system's.
  int code = 0;
};

/// A tool's file as the listing reader reads it: in large blocks from the file, which the
/// reader takes in its own small ones. A failed read, the end of the input to the reader, is
/// kept here for the tool to report. A tool that looks at every byte of the file on the way
/// derives from it and is shown each block as it comes (Observe).
class BlockInput : public InputFile {
 public:
  /// The most bytes read from the file at once.
  static constexpr std::size_t BlockSize = std::size_t{1} << 16;

  explicit BlockInput(InputFile& file) : file_(file) {}

  IoResult Read(std::span<std::uint8_t> buffer) final {
    if (next_ == size_ && !Refill(0)) return {Failed() ? IoStatus::Failed : IoStatus::Done, 0, 0};
    const std::size_t count = std::min(buffer.size(), size_ - next_);
    std::memcpy(buffer.data(), block_.data() + next_, count);
    next_ += count;
    return {IoStatus::Done, count, 0};
  }

  /// Reads the start of the file before the reader's first read, however the file gives it:
  /// up to `size` bytes (at most BlockSize), fewer only at the end of the file.
  std::span<const std::uint8_t> Start(std::size_t size) {
    while (size_ < std::min(size, BlockSize) && Refill(size_)) {
    }
    return std::span(block_.data(), size_);
  }

  /// Whether the file has ended (or a read failed).
  bool Ended() const { return ended_; }

  /// Reads the rest of the file, which the reader has left behind (after a SUB); Observe is
  /// shown all of it.
  void Drain() {
    next_ = size_;
    while (Refill(0)) next_ = size_;
  }

  /// Whether a read of the file failed, which ended it.
  bool Failed() const { return failureCode_.has_value(); }
  /// How the reading has ended so far.
  FileRead Read() const { return failureCode_ ? FileRead{false, *failureCode_} : FileRead{}; }
  /// The system's error code of the failed read; only once Failed().
  int FailureCode() const { return *failureCode_; }

 protected:
  /// Each piece of the file as it is read, in order.
  virtual void Observe(std::span<const std::uint8_t> /*bytes*/) {}

 private:
  /// Reads into the block from `from` on; false once the file has ended or failed.
  bool Refill(std::size_t from) {
    if (ended_) return false;
    const IoResult result = file_.Read(std::span(block_).subspan(from));
    if (result.status != IoStatus::Done || result.count == 0) {
      if (result.status != IoStatus::Done) failureCode_ = result.code;
      ended_ = true;
      return false;
    }
    next_ = from == 0 ? 0 : next_;
    size_ = from + std::min(result.count, block_.size() - from);
    Observe(std::span(block_.data() + from, size_ - from));
    return true;
  }

  InputFile& file_;
  std::array<std::uint8_t, BlockSize> block_{};
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  std::optional<int> failureCode_;
};

}  // namespace hexconv
