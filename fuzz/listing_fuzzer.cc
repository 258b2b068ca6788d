// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes as a listing through every converter's conversion and checks every line
// that comes out: well formed, its checksum right, 1 to 32 data bytes a record, one end record
// and that one last; and the same output however the input is cut into reads.
//
// The first bytes of an input are a fault plan, and the listing runs once more with it: one
// read or write fails, comes back short or interrupted, or a break arrives. That run must end
// as the programs promise: the bytes before any report are those of the fault-free run, the
// report has its fixed form with the exit status as its number and a published location, a
// break ends with 255 and no report, and no run that lost output ends with 0.
//
// The plan, five bytes (missing ones count as 0):
//   byte 0: bit 0 the fault hits a write (else a read); bit 1 output to a character device;
//           bits 2-3 how many writes on the way to the exit (the writing-out of the buffer,
//           the report) are interrupted, by a break that arrives then (0-2);
//           bits 4-7 the kind of fault (Kind, modulo its count)
//   bytes 1-2: which read or write, low byte first, modulo the number made without faults
//   byte 3: the fault's parameter: error number, device error code, bytes taken, repeats
//   byte 4: seeds the read sizes; 0 reads whole blocks

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/output_stream.h"
#include "core/system.h"
#include "tests/support/fake_system.h"
#include "tests/support/formats.h"
#include "tests/support/record_check.h"

