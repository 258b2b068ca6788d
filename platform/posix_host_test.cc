// SPDX-License-Identifier: MIT
// The POSIX host on real descriptors: a terminal's Enter key, calls cut short by a signal, a
// file that cannot be opened, a stream that cannot take its text, and the names an output
// file may have.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "frame/host.h"

namespace hexconv {
namespace {

/// The alarms that the handler has taken: the thread that sends them waits for each.
std::atomic<int> alarmsTaken{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

extern "C" void OnAlarm(int /*signal*/) { alarmsTaken.fetch_add(1); }

/// The scheduler's state of this process's thread `thread`: 'S' while it sleeps in a call.
char StateOf(pid_t thread) {
  std::ifstream file("/proc/" + std::to_string(getpid()) + "/task/" + std::to_string(thread) +
                     "/stat");
  const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  return close != std::string::npos && stat.size() > close + 2 ? stat[close + 2] : '?';
}

/// Waits until `done` holds, and says whether it did; a test that never gets there fails
/// instead of hanging.
template <class Done>
bool WaitUntil(Done done, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the thread never " << what;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// SIGALRM with a handler that does not restart calls, so that one that it cuts short fails
/// with EINTR, as under a tool that has handlers of its own; the old action comes back after.
class Interrupting {
 public:
  Interrupting() {
    struct sigaction action {};
    action.sa_handler = OnAlarm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous_);
  }
  Interrupting(const Interrupting&) = delete;
  Interrupting& operator=(const Interrupting&) = delete;
  ~Interrupting() { sigaction(SIGALRM, &previous_, nullptr); }

  /// Cuts the calling thread's next blocking call short a few times, then does `then`, which
  /// lets the call finish. Each alarm is sent while the thread sleeps in the call, and the
  /// next once the handler has run and the thread sleeps in the call made again: so every
  /// one lands inside the call, however late the threads get the processor.
  template <class Then>
  static std::thread InterruptThen(Then then) {
    const pthread_t handle = pthread_self();
    const pid_t thread = gettid();
    return std::thread([handle, thread, then] {
      const auto asleep = [thread] { return StateOf(thread) == 'S'; };
      bool inside = WaitUntil(asleep, "slept in the call");
      for (int i = 0; i < 3 && inside; ++i) {
        const int taken = alarmsTaken.load();
        pthread_kill(handle, SIGALRM);
        inside = WaitUntil([taken] { return alarmsTaken.load() > taken; }, "took the alarm") &&
                 WaitUntil(asleep, "made the call again");
      }
      then();
    });
  }

 private:
  struct sigaction previous_ {};
};

Host& TheHost() {
  static char name[] = "lstcheck";
  static char argument[] = "a.lst";
  static std::array<char*, 3> argv = {name, argument, nullptr};
  return OpenStandardHost(2, argv.data());
}

std::string ReadAll(InputFile& file) {
  std::string text;
  std::array<std::uint8_t, 64> buffer{};
  for (;;) {
    const IoResult result = file.Read(buffer);
    if (result.status != IoStatus::Done || result.count == 0) return text;
    text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.count));
  }
}

TEST(PosixHostTest, TheArgumentsAfterTheProgramsNameOnEveryCall) {
  EXPECT_EQ(TheHost().Arguments(), std::vector<std::string>{"a.lst"});
  EXPECT_EQ(&TheHost(), &TheHost());
}

TEST(PosixHostTest, AFileThatCannotBeOpenedGivesItsReason) {
  std::string reason;
  EXPECT_EQ(TheHost().Open("/nonexistent/a.lst", reason), nullptr);
  EXPECT_EQ(reason, TheHost().Describe(ENOENT));
}

TEST(PosixHostTest, ATerminalGivesBackTheCrOfTheEnterKey) {
  const int controller = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(controller, 0);
  ASSERT_EQ(grantpt(controller), 0);
  ASSERT_EQ(unlockpt(controller), 0);
  std::string reason;
  const auto terminal = TheHost().Open(ptsname(controller), reason);
  ASSERT_NE(terminal, nullptr) << reason;
  // Typed: 3E, Enter; the terminal hands the line over with LF for the CR.
  ASSERT_EQ(write(controller, "3E\r", 3), 3);
  std::array<std::uint8_t, 16> buffer{};
  IoResult result = terminal->Read(buffer);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.count)),
            "3E\r");
  // A terminal in raw mode passes its bytes on as they come, an LF too.
  struct termios raw {};
  ASSERT_EQ(tcgetattr(controller, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(controller, TCSANOW, &raw), 0);
  const auto rawTerminal = TheHost().Open(ptsname(controller), reason);
  ASSERT_NE(rawTerminal, nullptr) << reason;
  ASSERT_EQ(write(controller, "3E\n", 3), 3);
  result = rawTerminal->Read(buffer);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.count)),
            "3E\n");
  close(controller);
}

