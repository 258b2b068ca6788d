// SPDX-License-Identifier: MIT
// The real programs, with real descriptors and signals. Every test runs for both.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/record_check.h"

namespace hexconv::testing {
namespace {

const std::string Examples = EXAMPLES_DIR;

struct Program {
  const char* name;
  std::string path;
  const char* exampleOutput;    // the file in examples/ that it gives for monitor.lst
  std::string fullFirstRecord;  // the first line for ":0100" and 33 data lines 00 to 20
  std::string smallRun;         // the output for ":0100", "3E", "$0100"
};

const Program Programs[] = {
    {"ihexconv", IHEXCONV_PATH, "monitor.hex",
     ":20010000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEF\r\n",
     ":010100003EC0\r\n:00010001FE\r\n"},
    {"srecconv", SRECCONV_PATH, "monitor.s19",
     "S1230100000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEB\r\n",
     "S10401003EBC\r\nS9030100FB\r\n"},
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

/// `count` data lines, 00 to FF over and over, ended by CR LF.
std::string DataLines(int count) {
  std::string text;
  char line[8];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%02X\r\n", i % 256);
    text += line;
  }
  return text;
}

class ProcessTest : public ::testing::TestWithParam<Program> {};

TEST_P(ProcessTest, ConvertsTheExampleExactly) {
  const ChildResult result =
      RunChild(GetParam().path, {.input = ReadFile(Examples + "/monitor.lst")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ReadFile(Examples + "/" + GetParam().exampleOutput));
}

TEST_P(ProcessTest, ReportsEachKindOfBrokenStream) {
  struct Case {
    const char* name;
    Stream in;
    Stream out;
    int status;
    std::string output;  // checked only when standard output is a file
  };
  const Case cases[] = {
      {"standard input closed", Stream::Closed, Stream::File, 9,
       "Runtime error 009 at 0001:0001.\r\n"},
      {"standard input a directory", Stream::Directory, Stream::File, 21,
       "Runtime error 021 at 0001:0001.\r\n"},
      {"standard output closed", Stream::File, Stream::Closed, 9, ""},
      {"standard output full", Stream::File, Stream::DevFull, 28, ""},
      {"standard output a closed pipe", Stream::File, Stream::BrokenPipe, 32, ""},
  };
  for (const Case& c : cases) {
    const ChildResult result =
        RunChild(GetParam().path, {.input = ":0100\r\n3E\r\n$0100\r\n", .in = c.in, .out = c.out});
    EXPECT_EQ(result.status, c.status) << c.name;
    if (c.out == Stream::File) {
      EXPECT_EQ(result.output, c.output) << c.name;
    }
  }
}

TEST_P(ProcessTest, AFileSizeLimitKeepsEveryByteBeforeIt) {
  const std::string input = DataLines(1000);
  const ChildResult whole = RunChild(GetParam().path, {.input = input});
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.output.size(), 2000U);
  for (const long limit : {1000L, 1024L}) {  // inside a block, and at the end of one
    const ChildResult cut = RunChild(GetParam().path, {.input = input, .fileSizeLimit = limit});
    EXPECT_EQ(cut.status, 101) << limit;
    EXPECT_EQ(cut.output, whole.output.substr(0, static_cast<std::size_t>(limit))) << limit;
  }
}

TEST_P(ProcessTest, ABreakWritesOutWhatIsBufferedAndEndsWith255) {
  const ChildResult result =
      RunChildInteractive(GetParam().path, Input::Pipe, [](const Send& send, int pid) {
        send(":0100\r\n" + DataLines(33));  // closes one full record, which stays buffered
        kill(pid, SIGINT);
        return false;
      });
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, GetParam().fullFirstRecord);
}

// As under nohup, or for a program started in the background by a shell without job control.
TEST_P(ProcessTest, ABreakOrAHangupThatWasIgnoredAtStartStaysIgnored) {
  for (const int signal : {SIGINT, SIGHUP}) {
    const ChildResult result = RunChildInteractive(GetParam().path, Input::Pipe,
                                                   [signal](const Send& send, int pid) {
                                                     send(":0100\r\n" + DataLines(33));
                                                     kill(pid, signal);
                                                     send("$0100\r\n");  // still reading
                                                     return true;
                                                   },
                                                   {signal});
    EXPECT_EQ(result.status, 0) << "signal " << signal;
    EXPECT_EQ(result.output.substr(0, GetParam().fullFirstRecord.size()),
              GetParam().fullFirstRecord)
        << "signal " << signal;
  }
}

TEST_P(ProcessTest, AHangupOrATerminationWritesOutWhatIsBufferedAndEndsByItsSignal) {
  for (const int signal : {SIGHUP, SIGTERM}) {
    const ChildResult result =
        RunChildInteractive(GetParam().path, Input::Pipe, [signal](const Send& send, int pid) {
          send(":0100\r\n" + DataLines(33));  // closes one full record, which stays buffered
          kill(pid, signal);
          return false;
        });
    EXPECT_EQ(result.status, 1000 + signal) << "killed by signal " << signal;
    EXPECT_EQ(result.output, GetParam().fullFirstRecord) << signal;
  }
}

// The signals come while the program is stopped, so both are pending when it goes on; the
// system hands them over lowest number first, and the second one changes nothing.
TEST_P(ProcessTest, OfTwoBreaksAtOnceTheFirstDecidesHowTheRunEnds) {
  struct Case {
    int first;
    int second;
    int status;
  };
  const Case cases[] = {
      {SIGINT, SIGTERM, 255},           // a keyboard break, then a kill: 255 as for the break
      {SIGHUP, SIGINT, 1000 + SIGHUP},  // a hangup, then a keyboard break: death by SIGHUP
  };
  for (const Case& c : cases) {
    const ChildResult result =
        RunChildInteractive(GetParam().path, Input::Pipe, [&c](const Send& send, int pid) {
          send(":0100\r\n" + DataLines(33));  // closes one full record, which stays buffered
          kill(pid, SIGSTOP);
          int stopped = 0;
          waitpid(pid, &stopped, WUNTRACED);
          kill(pid, c.second);
          kill(pid, c.first);
          kill(pid, SIGCONT);
          return false;
        });
    EXPECT_EQ(result.status, c.status) << "signals " << c.first << " and " << c.second;
    EXPECT_EQ(result.output, GetParam().fullFirstRecord) << c.first;
  }
}

TEST_P(ProcessTest, InputThatArrivesInPiecesIsReadAsItComes) {
  const ChildResult result =
      RunChildInteractive(GetParam().path, Input::Pipe, [](const Send& send, int) {
        send(":01");
        send("00\r");  // the LF of this line end comes with the next piece
        send("\n3E\r\n");
        send("$0100\r\n");
        return true;
      });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, GetParam().smallRun);
}