namespace {

using hexconv::IoResult;
using hexconv::IoStatus;

[[noreturn]] void Fault(const char* what, std::string_view line) {
  std::fprintf(stderr, "FAULT: %s: \"%.*s\"\n", what, static_cast<int>(line.size()), line.data());
  std::abort();
}

enum class Kind : std::uint8_t {
  Failure,       ///< The call fails with an error number (1 to 149).
  NoSpace,       ///< The disk is full: the error number, or 101 for a write to a file.
  DeviceFault,   ///< The device reports a failure with an error code (any byte).
  Short,         ///< The call moves fewer bytes than asked for (the parameter modulo the size).
  Interruption,  ///< The call is interrupted 1 to 3 times before it goes through; no break.
  BreakBefore,   ///< A break arrives before the call (counted over reads and writes).
  BreakDuring,   ///< A break interrupts the call: nothing moves, or for a write as in Short.
};
constexpr int KindCount = 7;

struct Plan {
  bool onWrite = false;
  bool charDevice = false;
  int writeOutInterruptions = 0;
  Kind kind = Kind::Failure;
  std::size_t call = 0;
  std::uint8_t parameter = 0;
  std::uint32_t cuts = 0;
};

/// Takes the plan off the front of `input`.
Plan TakePlan(std::span<const std::uint8_t>& input) {
  std::array<std::uint8_t, 5> header{};
  const std::size_t taken = std::min(header.size(), input.size());
  std::copy_n(input.begin(), taken, header.begin());
  input = input.subspan(taken);
  Plan plan;
  plan.onWrite = (header[0] & 1U) != 0;
  plan.charDevice = (header[0] & 2U) != 0;
  plan.writeOutInterruptions = (header[0] >> 2U & 3U) % 3;
  plan.kind = static_cast<Kind>((header[0] >> 4U) % KindCount);
  plan.call = header[1] + 256U * header[2];
  plan.parameter = header[3];
  plan.cuts = header[4] == 0 ? 0 : header[4] + 256U * static_cast<std::uint32_t>(input.size());
  return plan;
}

/// One read or write of a run: the output already taken before it, and the size asked for.
struct Call {
  bool isRead;
  std::size_t taken;
  std::size_t given;
};

/// The fault of a run, its call resolved: the index among the reads or the writes, or among
/// all calls for BreakBefore, where one past the last means after the last; and the index of
/// that call among all calls, with the size it was given.
struct Injection {
  Plan plan;
  std::size_t call = 0;
  std::size_t atCall = 0;
  std::size_t given = 1;
};

/// The first call of the way out of a run that `injection` cuts short, where only the
/// writing-out and the report may follow; none for a run that goes on.
std::optional<std::size_t> WayOut(const Injection& injection) {
  const Plan& plan = injection.plan;
  switch (plan.kind) {
    case Kind::Interruption:
      return std::nullopt;
    case Kind::Short:  // a device that takes fewer bytes gets the rest, a file is full
      if (!plan.onWrite || plan.charDevice) return std::nullopt;
      return injection.atCall + 1;
    case Kind::BreakBefore:
      return injection.atCall;
    default:
      return injection.atCall + 1;
  }
}

/// The fake system for a run: standard input from the fuzzer's bytes, cut into reads by
/// `cuts` (a small generator's seed), and with an injection, the planned answers.
hexconv::FakeSystem Setup(std::span<const std::uint8_t> input, std::uint32_t cuts, bool charDevice,
                          const Injection* injection) {
  hexconv::FakeSystem system(std::string(input.begin(), input.end()));
  system.charDevice = charDevice;
  for (std::size_t at = 0; cuts != 0 && at < input.size();) {
    cuts = cuts * 1103515245U + 12345U;
    at += 1 + (cuts >> 16U) % 128;
    system.cuts.push_back(at);
  }
  if (injection == nullptr) return system;
  const Plan& plan = injection->plan;
  const std::size_t call = injection->atCall;
  const std::uint8_t parameter = plan.parameter;
  const int code = 1 + parameter % 149;
  const std::size_t fewer = parameter % std::max<std::size_t>(injection->given, 1);
  switch (plan.kind) {
    case Kind::Failure:
      system.answers[call] = {IoStatus::Failed, 0, code};
      break;
    case Kind::NoSpace:
      system.answers[call] = {IoStatus::NoSpace, 0, code};
      break;
    case Kind::DeviceFault:
      system.answers[call] = {IoStatus::DeviceFault, 0, parameter};
      break;
    case Kind::Short:
      if (!plan.onWrite) {
        system.answers[call] = {IoStatus::Done, 1 + fewer, 0};
        return system;
      }
      system.answers[call] = {IoStatus::Done, fewer, 0};
      break;
    case Kind::Interruption:
      for (std::size_t again = 0; again <= parameter % 3U; ++again) {
        system.answers[call + again] = {IoStatus::Interrupted, 0, 0};
      }
      return system;
    case Kind::BreakBefore:
      system.breakAt = call;
      break;
    case Kind::BreakDuring:
      system.breakAt = call + 1;
      system.answers[call] = plan.onWrite && fewer > 0 ? IoResult{IoStatus::Done, fewer, 0}
                                                       : IoResult{IoStatus::Interrupted, 0, 0};
      break;
  }
  // The first writes on the way out are interrupted, by a break that arrives then.
  if (const auto first = WayOut(*injection)) {
    for (int n = 0; n < plan.writeOutInterruptions; ++n) {
      system.answers.try_emplace(*first + static_cast<std::size_t>(n),
                                 IoResult{IoStatus::Interrupted, 0, 0});
    }
  }
  return system;
}

struct Run {
  std::string output;
  std::vector<Call> log;
  int status;
};

Run Convert(const hexconv::Format& format, std::span<const std::uint8_t> input, std::uint32_t cuts,
            bool charDevice, const Injection* injection = nullptr) {
  hexconv::FakeSystem system = Setup(input, cuts, charDevice, injection);
  const int status = format.run(system);
  Run run{std::move(system.output), {}, status};
  std::size_t taken = 0;
  for (const hexconv::FakeSystem::Call& call : system.log) {
    run.log.push_back({call.isRead, taken, call.asked});
    if (!call.isRead && call.result.status == IoStatus::Done) taken += call.result.count;
  }
  if (const auto out = injection == nullptr ? std::nullopt : WayOut(*injection);
      out && *out <= run.log.size()) {
    for (std::size_t i = *out; i < run.log.size(); ++i) {
      if (run.log[i].isRead) Fault("a read after the run was cut short", run.output);
    }
    const auto most = static_cast<std::size_t>(2 + injection->plan.writeOutInterruptions);
    if (run.log.size() - *out > most) Fault("more than the writing-out and the report", run.output);
  }
  return run;
}

/// Checks one whole output by the rules of its format.
void CheckOutput(std::string_view text, const hexconv::Format& format) {
  hexconv::DecodedRecords decoded;
  const std::string fault = hexconv::DecodeRecords(text, format.reader, decoded);
  if (!fault.empty()) Fault("not records as the programs write them", fault);
}

/// What the run with the fault must give: its status, the length of the output before any
/// report (between `low` and `high`), and for status 0 the whole output. A report may be
/// missing only where a second break has stopped the way out.
struct Expected {
  int status = 0;
  std::size_t low = 0;
  std::size_t high = 0;
  std::string whole;
  bool reportMayBeMissing = false;
};

/// The positions of the reads or of the writes in a run's log.
std::vector<std::size_t> CallsOf(const std::vector<Call>& log, bool reads) {
  std::vector<std::size_t> calls;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].isRead == reads) calls.push_back(i);
  }
  return calls;
}

