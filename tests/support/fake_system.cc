// SPDX-License-Identifier: MIT
#include "tests/support/fake_system.h"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "core/listing_reader.h"

namespace hexconv {

std::optional<IoResult> FakeSystem::Scripted() {
  const std::size_t call = calls++;
  if (call == MaxCalls) throw RunawayRun{};
  if (failAt && call == *failAt) return failure;
  if (const auto answer = answers.find(call); answer != answers.end()) return answer->second;
  return std::nullopt;
}

IoResult FakeSystem::Read(std::span<std::uint8_t> buffer) {
  const IoResult result = Answer(buffer);
  log.push_back({true, buffer.size(), result});
  return result;
}

IoResult FakeSystem::Write(std::span<const std::uint8_t> bytes) {
  const IoResult result = Answer(bytes);
  log.push_back({false, bytes.size(), result});
  return result;
}

IoResult FakeSystem::Answer(std::span<std::uint8_t> buffer) {
  if (ended_) ++readsAfterEnd;
  // A scripted read that is done is a short one: it takes that many bytes of the input at most.
  std::size_t most = buffer.size();
  if (auto scripted = Scripted()) {
    if (scripted->status != IoStatus::Done) return *scripted;
    most = std::min(most, scripted->count);
  }
  std::size_t end = input_.size();
  for (const std::size_t cut : cuts) {
    if (cut > position_) end = std::min(end, cut);
  }
  const std::size_t count = std::min(end - position_, most);
  std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
  position_ += count;
  ended_ = count == 0;
  return {IoStatus::Done, count, 0};
}

IoResult FakeSystem::Answer(std::span<const std::uint8_t> bytes) {
  std::size_t count = std::min(bytes.size(), writeLimit);
  if (failWriteAt && writeCalls_++ == *failWriteAt) return failure;
  if (auto scripted = Scripted()) {
    if (scripted->status != IoStatus::Done) return *scripted;
    count = std::min(count, scripted->count);
  }
  if (count > 0) {
    writes.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
    output += writes.back();
  }
  return {IoStatus::Done, count, 0};
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> DataLines(int first, int count) {
  std::vector<std::string> lines;
  char text[4];
  for (int i = first; i < first + count; ++i) {
    std::snprintf(text, sizeof text, "%02X", i % 256);
    lines.emplace_back(text);
  }
  return lines;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string ReportText(int errorNumber, Location where) {
  const auto report = OutputStream::FormatReport(errorNumber, where);
  return {report.begin(), report.end()};
}

void CheckEachCallFailingInTurn(FakeProgram program, const std::vector<ExpectedCall>& calls) {
  const std::string& listing = CallListing;
  const std::vector<std::size_t>& cuts = CallListingCuts;
  FakeSystem clean(listing);
  clean.cuts = cuts;
  clean.charDevice = true;
  EXPECT_EQ(program(clean), 0);
  std::vector<std::string> pieces;
  for (const ExpectedCall& call : calls) {
    if (call.written != nullptr) pieces.emplace_back(call.written);
  }
  EXPECT_EQ(clean.writes, pieces);
  EXPECT_EQ(clean.calls, calls.size());

  constexpr int ErrorNumber = 5;
  const auto report = [](const char* where) {
    return "Runtime error 005 at " + std::string(where) + ".\r\n";
  };
  std::string before;
  std::size_t reads = 0;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    FakeSystem device(listing);
    device.cuts = cuts;
    device.charDevice = true;
    device.failAt = k;
    device.failure = {IoStatus::Failed, 0, ErrorNumber};
    EXPECT_EQ(program(device), ErrorNumber) << "call " << k;
    EXPECT_EQ(device.output, before + report(calls[k].where)) << "call " << k;

    // To a file the same run makes only its reads until the end, and what it had buffered
    // when a read fails is written out before the report.
    if (calls[k].written == nullptr) {
      FakeSystem file(listing);
      file.cuts = cuts;
      file.failAt = reads++;
      file.failure = {IoStatus::Failed, 0, ErrorNumber};
      EXPECT_EQ(program(file), ErrorNumber) << "read " << k;
      EXPECT_EQ(file.output, before + report(calls[k].where)) << "read " << k;
    }
    if (calls[k].written != nullptr) before += calls[k].written;
  }

  // Its only write is the last writing-out, and a failure there is no success either.
  FakeSystem file(listing);
  file.cuts = cuts;
  file.failAt = reads;
  file.failure = {IoStatus::NoSpace, 0, 28};
  EXPECT_EQ(program(file), 101);
  EXPECT_EQ(file.output, "Runtime error 101 at 0001:0003.\r\n");
}

}  // namespace hexconv
