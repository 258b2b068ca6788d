// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes as a listing through both programs' conversion and checks every line
// that comes out: well formed, its checksum right, 1 to 32 data bytes a record, one end record
// and that one last; and the same output however the input is cut into reads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "core/output_stream.h"
#include "core/run_filter.h"
#include "core/system.h"
#include "ihex/intel_hex_writer.h"
#include "srec/s_record_writer.h"

namespace {

using hexconv::IoResult;
using hexconv::IoStatus;

[[noreturn]] void Fault(const char* what, std::string_view line) {
  std::fprintf(stderr, "FAULT: %s: \"%.*s\"\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

struct Stop {};

/// Standard input from the fuzzer's bytes, cut into reads by `cuts`; output to a string.
class FuzzSystem final : public hexconv::System {
 public:
  FuzzSystem(std::span<const std::uint8_t> input, std::uint32_t cuts, bool charDevice)
      : input_(input), cuts_(cuts), charDevice_(charDevice) {}

  IoResult Read(std::span<std::uint8_t> buffer) override {
    std::size_t count = std::min(buffer.size(), input_.size() - position_);
    if (cuts_ != 0 && count > 0) {
      cuts_ = cuts_ * 1103515245U + 12345U;  // a small generator for the read sizes
      count = std::min<std::size_t>(count, 1 + (cuts_ >> 16) % 128);
    }
    std::copy_n(input_.begin() + static_cast<std::ptrdiff_t>(position_), count, buffer.begin());
    position_ += count;
    return {IoStatus::Done, count, 0};
  }
  IoResult Write(std::span<const std::uint8_t> bytes) override {
    output.append(bytes.begin(), bytes.end());
    return {IoStatus::Done, bytes.size(), 0};
  }
  bool OutputIsCharDevice() const override { return charDevice_; }
  bool BreakRequested() const override { return false; }

  std::string output;
  int status = -1;

 protected:
  void EndProcess(int exitStatus) override {
    status = exitStatus;
    throw Stop{};
  }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t position_ = 0;
  std::uint32_t cuts_;
  bool charDevice_;
};

template <class Writer>
std::string Convert(std::span<const std::uint8_t> input, std::uint32_t cuts, bool charDevice) {
  FuzzSystem system(input, cuts, charDevice);
  hexconv::OutputStream output(system);
  Writer writer(output);
  try {
    hexconv::RunFilter(system, output, writer);
  } catch (const Stop&) {
  }
  if (system.status != 0) Fault("exit status", std::to_string(system.status));
  return system.output;
}

unsigned HexValue(std::string_view line, std::size_t at) {
  unsigned value = 0;
  for (std::size_t i = at; i < at + 2; ++i) {
    const char c = line[i];
    if (c >= '0' && c <= '9') {
      value = value * 16 + static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
    } else {
      Fault("not an upper-case hex digit", line);
    }
  }
  return value;
}

/// The sum of the bytes that the digits of `line` from `at` on stand for, modulo 256.
unsigned ByteSum(std::string_view line, std::size_t at) {
  if ((line.size() - at) % 2 != 0) Fault("odd number of digits", line);
  unsigned sum = 0;
  for (std::size_t i = at; i < line.size(); i += 2) sum += HexValue(line, i);
  return sum & 0xFFU;
}

/// Checks one whole output; `srec` picks the S-record rules over the Intel HEX ones.
void CheckOutput(std::string_view text, bool srec) {
  bool ended = false;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) Fault("a line without CR LF", text);
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 2);
    if (ended) Fault("a line after the end record", line);
    if (srec) {
      if (line.size() < 10 || line[0] != 'S') Fault("not an S-record", line);
      const unsigned count = HexValue(line, 2);
      if (line.size() != 4 + 2 * count) Fault("count and length differ", line);
      if (ByteSum(line, 2) != 0xFF) Fault("bad checksum", line);
      if (line[1] == '9') {
        if (count != 3) Fault("an S9 record with more than an address", line);
        ended = true;
      } else if (line[1] != '1' || count < 4 || count > 35) {
        Fault("not an S1 record of 1 to 32 bytes", line);
      }
    } else {
      if (line.size() < 11 || line[0] != ':') Fault("not an Intel HEX record", line);
      const unsigned count = HexValue(line, 1);
      const unsigned type = HexValue(line, 7);
      if (line.size() != 11 + 2 * count) Fault("count and length differ", line);
      if (ByteSum(line, 1) != 0) Fault("bad checksum", line);
      if (type == 1) {
        if (count != 0) Fault("an end record with data", line);
        ended = true;
      } else if (type != 0 || count < 1 || count > 32) {
        Fault("not a data record of 1 to 32 bytes", line);
      }
    }
  }
  if (!ended) Fault("no end record", text);
}

template <class Writer>
void CheckProgram(std::span<const std::uint8_t> input, bool srec) {
  const std::string whole = Convert<Writer>(input, 0, false);
  CheckOutput(whole, srec);
  const auto cuts =
      static_cast<std::uint32_t>(1U + (input.empty() ? 0U : input[0]) + 256U * input.size());
  if (Convert<Writer>(input, cuts, true) != whole) Fault("depends on the reads", whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  CheckProgram<hexconv::IntelHexWriter>(input, false);
  CheckProgram<hexconv::SRecordWriter>(input, true);
  return 0;
}