/// The output that a run has handed to the output stream by each read: what a device had
/// taken by then.
std::vector<std::size_t> HandedByRead(const Run& onDevice) {
  std::vector<std::size_t> handed;
  for (const Call& call : onDevice.log) {
    if (call.isRead) handed.push_back(call.taken);
  }
  return handed;
}

Expected ExpectBreak(const Plan& plan, const Call& call, std::size_t handedByThen) {
  // A write cut short by the break has moved some bytes, which stay.
  const bool cutShort = plan.kind == Kind::BreakDuring && !call.isRead;
  const std::size_t moved = cutShort ? plan.parameter % std::max<std::size_t>(call.given, 1) : 0;
  // The writing-out passes on all that the stream holds, unless it is interrupted twice; a
  // file that took part of a write may be full, so the rest may be given up.
  const std::size_t all = call.isRead ? handedByThen : call.taken + call.given;
  const bool allGo = plan.writeOutInterruptions < 2 && (moved == 0 || plan.charDevice);
  return {255, allGo ? all : call.taken + moved, all, {}};
}

Expected ExpectFailure(const Injection& fault, const Run& reference,
                       const std::vector<std::size_t>& handed, const Call& call) {
  const Plan& plan = fault.plan;
  const bool toFile = plan.onWrite && !plan.charDevice;
  const int code = 1 + plan.parameter % 149;
  const std::size_t count = plan.parameter % std::max<std::size_t>(call.given, 1);
  Expected expected{0, 0, 0, reference.output};
  switch (plan.kind) {
    case Kind::Failure:
      expected.status = code;
      break;
    case Kind::NoSpace:
      expected.status = toFile ? 101 : code;
      break;
    case Kind::DeviceFault:
      expected.status = 150 + (plan.parameter & 0x1F);
      break;
    case Kind::Short:
      if (!plan.onWrite) return expected;  // a read of fewer bytes changes nothing
      if (toFile) {
        expected.status = 101;
        expected.low = expected.high = call.taken + count;
        expected.reportMayBeMissing = plan.writeOutInterruptions == 2;
      } else if (count == 0) {  // a device that takes nothing is busy, which is no failure
        expected.whole.erase(call.taken, call.given);
      }
      return expected;
    default:  // an interruption without a break changes nothing
      return expected;
  }
  // One interruption on the way out is retried; a second one is a second break, which may
  // stop the writing-out and the report.
  expected.high = plan.onWrite ? call.taken : handed[fault.call];
  expected.low = plan.writeOutInterruptions < 2 ? expected.high : call.taken;
  expected.reportMayBeMissing = plan.writeOutInterruptions == 2;
  return expected;
}

/// Checks the report at the end of `text`, and returns the text before it.
std::string_view CheckReport(std::string_view text, int status, const hexconv::Format& format,
                             bool onWrite, bool lastWriteOut) {
  constexpr std::size_t Length = 33;
  if (text.size() < Length) Fault("no report", text);
  const std::string_view report = text.substr(text.size() - Length);
  const std::string_view number = report.substr(14, 3);
  const std::string_view location = report.substr(21, 9);
  if (report.substr(0, 14) != "Runtime error " || report.substr(17, 4) != " at " ||
      report.substr(30) != ".\r\n") {
    Fault("the report is not of its form", report);
  }
  if (std::to_string(1000 + status).substr(1) != number) Fault("report and status differ", report);
  const auto published = [&](const std::vector<std::string>& locations) {
    return std::ranges::find(locations, location) != locations.end();
  };
  std::vector<std::string> reading;
  for (const hexconv::Location where : hexconv::ReadLocations) {
    reading.push_back(hexconv::LocationText(where));
  }
  const bool atWriter = published(hexconv::WriterLocations(format));
  const bool atLastWriteOut = location == hexconv::LocationText(hexconv::locations::LastWriteOut);
  if (onWrite ? !(atWriter || atLastWriteOut) : !published(reading)) {
    Fault("not a published location for this call", report);
  }
  if (onWrite && atLastWriteOut != lastWriteOut) Fault("the last writing-out misnamed", report);
  return text.substr(0, text.size() - Length);
}

