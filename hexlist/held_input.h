// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/input_file.h"

namespace hexconv::hexlist {

/// A file that cannot be read twice (standard input from a pipe, a terminal, a device), kept in
/// memory as it is read, so that it can be read again once it has been checked. Past `bound`
/// bytes it keeps no more and gives the end of the file, and Overflowed says so.
class HeldInput final : public InputFile {
 public:
  HeldInput(InputFile& file, std::size_t bound) : file_(file), bound_(bound) {}

  IoResult Read(std::span<std::uint8_t> buffer) override {
    if (replaying_) {
      const std::size_t count = std::min(buffer.size(), held_.size() - next_);
      if (count == 0) return {};  // (an empty vector may hold no storage at all)
      std::memcpy(buffer.data(), held_.data() + next_, count);
      next_ += count;
      return {IoStatus::Done, count, 0};
    }
    if (overflowed_) return {};
    const IoResult result = file_.Read(buffer);
    if (result.status != IoStatus::Done) return result;
    const std::size_t count = std::min(result.count, buffer.size());
    if (held_.size() + count > bound_) {
      overflowed_ = true;
      return {};
    }
    held_.insert(held_.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    return result;
  }

  /// Reads what was held, from its start.
  bool Rewind() override {
    replaying_ = true;
    next_ = 0;
    return true;
  }

  /// Whether the file held more than the bound.
  bool Overflowed() const { return overflowed_; }

 private:
  InputFile& file_;
  std::size_t bound_;
  std::vector<std::uint8_t> held_;
  std::size_t next_ = 0;
  bool replaying_ = false;
  bool overflowed_ = false;
};

}  // namespace hexconv::hexlist
