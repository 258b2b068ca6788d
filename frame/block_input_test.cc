// SPDX-License-Identifier: MIT
#include "frame/block_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_host.h"

namespace hexconv {
namespace {

/// A BlockInput that keeps what it is shown.
class Watched final : public BlockInput {
 public:
  using BlockInput::BlockInput;
  std::string observed;

 protected:
  void Observe(std::span<const std::uint8_t> bytes) override {
    observed.append(bytes.begin(), bytes.end());
  }
};

/// Everything that reads of `size` bytes give, up to the end or a failure.
std::string ReadAll(BlockInput& input, std::size_t size, IoStatus& last) {
  std::string text;
  std::vector<std::uint8_t> buffer(size);
  for (;;) {
    const IoResult result = input.Read(buffer);
    last = result.status;
    // A count of 0 with Done is the end of the file, so `size` must be above 0, or the first read
    // would already look like the end.
    if (result.status != IoStatus::Done || result.count == 0) return text;
    text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.count));
  }
}

/// Two blocks and a bit, no two neighbouring bytes alike, so that a byte lost or read twice
/// at a block's edge shows.
std::string Content() {
  std::string text;
  for (std::size_t i = 0; i < 2 * BlockInput::BlockSize + 100; ++i) {
    // The values repeat every 251 bytes, which does not divide BlockSize: 65536 leaves 25, so a
    // whole block lost or given twice shows too.
    text += static_cast<char>(i * 7 % 251);
  }
  return text;
}

TEST(BlockInputTest, EveryByteReachesTheReaderOnceAcrossBlocks) {
  const std::string content = Content();
  for (const std::size_t piece : {SIZE_MAX, std::size_t{4093}}) {
    for (const bool started : {false, true}) {
      FakeFile file(content, piece);
      Watched input(file);
      if (started) {
        const auto start = input.Start(100);
        // Start returns all that the block holds, which may be more than the 100 bytes asked for,
        // and takes none of it from the reader.
        EXPECT_EQ(std::string(start.begin(), start.end()), content.substr(0, start.size()));
        EXPECT_GE(start.size(), 100U);
      }
      IoStatus last{};
      // Read never joins two blocks: from a full one, 21 reads give 3000 bytes and the next only
      // 2536.
      EXPECT_EQ(ReadAll(input, 3000, last), content) << piece << (started ? " started" : "");
      EXPECT_EQ(last, IoStatus::Done);
      // Bytes that Start read ahead are observed once, not again when the reader takes them.
      EXPECT_EQ(input.observed, content);
      EXPECT_TRUE(input.Ended());
      EXPECT_FALSE(input.Failed());
    }
  }
}

TEST(BlockInputTest, AFailedReadEndsTheInputAndKeepsItsCode) {
  const std::string content = Content();
  FakeFile file(content, SIZE_MAX, BlockInput::BlockSize + 5);
  Watched input(file);
  IoStatus last{};
  EXPECT_EQ(ReadAll(input, 1000, last), content.substr(0, BlockInput::BlockSize + 5));
  EXPECT_EQ(last, IoStatus::Failed);
  // FailureCode dereferences an optional, so the test must stop here if no failure was kept.
  ASSERT_TRUE(input.Failed());
  EXPECT_EQ(input.FailureCode(), FakeFile::FailureCode);
}

TEST(BlockInputTest, DrainShowsTheRestOfTheFile) {
  const std::string content = Content();
  FakeFile file(content, 4093);
  Watched input(file);
  std::array<std::uint8_t, 10> buffer{};
  EXPECT_EQ(input.Read(buffer).count, 10U);
  input.Drain();
  // The block was observed whole when the 10 bytes were read, so Drain skips what is left of it
  // and shows only later ones.
  EXPECT_EQ(input.observed, content);
  EXPECT_TRUE(input.Ended());
  EXPECT_EQ(input.Read(buffer).count, 0U);
}

}  // namespace
}  // namespace hexconv