TEST_P(ProcessTest, ATerminalUserTypesLinesAndEndsWithCtrlD) {
  const ChildResult result =
      RunChildInteractive(GetParam().path, Input::Terminal, [](const Send& type, int) {
        type(":0100\r");  // each line ended by Enter
        type("3E\r");
        type("$0100\r");
        return true;
      });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, GetParam().smallRun);
}

TEST_P(ProcessTest, ATerminalUserStopsWithCtrlC) {
  const ChildResult result =
      RunChildInteractive(GetParam().path, Input::Terminal, [](const Send& type, int) {
        // 33 data lines close a full record; a line is taken once the next one is typed,
        // since the reader looks for an LF after each CR.
        std::string lines = ":0100\r" + DataLines(34);
        for (char& c : lines) c = c == '\n' ? '\r' : c;  // CR CR: a line and an empty one
        type(lines);
        type("\x03");
        return false;
      });
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output, GetParam().fullFirstRecord);
}

TEST_P(ProcessTest, ATypedCtrlJEndsALineOnlyWhereTheTerminalTurnsEnterIntoLf) {
  const bool ihex = std::string_view(GetParam().name) == "ihexconv";
  struct Case {
    Input terminal;
    std::string output;
  };
  const Case cases[] = {
      // Enter and Ctrl-J both arrive as LF: 3E and 7F are two lines.
      {Input::Terminal,
       ihex ? ":020100003E7F40\r\n:00010001FE\r\n" : "S10501003E7F3C\r\nS9030100FB\r\n"},
      // The bytes arrive as typed, and an LF is part of its line, as in a file: 3E LF 7F is
      // one data line whose byte is 7F.
      {Input::TerminalWithoutCrToLf,
       ihex ? ":010100007F7F\r\n:00010001FE\r\n" : "S10401007F7B\r\nS9030100FB\r\n"},
  };
  for (const Case& c : cases) {
    const ChildResult result =
        RunChildInteractive(GetParam().path, c.terminal, [](const Send& type, int) {
          // Without the translation Enter does not pass a line on: the last Ctrl-J does.
          type(":0100\r3E\n7F\r$0100\r\n");
          return true;
        });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, c.output);
  }
}

/// The records of `text`, which must be well formed.
DecodedRecords Decode(const std::string& text, bool srec) {
  DecodedRecords decoded;
  EXPECT_EQ(DecodeRecords(text, srec, decoded), "");
  return decoded;
}

TEST(BothProgramsTest, ReadAListingIdentically) {
  const std::string listing = "; a bit of everything\r\n:0100\r\n" + DataLines(70) +
                              "$beef\r\n:FFF8\r\n" + DataLines(20) + "ab\rcd\r:0x200\r\n" +
                              std::string(300, '1') + "2\r\n  12\r\n\n34\r\n$1234\r\n" +
                              ":0100\r\n5\r\n7F\x1A"
                              "00\r\n";
  const ChildResult ihex = RunChild(Programs[0].path, {.input = listing});
  const ChildResult srec = RunChild(Programs[1].path, {.input = listing});
  ASSERT_EQ(ihex.status, 0);
  ASSERT_EQ(srec.status, 0);
  const DecodedRecords fromIhex = Decode(ihex.output, false);
  EXPECT_EQ(fromIhex.records.size(), 6U);
  EXPECT_EQ(fromIhex.start, 0x1234U);
  EXPECT_EQ(fromIhex, Decode(srec.output, true));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProcessTest, ::testing::ValuesIn(Programs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hexconv::testing