TEST(PosixHostTest, AnOpenAndAReadCutShortBySignalsAreMadeAgain) {
  const Interrupting alarms;
  // In a folder of its own: another run of the suite at the same time must not open it.
  std::string folder = testing::TempDir() + "/posix_host_test.XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string fifo = folder + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO waits for its writer, and reading it for the writer's bytes. The writer
  // comes once the open was cut short, and writes once the read was.
  int descriptor = -1;
  std::thread writer = Interrupting::InterruptThen([&fifo, &descriptor] {
    // For reading too, so that this open never waits, even for an open that was not made
    // again: the test then fails instead of hanging.
    descriptor = open(fifo.c_str(), O_RDWR);
  });
  std::string reason;
  const auto file = TheHost().Open(fifo, reason);
  writer.join();
  ASSERT_NE(file, nullptr) << reason;
  std::thread bytes = Interrupting::InterruptThen([descriptor] {
    (void)!write(descriptor, "3E\r\n", 4);
    close(descriptor);
  });
  EXPECT_EQ(ReadAll(*file), "3E\r\n");
  bytes.join();
  unlink(fifo.c_str());
  rmdir(folder.c_str());
}

TEST(PosixHostTest, AWriteCutShortBySignalsIsMadeAgainAndAFullDiskIsAnError) {
  const Interrupting alarms;
  const int saved = dup(STDOUT_FILENO);
  std::array<int, 2> ends{};
  ASSERT_EQ(pipe(ends.data()), 0);
  // A full pipe makes the write wait, until the signals and then the reader come.
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  while (write(ends[1], "xxxxxxxxxxxxxxxx", 16) > 0) {
  }
  fcntl(ends[1], F_SETFL, 0);
  dup2(ends[1], STDOUT_FILENO);
  std::thread drain = Interrupting::InterruptThen([&ends] {
    std::array<char, 4096> buffer{};
    while (read(ends[0], buffer.data(), buffer.size()) > 0) {
    }
  });
  const int written = TheHost().WriteOutput(std::string(100000, 'y'));
  dup2(saved, STDOUT_FILENO);
  close(ends[1]);
  drain.join();
  close(ends[0]);
  EXPECT_EQ(written, 0);

  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  dup2(full, STDOUT_FILENO);
  const int code = TheHost().WriteOutput("3E\n");
  dup2(saved, STDOUT_FILENO);
  close(full);
  close(saved);
  EXPECT_EQ(code, ENOSPC);
}

