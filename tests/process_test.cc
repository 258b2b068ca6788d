// SPDX-License-Identifier: MIT
// The real converters, with real descriptors and signals. Every test runs for each.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/formats.h"
#include "tests/support/listings.h"
#include "tests/support/record_check.h"

namespace hexconv {

/// Names a test's format by its converter.
void PrintTo(const Format& format, std::ostream* out) { *out << format.program; }

namespace testing {
namespace {

const std::string Examples = EXAMPLES_DIR;

/// The converter of `format`, as built.
std::string PathOf(const Format& format) {
  return std::string(PROGRAMS_DIR) + "/" + format.program;
}

/// `count` data lines, 00 to FF over and over, ended by CR LF.
std::string DataLines(int count) { return CrLfLines(hexconv::DataLines(0, count)); }

class ProcessTest : public ::testing::TestWithParam<Format> {
 protected:
  std::string Path() const { return PathOf(GetParam()); }
};

TEST_P(ProcessTest, ConvertsTheExampleExactly) {
  const ChildResult result = RunChild(Path(), {.input = ReadFile(Examples + "/monitor.lst")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ReadFile(Examples + "/" + GetParam().example));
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
        RunChild(Path(), {.input = ":0100\r\n3E\r\n$0100\r\n", .in = c.in, .out = c.out});
    EXPECT_EQ(result.status, c.status) << c.name;
    if (c.out == Stream::File) {
      EXPECT_EQ(result.output, c.output) << c.name;
    }
  }
}

TEST_P(ProcessTest, AFileSizeLimitKeepsEveryByteBeforeIt) {
  const std::string input = DataLines(1000);
  const ChildResult whole = RunChild(Path(), {.input = input});
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.output.size(), 2000U);
  for (const long limit : {1000L, 1024L}) {  // inside a block, and at the end of one
    const ChildResult cut = RunChild(Path(), {.input = input, .fileSizeLimit = limit});
    EXPECT_EQ(cut.status, 101) << limit;
    EXPECT_EQ(cut.output, whole.output.substr(0, static_cast<std::size_t>(limit))) << limit;
  }
}

// As under nohup, or for a program started in the background by a shell without job control.
TEST_P(ProcessTest, ABreakOrAHangupThatWasIgnoredAtStartStaysIgnored) {
  for (const int signal : {SIGINT, SIGHUP}) {
    const ChildResult result = RunChildInteractive(Path(), Input::Pipe,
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

// A keyboard break ends with 255; a hangup or a termination by its signal, as the shell
// expects of a filter. Each writes out what is buffered first.
TEST_P(ProcessTest, ABreakWritesOutWhatIsBufferedAndEndsAsItsSignalAsks) {
  struct Case {
    int signal;
    int status;
  };
  const Case cases[] = {{SIGINT, 255}, {SIGHUP, 1000 + SIGHUP}, {SIGTERM, 1000 + SIGTERM}};
  for (const Case& c : cases) {
    const ChildResult result =
        RunChildInteractive(Path(), Input::Pipe, [&c](const Send& send, int pid) {
          send(":0100\r\n" + DataLines(33));  // closes one full record, which stays buffered
          kill(pid, c.signal);
          return false;
        });
    EXPECT_EQ(result.status, c.status) << "signal " << c.signal;
    EXPECT_EQ(result.output, GetParam().fullFirstRecord) << "signal " << c.signal;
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
        RunChildInteractive(Path(), Input::Pipe, [&c](const Send& send, int pid) {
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
  const ChildResult result = RunChildInteractive(Path(), Input::Pipe, [](const Send& send, int) {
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
      RunChildInteractive(Path(), Input::Terminal, [](const Send& type, int) {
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
      RunChildInteractive(Path(), Input::Terminal, [](const Send& type, int) {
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

/// The records of `text` by `format`'s rules, which it must keep to.
DecodedRecords Decode(const std::string& text, const Format& format) {
  DecodedRecords decoded;
  EXPECT_EQ(DecodeRecords(text, format.reader, decoded), "");
  return decoded;
}

TEST_P(ProcessTest, ATypedCtrlJEndsALineOnlyWhereTheTerminalTurnsEnterIntoLf) {
  struct Case {
    Input terminal;
    DecodedRecords records;
  };
  const Case cases[] = {
      // Enter and Ctrl-J both arrive as LF: 3E and 7F are two lines.
      {Input::Terminal, {{{0x0100, "3E7F"}}, 0x0100}},
      // The bytes arrive as typed, and an LF is part of its line, as in a file: 3E LF 7F is
      // one data line whose byte is 7F.
      {Input::TerminalWithoutCrToLf, {{{0x0100, "7F"}}, 0x0100}},
  };
  for (const Case& c : cases) {
    const ChildResult result = RunChildInteractive(Path(), c.terminal, [](const Send& type, int) {
      // Without the translation Enter does not pass a line on: the last Ctrl-J does.
      type(":0100\r3E\n7F\r$0100\r\n");
      return true;
    });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(Decode(result.output, GetParam()), c.records);
  }
}

TEST(EveryConverterTest, ReadsAListingAsTheOthersDo) {
  const std::string listing = "; a bit of everything\r\n:0100\r\n" + DataLines(70) +
                              "$beef\r\n:FFF8\r\n" + DataLines(20) + "ab\rcd\r:0x200\r\n" +
                              std::string(300, '1') + "2\r\n  12\r\n\n34\r\n$1234\r\n" +
                              ":0100\r\n5\r\n7F\x1A"
                              "00\r\n";
  std::vector<DecodedRecords> decoded;
  for (const Format& format : Formats) {
    const ChildResult result = RunChild(PathOf(format), {.input = listing});
    ASSERT_EQ(result.status, 0) << format.program;
    decoded.push_back(Decode(result.output, format));
  }
  EXPECT_EQ(decoded.front().records.size(), 6U);
  EXPECT_EQ(decoded.front().start, 0x1234U);
  for (const DecodedRecords& records : decoded) EXPECT_EQ(records, decoded.front());
}

INSTANTIATE_TEST_SUITE_P(Converters, ProcessTest, ::testing::ValuesIn(Formats),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
}  // namespace testing
}  // namespace hexconv
