// SPDX-License-Identifier: MIT
#include "core/output_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "tests/support/fake_system.h"
#include "tests/support/listings.h"

namespace hexconv {
namespace {

constexpr Location Here{0x0009, 0x0001};
constexpr Location AtEnd{0x0009, 0x0002};

/// A line of one piece of four characters, named Here.
constexpr std::array<Piece, 1> FourCharacters = {{{4, Here, Piece::Once}}};

/// Writes `piece`, of four characters, as a line of its own.
void WriteLine(OutputStream& output, const std::string& piece) {
  ASSERT_EQ(piece.size(), 4U);
  std::memcpy(output.LineSpace(), piece.data(), piece.size());
  output.TakeLine<FourCharacters>(piece.size());
}

/// Writes `pieces` and flushes, as a run would; returns the exit status, or 0 for none.
int WriteAll(FakeSystem& system, const std::vector<std::string>& pieces) {
  OutputStream output(system);
  try {
    for (const std::string& piece : pieces) WriteLine(output, piece);
    output.Flush(AtEnd);
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
  return 0;
}

/// 200 bytes in pieces of four: "0000", "0001", ...
std::vector<std::string> Pieces() {
  std::vector<std::string> pieces;
  char text[8];
  for (int i = 0; i < 50; ++i) {
    std::snprintf(text, sizeof text, "%04d", i);
    pieces.emplace_back(text);
  }
  return pieces;
}

/// The failure report for `errorNumber` at `where`, as the programs write it.
std::string ReportText(int errorNumber, Location where) {
  const auto report = OutputStream::FormatReport(errorNumber, where);
  return {report.begin(), report.end()};
}

TEST(OutputStreamTest, AFileGetsFullBuffersAndTheRestAtTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::size_t> writeSizes;
  };
  const Case cases[] = {
      {"pieces of four", Pieces(), {128, 72}},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    ASSERT_EQ(WriteAll(system, c.pieces), 0) << c.name;
    EXPECT_EQ(system.output, Concatenated(c.pieces)) << c.name;
    std::vector<std::size_t> sizes;
    for (const std::string& write : system.writes) sizes.push_back(write.size());
    EXPECT_EQ(sizes, c.writeSizes) << c.name;
  }
}

TEST(OutputStreamTest, ACharacterDeviceGetsEachWriteAtOnce) {
  FakeSystem system;
  system.charDevice = true;
  ASSERT_EQ(WriteAll(system, Pieces()), 0);
  EXPECT_EQ(system.writes, Pieces());
}

TEST(OutputStreamTest, ACharacterDeviceThatTakesLessGetsTheRest) {
  FakeSystem system;
  system.charDevice = true;
  system.writeLimit = 3;
  ASSERT_EQ(WriteAll(system, Pieces()), 0);
  EXPECT_EQ(system.output, Concatenated(Pieces()));
}

TEST(OutputStreamTest, ACharacterDeviceThatTakesNothingIsNoFailure) {
  FakeSystem system;
  system.charDevice = true;
  system.writeLimit = 0;
  EXPECT_EQ(WriteAll(system, Pieces()), 0);
  EXPECT_EQ(system.log.size(), Pieces().size()) << "one attempt per write, no endless retry";
}

TEST(OutputStreamTest, FailuresGiveTheirErrorNumberAndReport) {
  const std::string all = Concatenated(Pieces());
  struct Case {
    const char* name;
    bool charDevice;
    std::size_t failAt;
    IoResult failure;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"a file takes less than given",
       false,
       0,
       {IoStatus::Done, 100, 0},
       101,
       all.substr(0, 100) + ReportText(101, Here)},
      {"a file takes nothing", false, 0, {IoStatus::Done, 0, 0}, 101, ReportText(101, Here)},
      {"a full disk", false, 0, {IoStatus::NoSpace, 0, 28}, 101, ReportText(101, Here)},
      {"a file size limit", false, 0, {IoStatus::NoSpace, 0, 27}, 101, ReportText(101, Here)},
      {"a full character device",
       true,
       1,
       {IoStatus::NoSpace, 0, 28},
       28,
       "0000" + ReportText(28, Here)},
      {"the system's error number", false, 0, {IoStatus::Failed, 0, 32}, 32, ReportText(32, Here)},
      {"a device error code counts its low five bits",
       true,
       1,
       {IoStatus::DeviceFault, 0, 0x25},
       155,
       "0000" + ReportText(155, Here)},
      {"device error code 0", false, 0, {IoStatus::DeviceFault, 0, 0}, 150, ReportText(150, Here)},
      {"device error code 31 is the highest",
       false,
       0,
       {IoStatus::DeviceFault, 0, 0x1F},
       181,
       ReportText(181, Here)},
      {"a character device may take less", true, 0, {IoStatus::Done, 2, 0}, 0, all},
      // Windows has error numbers of four digits, such as 1117, ERROR_IO_DEVICE: the status
      // is the whole number, and the report keeps its three digits, the low ones.
      {"an error number over 999",
       false,
       0,
       {IoStatus::Failed, 0, 1117},
       1117,
       "Runtime error 117 at 0009:0001.\r\n"},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    system.charDevice = c.charDevice;
    system.answers = {{c.failAt, c.failure}};
    EXPECT_EQ(WriteAll(system, Pieces()), c.status) << c.name;
    EXPECT_EQ(system.output, c.output) << c.name;
  }
}

TEST(OutputStreamTest, TheLastWritingOutIsCheckedToo) {
  FakeSystem system;
  system.answers = {{1, {IoStatus::NoSpace, 0, 27}}};  // the write of the last 72 bytes
  EXPECT_EQ(WriteAll(system, Pieces()), 101);
  EXPECT_EQ(system.output, Concatenated(Pieces()).substr(0, 128) + ReportText(101, AtEnd));
}

TEST(OutputStreamTest, AnInterruptedWriteIsMadeAgain) {
  FakeSystem system;
  system.answers = {{0, {IoStatus::Interrupted, 0, 4}}};
  EXPECT_EQ(WriteAll(system, Pieces()), 0);
  EXPECT_EQ(system.output, Concatenated(Pieces()));
}

TEST(OutputStreamTest, ABreakWritesOutTheBufferWithoutReport) {
  const std::string all = Concatenated(Pieces());
  // To a file the first full buffer goes out in call 0; the rest waits for the last writing-out.
  struct Case {
    const char* name;
    std::size_t breakAt;
    std::optional<std::size_t> interruptedAt;
    bool charDevice;
    std::string output;
  };
  const Case cases[] = {
      {"seen before the write", 1, std::nullopt, false, all},
      {"seen when the write comes back interrupted", 2, 1, false, all},
      {"the writing-out itself interrupted", 1, 1, false, all},
      {"a device that took part of a piece", 1, std::nullopt, true, "0000"},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    system.breakAt = c.breakAt;
    if (c.interruptedAt) system.answers = {{*c.interruptedAt, {IoStatus::Interrupted, 0, 4}}};
    system.charDevice = c.charDevice;
    system.writeLimit = c.charDevice ? 3 : SIZE_MAX;
    EXPECT_EQ(WriteAll(system, Pieces()), 255) << c.name;
    EXPECT_EQ(system.output, c.output) << c.name << ": nothing lost, nothing twice";
  }
}

// To a file a break is looked for before each full buffer goes out, and ends the run there:
// what the line that filled it put past its end is not written.
TEST(OutputStreamTest, ABreakBeforeAFullBufferEndsTheRunAtItsEnd) {
  static constexpr std::array<Piece, 1> SevenCharacters = {{{7, Here, Piece::Once}}};
  FakeSystem system;
  system.breakAt = 0;
  OutputStream output(system);
  std::string all;
  int status = -1;
  try {
    for (int line = 0; line < 40; ++line) {
      char text[8];
      std::snprintf(text, sizeof text, "%07d", line);
      std::memcpy(output.LineSpace(), text, 7);
      all += text;
      output.TakeLine<SevenCharacters>(7);
    }
  } catch (const ExitCalled& exit) {
    status = exit.status;
  }
  EXPECT_EQ(status, 255);
  EXPECT_EQ(system.output, all.substr(0, 128));
}

/// Writes `pieces` (the first 128 bytes go out in call 0), then ends the run as the reader
/// does with bytes still buffered: Fail with error 5 for a failed read, or Interrupt for a
/// break. Returns the exit status.
int WriteThenEnd(FakeSystem& system, const std::vector<std::string>& pieces, bool failure) {
  OutputStream output(system);
  try {
    for (const std::string& piece : pieces) WriteLine(output, piece);
    if (failure) output.Fail(5, Here);
    output.Interrupt();
  } catch (const ExitCalled& exit) {
    return exit.status;
  }
}

// The last writing-out before an exit, and the report after it, are made once: nothing in them
// is reported, since the run already ends with a status of its own, and no byte goes twice.
TEST(OutputStreamTest, TheWritingOutOnTheWayToAnExit) {
  const std::string all = Concatenated(Pieces());
  const std::string first = all.substr(0, 128);  // passed on before the end; 72 bytes wait
  const std::string report = ReportText(5, Here);
  constexpr IoResult Interrupted{IoStatus::Interrupted, 0, 4};
  constexpr IoResult Takes30{IoStatus::Done, 30, 0};
  struct Case {
    const char* name = "";
    std::map<std::size_t, IoResult> answers{};  // call 1 on is the writing-out
    bool failure = true;                        // false: the run ends at a break
    std::optional<std::size_t> breakAt{};
    bool charDevice = false;
    std::size_t writeLimit = SIZE_MAX;
    int status = 5;
    std::string output{};
  };
  const Case cases[] = {
      {.name = "taken whole", .output = all + report},
      {.name = "taken in parts", .answers = {{1, Takes30}}, .output = all + report},
      {.name = "it fails", .answers = {{1, {IoStatus::Failed, 0, 9}}}, .output = first + report},
      {.name = "a full disk",
       .answers = {{1, {IoStatus::NoSpace, 0, 28}}},
       .output = first + report},
      {.name = "a file that takes nothing",
       .answers = {{1, {IoStatus::Done, 0, 0}}},
       .output = first + report},
      {.name = "interrupted once, made again",
       .answers = {{1, Interrupted}},
       .output = all + report},
      {.name = "interrupted twice: a second break",
       .answers = {{1, Interrupted}, {2, Interrupted}},
       .output = first + report},
      {.name = "the interruptions count over the whole writing-out",
       .answers = {{1, Interrupted}, {2, Takes30}, {3, Interrupted}},
       .output = all.substr(0, 158) + report},
      {.name = "the report interrupted once, made again",
       .answers = {{2, Interrupted}},
       .output = all + report},
      {.name = "the report taken in parts",
       .answers = {{2, {IoStatus::Done, 10, 0}}},
       .output = all + report},
      {.name = "at a break, taken whole", .failure = false, .status = 255, .output = all},
      {.name = "at a break, it fails",
       .answers = {{1, {IoStatus::Failed, 0, 9}}},
       .failure = false,
       .status = 255,
       .output = first},
      {.name = "at a break, interrupted once",
       .answers = {{1, Interrupted}},
       .failure = false,
       .status = 255,
       .output = all},
      {.name = "at a break, interrupted twice",
       .answers = {{1, Interrupted}, {2, Interrupted}},
       .failure = false,
       .status = 255,
       .output = first},
      {.name = "a break while a file write comes back short: no report of a full disk",
       .answers = {{0, {IoStatus::Done, 100, 0}}},
       .breakAt = 1,
       .status = 255,
       .output = all.substr(0, 100)},
      {.name = "a break and a device that takes nothing: one attempt",
       .breakAt = 1,
       .charDevice = true,
       .writeLimit = 0,
       .status = 255,
       .output = ""},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    system.answers = c.answers;
    system.breakAt = c.breakAt;
    system.charDevice = c.charDevice;
    system.writeLimit = c.writeLimit;
    EXPECT_EQ(WriteThenEnd(system, Pieces(), c.failure), c.status) << c.name;
    EXPECT_EQ(system.output, c.output) << c.name;
  }
}

TEST(OutputStreamTest, ReportHasItsFixedForm) {
  EXPECT_EQ(ReportText(5, Location{0x0002, 0x0014}), "Runtime error 005 at 0002:0014.\r\n");
  EXPECT_EQ(ReportText(101, Location{0xABCD, 0x00EF}), "Runtime error 101 at ABCD:00EF.\r\n");
  EXPECT_EQ(ReportText(1000, Location{0x0001, 0x0003}), "Runtime error 000 at 0001:0003.\r\n");
}

}  // namespace
}  // namespace hexconv
