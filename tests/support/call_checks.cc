// SPDX-License-Identifier: MIT
#include "tests/support/call_checks.h"

#include <gtest/gtest.h>

namespace hexconv {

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
  EXPECT_EQ(clean.log.size(), calls.size());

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
    device.answers = {{k, {IoStatus::Failed, 0, ErrorNumber}}};
    EXPECT_EQ(program(device), ErrorNumber) << "call " << k;
    EXPECT_EQ(device.output, before + report(calls[k].where)) << "call " << k;

    // To a file the same run makes only its reads until the end, and what it had buffered
    // when a read fails is written out before the report.
    if (calls[k].written == nullptr) {
      FakeSystem file(listing);
      file.cuts = cuts;
      file.answers = {{reads++, {IoStatus::Failed, 0, ErrorNumber}}};
      EXPECT_EQ(program(file), ErrorNumber) << "read " << k;
      EXPECT_EQ(file.output, before + report(calls[k].where)) << "read " << k;
    }
    if (calls[k].written != nullptr) before += calls[k].written;
  }

  // Its only write is the last writing-out, and a failure there is no success either.
  FakeSystem file(listing);
  file.cuts = cuts;
  file.answers = {{reads, {IoStatus::NoSpace, 0, 28}}};
  EXPECT_EQ(program(file), 101);
  EXPECT_EQ(file.output, "Runtime error 101 at 0001:0003.\r\n");
}

}  // namespace hexconv