/// A folder of the test's own, so that another run of the suite at the same time never meets
/// its files; removed with what is in it.
class Folder {
 public:
  Folder() : path_(testing::TempDir() + "/posix_host_test.XXXXXX") {
    if (mkdtemp(path_.data()) == nullptr) ADD_FAILURE() << "no folder " << path_;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { std::filesystem::remove_all(path_); }

  /// The name of `name` in the folder.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string Contents(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

/// Writes `text` into `file` and puts it under its name; returns the first error code, or 0.
int WriteWhole(OutputFile& file, std::string_view text) {
  const auto bytes = std::as_bytes(std::span(text));
  const int code = file.Write({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return code != 0 ? code : file.Commit();
}

TEST(PosixHostTest, ARelativeLinkIsFollowedFromTheLinksOwnFolder) {
  const Folder folder;
  ASSERT_EQ(mkdir((folder / "roms").c_str(), 0700), 0);
  ASSERT_EQ(symlink("../burned.bin", (folder / "roms/image.bin").c_str()), 0);
  std::string reason;
  const auto file = TheHost().Create(folder / "roms/image.bin", reason);
  ASSERT_NE(file, nullptr) << reason;
  EXPECT_EQ(WriteWhole(*file, "3E"), 0);
  EXPECT_EQ(Contents(folder / "burned.bin"), "3E");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "roms/image.bin"));
  // A link that names its file from the root, and one in the current folder, named alone.
  ASSERT_EQ(symlink((folder / "kept.bin").c_str(), (folder / "roms/other.bin").c_str()), 0);
  ASSERT_EQ(symlink("roms/other.bin", (folder / "here.bin").c_str()), 0);
  const auto current = std::filesystem::current_path();
  std::filesystem::current_path(folder / "");
  const auto other = TheHost().Create("here.bin", reason);
  std::filesystem::current_path(current);
  ASSERT_NE(other, nullptr) << reason;
  EXPECT_EQ(WriteWhole(*other, "C3"), 0);
  EXPECT_EQ(Contents(folder / "kept.bin"), "C3");
}

TEST(PosixHostTest, ANameThatCannotBeWrittenGivesItsReason) {
  const Folder folder;
  ASSERT_EQ(symlink("b.bin", (folder / "a.bin").c_str()), 0);
  ASSERT_EQ(symlink("a.bin", (folder / "b.bin").c_str()), 0);
  const struct {
    std::string name;
    int code;
  } cases[] = {
      {folder / "a.bin", ELOOP},        // links that run in a loop
      {folder / "none/a.bin", ENOENT},  // a folder that is not there
      {"/dev/fd/999999", EBADF},        // a descriptor that is not open
      {"/dev/fd/", EISDIR},             // the folder of the descriptors, no number
      {"/dev/fd/x.bin", ENOENT},        // a name there that is no number
      {"/dev/fd/99999999999", ENOENT},  // a number too long for a descriptor
  };
  for (const auto& [name, code] : cases) {
    std::string reason;
    EXPECT_EQ(TheHost().Create(name, reason), nullptr) << name;
    EXPECT_EQ(reason, TheHost().Describe(code)) << name;
  }
}

TEST(PosixHostTest, TheNameOfAStreamWritesTheStreamItself) {
  std::array<int, 2> ends{};
  ASSERT_EQ(pipe(ends.data()), 0);
  const int saved = dup(STDOUT_FILENO);
  const int savedError = dup(STDERR_FILENO);
  dup2(ends[1], STDOUT_FILENO);
  // Standard error elsewhere, so that what goes to the one stream never shows in the other.
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDERR_FILENO);
  close(null);
  const std::string written = std::to_string(ends[1]);
  std::string text;
  for (const std::string& name : {std::string("/dev/stdout"), std::string("/dev/stderr"),
                                  "/dev/fd/" + written, "/proc/self/fd/" + written}) {
    std::string reason;
    const auto file = TheHost().Create(name, reason);
    EXPECT_NE(file, nullptr) << name << ": " << reason;
    if (file != nullptr) {
      EXPECT_EQ(WriteWhole(*file, name + "\n"), 0) << name;
    }
  }
  dup2(saved, STDOUT_FILENO);
  dup2(savedError, STDERR_FILENO);
  close(saved);
  close(savedError);
  close(ends[1]);
  std::array<char, 256> buffer{};
  for (ssize_t count = 0; (count = read(ends[0], buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), static_cast<std::size_t>(count));
  }
  close(ends[0]);
  EXPECT_EQ(text, "/dev/stdout\n/dev/fd/" + written + "\n/proc/self/fd/" + written + "\n");
}

TEST(PosixHostTest, AFullDeviceIsAnErrorOfTheWrite) {
  std::string reason;
  const auto file = TheHost().Create("/dev/full", reason);
  ASSERT_NE(file, nullptr) << reason;
  EXPECT_EQ(WriteWhole(*file, "3E"), ENOSPC);
}

TEST(PosixHostTest, AFifoOpenedAndWrittenWhileSignalsCutTheCallsShort) {
  const Interrupting alarms;
  const Folder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing waits for its reader, which comes once the open was cut short.
  int reader = -1;
  std::thread opener = Interrupting::InterruptThen(
      [&fifo, &reader] { reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK); });
  std::string reason;
  auto file = TheHost().Create(fifo, reason);
  opener.join();
  ASSERT_NE(file, nullptr) << reason;
  // More than the FIFO holds, so that the write waits, until the signals and then the drain come.
  const std::string text(200000, 'y');
  std::string got;
  fcntl(reader, F_SETFL, 0);
  std::thread drain = Interrupting::InterruptThen([reader, &got] {
    std::array<char, 4096> buffer{};
    for (ssize_t count = 0; (count = read(reader, buffer.data(), buffer.size())) > 0;) {
      got.append(buffer.data(), static_cast<std::size_t>(count));
    }
  });
  EXPECT_EQ(WriteWhole(*file, text), 0);
  file.reset();  // the drain's end of file, even after a failed write
  drain.join();
  close(reader);
  EXPECT_EQ(got, text);
}