/// Resolves the plan's call in the fault-free `reference` run into `fault`, and tells what
/// the run with it must give. `handed` is the output handed to the stream by each read.
Expected Expect(const Run& reference, const std::vector<std::size_t>& handed, Injection& fault) {
  const Plan& plan = fault.plan;
  const std::vector<std::size_t> reads = CallsOf(reference.log, true);
  if (plan.kind == Kind::BreakBefore) {
    fault.call = plan.call % (reference.log.size() + 1);
    fault.atCall = fault.call;
    if (fault.call == reference.log.size()) {
      return {0, 0, 0, reference.output};  // after the last call: the run is complete
    }
    const Call& call = reference.log[fault.call];
    fault.given = call.given;
    const auto read =
        static_cast<std::size_t>(std::ranges::lower_bound(reads, fault.call) - reads.begin());
    return ExpectBreak(plan, call, call.isRead ? handed[read] : 0);
  }
  const std::vector<std::size_t> calls = plan.onWrite ? CallsOf(reference.log, false) : reads;
  fault.call = plan.call % calls.size();
  const Call& call = reference.log[calls[fault.call]];
  fault.atCall = calls[fault.call];
  fault.given = call.given;
  return plan.kind == Kind::BreakDuring
             ? ExpectBreak(plan, call, plan.onWrite ? 0 : handed[fault.call])
             : ExpectFailure(fault, reference, handed, call);
}

void CheckFault(std::span<const std::uint8_t> listing, const Plan& plan,
                const hexconv::Format& format, const std::string& whole) {
  const Run reference = Convert(format, listing, plan.cuts, plan.charDevice);
  if (reference.status != 0) Fault("exit status", std::to_string(reference.status));
  if (reference.output != whole) Fault("depends on the reads or the device", reference.output);
  const Run onDevice = plan.charDevice ? Run{} : Convert(format, listing, plan.cuts, true);
  if (!plan.charDevice && onDevice.output != whole) Fault("depends on the device", whole);
  Injection fault{plan, 0};
  const Expected expected =
      Expect(reference, HandedByRead(plan.charDevice ? reference : onDevice), fault);

  const Run run = Convert(format, listing, plan.cuts, plan.charDevice, &fault);
  if (run.status != expected.status) Fault("exit status", std::to_string(run.status));
  if (run.status == 0) {
    if (run.output != expected.whole) Fault("a run that lost output ended with 0", run.output);
    return;
  }
  std::string_view before = run.output;
  const bool reportMissing =
      before.size() < 33 || !before.substr(before.size() - 33).starts_with("Runtime error ");
  if (run.status != 255 && !(expected.reportMayBeMissing && reportMissing)) {
    const bool last = !plan.charDevice && fault.call + 1 == CallsOf(reference.log, false).size() &&
                      reference.output.size() % hexconv::OutputStream::Capacity != 0;
    before = CheckReport(before, run.status, format, plan.onWrite, last);
  }
  if (!whole.starts_with(before)) Fault("not a prefix of the fault-free output", before);
  if (before.size() < expected.low || before.size() > expected.high) {
    Fault("output lost or added", std::to_string(before.size()));
  }
}

void CheckProgram(std::span<const std::uint8_t> listing, const Plan& plan,
                  const hexconv::Format& format) {
  const Run whole = Convert(format, listing, 0, false);
  if (whole.status != 0) Fault("exit status", std::to_string(whole.status));
  CheckOutput(whole.output, format);
  CheckFault(listing, plan, format, whole.output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> listing(data, size);
  const Plan plan = TakePlan(listing);
  for (const hexconv::Format& format : hexconv::Formats) CheckProgram(listing, plan, format);
  return 0;
}
