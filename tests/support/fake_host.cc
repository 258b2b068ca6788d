// SPDX-License-Identifier: MIT
#include "tests/support/fake_host.h"

#include <algorithm>

namespace hexconv {

namespace {

class Reader final : public InputFile {
 public:
  explicit Reader(const FakeHost::File& file) : file_(file) {}
  IoResult Read(std::span<std::uint8_t> buffer) override {
    if (file_.failAt && position_ >= *file_.failAt) return {IoStatus::Failed, 0, 5};
    std::size_t count = std::min({buffer.size(), file_.piece, file_.content.size() - position_});
    if (file_.failAt) count = std::min(count, *file_.failAt - position_);
    std::copy_n(file_.content.data() + position_, count, buffer.data());
    position_ += count;
    return {IoStatus::Done, count, 0};
  }

 private:
  const FakeHost::File& file_;
  std::size_t position_ = 0;
};

class Writer final : public OutputFile {
 public:
  Writer(FakeHost& host, std::string name) : host_(host), name_(std::move(name)) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() override {
    if (!committed_) host_.calls.push_back("drop " + name_);
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    host_.calls.push_back("write " + name_);
    content_.append(bytes.begin(), bytes.end());
    return Failure(host_.writeFailures);
  }

  int Commit() override {
    host_.calls.push_back("commit " + name_);
    if (const int code = Failure(host_.commitFailures); code != 0) return code;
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

std::unique_ptr<InputFile> FakeHost::Open(const std::string& name, std::string& reason) {
  const auto found = files.find(name);
  if (found == files.end()) {
    reason = Describe(2);
    return nullptr;
  }
  return std::make_unique<Reader>(found->second);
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
  if (const auto found = createFailures.find(name); found != createFailures.end()) {
    reason = Describe(found->second);
    return nullptr;
  }
  return std::make_unique<Writer>(*this, name);
}

}  // namespace hexconv