TEST(PosixHostTest, ABreakSignalIgnoredAtTheStartStaysIgnored) {
  // In a process where no file was made yet: as under nohup, whose hangup must neither end the
  // run nor remove its file. ctest runs each test in a process of its own; where an earlier
  // test of this process has made a file, the host's handlers are in place and the case
  // cannot be made. Forked, not run anew, so that it runs under an emulator too.
  struct sigaction before {};
  sigaction(SIGHUP, nullptr, &before);
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    GTEST_SKIP() << "a file was made earlier in this process";
  }
  GTEST_FLAG_SET(death_test_style, "fast");
  const Folder folder;
  const std::string name = folder / "image.bin";
  EXPECT_EXIT(
      {
        // Unblocked, as the shell starts a program: a Commit of an earlier test blocks it.
        sigset_t hangup{};
        sigemptyset(&hangup);
        sigaddset(&hangup, SIGHUP);
        sigprocmask(SIG_UNBLOCK, &hangup, nullptr);
        (void)std::signal(SIGHUP, SIG_IGN);
        std::string reason;
        const auto file = TheHost().Create(name, reason);
        (void)std::raise(SIGHUP);
        const bool written = file != nullptr && WriteWhole(*file, "3E") == 0;
        std::exit(written && Contents(name) == "3E" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(PosixHostTest, ARenameThatFailsIsAnErrorAndLeavesNoTrace) {
  // A folder made under the name while the file was written: the file cannot take its place.
  const Folder folder;
  std::string reason;
  auto file = TheHost().Create(folder / "image.bin", reason);
  ASSERT_NE(file, nullptr) << reason;
  ASSERT_EQ(mkdir((folder / "image.bin").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((folder / "image.bin/kept").c_str(), 0700), 0);
  EXPECT_NE(WriteWhole(*file, "3E"), 0);
  file.reset();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "")) {
    names.push_back(entry.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"image.bin"});
  EXPECT_TRUE(std::filesystem::is_directory(folder / "image.bin/kept"));
}

}  // namespace
}  // namespace hexconv
