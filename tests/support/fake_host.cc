// SPDX-License-Identifier: MIT
#include "tests/support/fake_host.h"

#include <algorithm>

namespace hexconv {

IoResult FakeFile::Read(std::span<std::uint8_t> buffer) {
  const std::size_t end = failAt_ ? std::min(*failAt_, content_.size()) : content_.size();
  if (failAt_ && position_ >= end) return {IoStatus::Failed, 0, FailureCode};
  const std::size_t count = std::min({buffer.size(), piece_, end - position_});
  std::copy_n(content_.data() + position_, count, buffer.data());
  position_ += count;
  return {IoStatus::Done, count, 0};
}

std::unique_ptr<InputFile> FakeHost::Open(const std::string& name, std::string& reason) {
  opened.push_back(name);
  const auto found = files.find(name);
  if (found == files.end()) {
    reason = Describe(2);
    return nullptr;
  }
  const File& file = found->second;
  return std::make_unique<FakeFile>(file.content, file.piece, file.failAt);
}

int FakeHost::WriteOutput(std::string_view text) {
  if (outputFailure == 0) output += text;
  return outputFailure;
}

int FakeHost::WriteError(std::string_view text) {
  if (errorFailure == 0) error += text;
  return errorFailure;
}

}  // namespace hexconv
