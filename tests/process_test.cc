// The real program, with real descriptors and signals.

#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/child_process.h"

namespace hexconv::testing {
namespace {

const std::string Program = IHEXCONV_PATH;
const std::string Examples = EXAMPLES_DIR;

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

TEST(ProcessTest, ConvertsTheExampleExactly) {
  const ChildResult result = RunChild(Program, {.input = ReadFile(Examples + "/monitor.lst")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ReadFile(Examples + "/monitor.hex"));
}

TEST(ProcessTest, ReportsEachKindOfBrokenStream) {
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
        RunChild(Program, {.input = ":0100\r\n3E\r\n$0100\r\n", .in = c.in, .out = c.out});
    EXPECT_EQ(result.status, c.status) << c.name;
    if (c.out == Stream::File) {
      EXPECT_EQ(result.output, c.output) << c.name;
    }
  }
}

TEST(ProcessTest, AFileSizeLimitKeepsEveryByteBeforeIt) {
  const std::string input = DataLines(1000);
  const ChildResult whole = RunChild(Program, {.input = input});
  ASSERT_EQ(whole.status, 0);
  ASSERT_GT(whole.output.size(), 2000U);
  for (const long limit : {1000L, 1024L}) {  // inside a block, and at the end of one
    const ChildResult cut = RunChild(Program, {.input = input, .fileSizeLimit = limit});
    EXPECT_EQ(cut.status, 101) << limit;
    EXPECT_EQ(cut.output, whole.output.substr(0, static_cast<std::size_t>(limit))) << limit;
  }
}

TEST(ProcessTest, ABreakWritesOutWhatIsBufferedAndEndsWith255) {
  const ChildResult result = RunChildOnPipe(Program, [](const auto& send, int pid) {
    send(":0100\r\n" + DataLines(33));  // closes one full record, which stays buffered
    kill(pid, SIGINT);
    return false;
  });
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.output,
            ":20010000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FEF\r\n");
}

TEST(ProcessTest, InputTypedInPiecesIsReadAsItComes) {
  const ChildResult result = RunChildOnPipe(Program, [](const auto& send, int) {
    send(":01");
    send("00\r");
    send("\n3E\r\n");
    send("$0100\r\n");
    return true;
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, ":010100003EC0\r\n:00010001FE\r\n");
}

}  // namespace
}  // namespace hexconv::testing
