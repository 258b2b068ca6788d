// SPDX-License-Identifier: MIT
#include "tests/support/fake_host.h"

#include <algorithm>

namespace hexconv {

namespace {

/// An output file whose content goes into the host's files at Commit.
class FakeOutputFile final : public OutputFile {
 public:
  FakeOutputFile(FakeHost& host, std::string name) : host_(host), name_(std::move(name)) {}
  FakeOutputFile(const FakeOutputFile&) = delete;
  FakeOutputFile& operator=(const FakeOutputFile&) = delete;
  ~FakeOutputFile() override {
    // Logged after a failed Commit as well as when none was made, since only a successful one sets
    // the flag.
    if (!committed_) host_.calls.push_back("drop " + name_);
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    host_.calls.push_back("write " + name_);
    content_.append(bytes.begin(), bytes.end());
    // The bytes are kept even when a failure is planted, and each later Write to this name fails
    // too.
    return Failure(host_.writeFailures);
  }

  int Prepare() override {
    host_.calls.push_back("prepare " + name_);
    return Failure(host_.prepareFailures);
  }

  int Commit() override {
    host_.calls.push_back("commit " + name_);
    if (const int code = Failure(host_.commitFailures); code != 0) return code;
    // Replaces only the content: an existing entry keeps its piece size, planted failure and
    // rewinding.
    host_.files[name_].content = content_;
    committed_ = true;
    return 0;
  }

 private:
  int Failure(const std::map<std::string, int>& failures) const {
    const auto found = failures.find(name_);
    return found == failures.end() ? 0 : found->second;
  }

  FakeHost& host_;
  std::string name_;
  std::string content_;
  bool committed_ = false;
};

}  // namespace

IoResult FakeFile::Read(std::span<std::uint8_t> buffer) {
  // With 10 bytes, a piece of 3 and failAt 4, reads give 3 bytes, then 1, then fail. Without
  // failAt, a read at the end is Done with count 0.
  const std::size_t end = failAt_ ? std::min(*failAt_, content_.size()) : content_.size();
  if (failAt_ && position_ >= end) return {IoStatus::Failed, 0, code_};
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
  // The FakeFile views the stored content without copying it, so the entry must stay in place and
  // unchanged while the file is open.
  return std::make_unique<FakeFile>(file.content, file.piece, file.failAt, file.failureCode,
                                    file.rewinds);
}

int FakeHost::WriteOutput(std::string_view text) {
  if (outputFailure == 0) output += text;
  return outputFailure;
}

int FakeHost::WriteError(std::string_view text) {
  if (errorFailure == 0) error += text;
  return errorFailure;
}

std::unique_ptr<OutputFile> FakeHost::Create(const std::string& name, std::string& reason) {
  calls.push_back("create " + name);
  // An entry's presence is what fails here, even with code 0, which the other failure maps take as
  // success.
  if (const auto found = createFailures.find(name); found != createFailures.end()) {
    reason = Describe(found->second);
    return nullptr;
  }
  // The file logs to this host even from its destructor, so the host must outlive it.
  return std::make_unique<FakeOutputFile>(*this, name);
}

}  // namespace hexconv
