// SPDX-License-Identifier: MIT
// Runs each input through the whole-block path and through the byte-by-byte reader alone, for
// both programs, and stops at the first difference in the calls made of the system, in what
// they were answered or in the bytes written.
//
// An input is a header and a listing: byte 0 picks the output (bit 0: a character device) and
// whether a call fails or brings a break (bits 1 and 2); byte 1 is that call's number; byte 2
// gives the length (up to 15) of the read-size plan that follows, whose bytes in turn are the
// sizes (1 to 128) of the reads; the rest is the listing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/run_filter.h"
#include "core/system.h"
#include "core/vector_ops.h"
#include "ihex/intel_hex_writer.h"
#include "srec/s_record_writer.h"

namespace {

using hexconv::IoResult;
using hexconv::IoStatus;

struct Stop {};

struct Plan {
  bool charDevice = false;
  bool failing = false;
  bool breaking = false;
  std::size_t call = 0;
  std::span<const std::uint8_t> readSizes;
  std::span<const std::uint8_t> listing;
};

/// Standard input read by the plan; every call and every byte written is recorded as text.
class LoggingSystem final : public hexconv::System {
 public:
  explicit LoggingSystem(const Plan& plan) : plan_(plan) {}

  IoResult Read(std::span<std::uint8_t> buffer) override {
    IoResult result = Scripted();
    if (result.status == IoStatus::Done) {
      std::size_t count = std::min(buffer.size(), plan_.listing.size() - position_);
      if (!plan_.readSizes.empty()) {
        count = std::min<std::size_t>(count,
                                      1U + plan_.readSizes[reads_ % plan_.readSizes.size()] % 128U);
      }
      std::copy_n(plan_.listing.begin() + static_cast<std::ptrdiff_t>(position_), count,
                  buffer.begin());
      position_ += count;
      result.count = count;
    }
    ++reads_;
    Log('r', buffer.size(), result);
    return result;
  }
  IoResult Write(std::span<const std::uint8_t> bytes) override {
    IoResult result = Scripted();
    if (result.status == IoStatus::Done) {
      result.count = bytes.size();
      log.append(bytes.begin(), bytes.end());
    }
    Log('w', bytes.size(), result);
    return result;
  }
  bool OutputIsCharDevice() const override { return plan_.charDevice; }
  bool BreakRequested() const override { return plan_.breaking && calls_ >= plan_.call; }

  std::string log;

 protected:
  void EndProcess(int status) override {
    Log('x', static_cast<std::size_t>(status), {});
    throw Stop{};
  }

 private:
  IoResult Scripted() {
    if (plan_.failing && calls_++ == plan_.call) return {IoStatus::Failed, 0, 5};
    if (!plan_.failing) ++calls_;
    return {};
  }
  void Log(char kind, std::size_t asked, const IoResult& result) {
    char text[64];
    std::snprintf(text, sizeof text, "|%c %zu %d %zu %d|", kind, asked,
                  static_cast<int>(result.status), result.count, result.code);
    log += text;
  }

  const Plan& plan_;
  std::size_t position_ = 0;
  std::size_t reads_ = 0;
  std::size_t calls_ = 0;
};

template <class Writer>
std::string Run(const Plan& plan) {
  LoggingSystem system(plan);
  try {
    hexconv::RunFilter<Writer>(system);
  } catch (const Stop&) {
  }
  return system.log;
}

template <class Writer>
void Compare(const Plan& plan, const char* program) {
  const std::string fast = Run<Writer>(plan);
  hexconv::PlainPathOnly = true;
  const std::string plain = Run<Writer>(plan);
  hexconv::PlainPathOnly = false;
  if (fast != plain) {
    const auto at = std::mismatch(fast.begin(), fast.end(), plain.begin(), plain.end());
    std::fprintf(stderr, "FAULT: %s: the paths part at byte %zu of the log\n", program,
                 static_cast<std::size_t>(at.first - fast.begin()));
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  Plan plan;
  std::size_t header = 0;
  if (input.size() >= 3) {
    plan.charDevice = (input[0] & 1U) != 0;
    plan.failing = (input[0] & 2U) != 0;
    plan.breaking = !plan.failing && (input[0] & 4U) != 0;
    plan.call = input[1];
    const std::size_t planned = std::min<std::size_t>(input[2] % 16U, input.size() - 3);
    plan.readSizes = input.subspan(3, planned);
    header = 3 + planned;
  }
  plan.listing = input.subspan(header);
  Compare<hexconv::IntelHexWriter>(plan, "ihexconv");
  Compare<hexconv::SRecordWriter>(plan, "srecconv");
  return 0;
}
