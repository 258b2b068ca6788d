// SPDX-License-Identifier: MIT
// The reports of hexcmp: one file's summary, two files' differences, many files' unstable
// addresses, each made from the files' runs in address order.

#include "hexcmp/compare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "core/hex.h"
#include "core/text.h"
#include "frame/values.h"
#include "hexcmp/image.h"

namespace hexconv::hexcmp {

namespace {

/// Writes `value` as `digits` upper-case hex digits at `out`; returns the end.
char* PutHex(char* out, std::uint32_t value, std::size_t digits) {
  for (std::size_t i = digits; i > 0; --i) {
    out[i - 1] = HexDigits[value & 0xFU];
    value >>= 4U;
  }
  return out + digits;
}

std::string Hex(std::uint32_t value, std::size_t digits) {
  std::string text(digits, '0');
  PutHex(text.data(), value, digits);
  return text;
}

/// "E000-E0FF", or "E000" for one address.
std::string RunText(std::uint32_t first, std::uint32_t last, std::size_t digits) {
  // `if`s, not `?:`s whose sides build strings: gcov would count their cleanups as branches.
  std::string text = Hex(first, digits);
  if (first != last) text += "-" + Hex(last, digits);
  return text;
}

/// The addresses compared: the range asked for, or all of them.
Range Window(const CompareOptions& options) {
  return options.range.value_or(Range{0, 0xFFFFFFFFU});
}

/// How many bytes from the first are the same in `a` and `b`, of `size`: eight at a time,
/// since most bytes of two reads of a chip are.
std::uint32_t SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t size) {
  std::uint32_t same = 0;
  for (; size - same >= 8; same += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + same, 8);
    std::memcpy(&y, b + same, 8);
    if (x != y) break;
  }
  while (same < size && a[same] == b[same]) ++same;
  return same;
}

/// The lines of a report, shown or counted: the kind of each run, and how many of each kind
/// went unshown.
class RunLines {
 public:
  RunLines(bool all, TextSink& out) : all_(all), out_(out) {}

  /// Whether a run of `kind` (0 to 2) would be shown now; counts it.
  bool Shows(std::size_t kind) {
    ++runs_[kind];
    return all_ || runs_[kind] <= RunsShown;
  }
  std::uint64_t Runs(std::size_t kind) const { return runs_[kind]; }
  /// "... and K more WHAT (--all shows them)" when some of `kind` went unshown.
  void Note(std::size_t kind, std::string_view what) const {
    if (all_ || runs_[kind] <= RunsShown) return;
    out_.Put("... and " + std::to_string(runs_[kind] - RunsShown) + " more " + std::string(what) +
             " (--all shows them)\n");
  }

 private:
  bool all_;
  TextSink& out_;
  std::array<std::uint64_t, 3> runs_{};
};

/// The value of a byte that a file does not have.
constexpr int Absent = -1;

/// The byte at `bytes` + `i`, or the fill, or Absent.
int ValueAt(const std::uint8_t* bytes, std::uint32_t i, std::optional<std::uint8_t> fill) {
  if (bytes != nullptr) return bytes[i];
  return fill ? int{*fill} : Absent;
}

/// What differs between two files, address after address; one run open at a time, so the
/// lines come out in address order.
class TwoWay {
 public:
  TwoWay(const NamedImage& first, const NamedImage& second, const CompareOptions& options,
         std::size_t digits, TextSink& out)
      : names_{first.name, second.name},
        options_(options),
        digits_(digits),
        out_(out),
        lines_(options.all, out) {}

  void Segment(const Segment& segment) {
    const std::uint8_t* a = segment.bytes[0];
    const std::uint8_t* b = segment.bytes[1];
    const bool both = (a != nullptr && b != nullptr) || options_.fill.has_value();
    if (both) compared_ += segment.size;
    for (std::uint32_t i = 0; i < segment.size;) {
      if (a != nullptr && b != nullptr) {
        i += SameBytes(a + i, b + i, segment.size - i);
        if (i == segment.size) break;
      }
      const int x = ValueAt(a, i, options_.fill);
      const int y = ValueAt(b, i, options_.fill);
      if (x != y) Byte(segment.first + i, x, y);
      ++i;
    }
  }

  /// The last run's line, the notes and the summary.
  void Finish() {
    Close();
    if (options_.list) {
      Flush();
      return;
    }
    lines_.Note(Differ, "runs that differ");
    lines_.Note(OnlyFirst, "runs only in " + names_[0]);
    lines_.Note(OnlySecond, "runs only in " + names_[1]);
    out_.Put(std::to_string(compared_) + " compared, " + std::to_string(count_[Differ]) +
             " differ in " + std::to_string(lines_.Runs(Differ)) + " runs, " +
             std::to_string(count_[OnlyFirst]) + " only in " + names_[0] + ", " +
             std::to_string(count_[OnlySecond]) + " only in " + names_[1] + "; bits 1->0 " +
             std::to_string(bitsDown_) + ", 0->1 " + std::to_string(bitsUp_) + "\n");
  }

  bool Differs() const { return count_[Differ] + count_[OnlyFirst] + count_[OnlySecond] > 0; }

 private:
  enum Kind : std::size_t { Differ, OnlyFirst, OnlySecond };

  void Byte(std::uint32_t address, int x, int y) {
    const Kind kind = y == Absent ? OnlyFirst : x == Absent ? OnlySecond : Differ;
    ++count_[kind];
    // The list has no runs and no count of bits.
    if (options_.list) {
      List(address, x, y);
      return;
    }
    const bool goesOn = open_ && kind_ == kind && address == last_ + 1;
    if (!goesOn) {
      Close();
      Open(address, kind, x, y);
    }
    last_ = address;
    if (kind != Differ) return;
    const auto down = static_cast<unsigned>(x & ~y & 0xFF);
    const auto up = static_cast<unsigned>(~x & y & 0xFF);
    bitsDown_ += static_cast<unsigned>(std::popcount(down));
    bitsUp_ += static_cast<unsigned>(std::popcount(up));
    down_ = goesOn ? down_ | down : down;
    up_ = goesOn ? up_ | up : up;
  }

  void Open(std::uint32_t address, Kind kind, int x, int y) {
    open_ = true;
    kind_ = kind;
    first_ = address;
    last_ = address;
    x_ = x;
    y_ = y;
  }

  void Close() {
    if (!open_) return;
    open_ = false;
    if (!lines_.Shows(kind_)) return;
    const std::string run = RunText(first_, last_, digits_);
    const std::uint64_t size = std::uint64_t{last_} - first_ + 1;
    if (kind_ != Differ) {
      out_.Put(run + ": " + CountOf(size, "byte") + " only in " +
               names_[kind_ == OnlyFirst ? 0 : 1] + "\n");
    } else if (size == 1) {
      out_.Put(run + ": " + Hex(static_cast<std::uint32_t>(x_), 2) + " " +
               Hex(static_cast<std::uint32_t>(y_), 2) + ", xor " +
               Hex(static_cast<std::uint32_t>(x_ ^ y_), 2) + ", bits 1->0 " + Hex(down_, 2) +
               ", 0->1 " + Hex(up_, 2) + "\n");
    } else {
      out_.Put(run + ": " + std::to_string(size) + " bytes differ, bits 1->0 " + Hex(down_, 2) +
               ", 0->1 " + Hex(up_, 2) + "\n");
    }
  }

  /// "ADDR AA BB", "--" for a byte that a file does not have; gathered into large pieces.
  void List(std::uint32_t address, int x, int y) {
    if (listed_.size() > (std::size_t{1} << 16)) Flush();
    std::array<char, 16> line{};
    char* end = PutHex(line.data(), address, digits_);
    for (const int value : {x, y}) {
      *end++ = ' ';
      if (value == Absent) {
        *end++ = '-';
        *end++ = '-';
      } else {
        end = PutHex(end, static_cast<std::uint32_t>(value), 2);
      }
    }
    *end++ = '\n';
    listed_.append(line.data(), end);
  }

  void Flush() {
    out_.Put(listed_);
    listed_.clear();
  }

  std::array<std::string, 2> names_;
  const CompareOptions& options_;
  std::size_t digits_;
  TextSink& out_;
  RunLines lines_;
  std::string listed_;
  std::uint64_t compared_ = 0;
  std::array<std::uint64_t, 3> count_{};
  std::uint64_t bitsDown_ = 0;
  std::uint64_t bitsUp_ = 0;
  // The run open, if any.
  bool open_ = false;
  Kind kind_ = Differ;
  std::uint32_t first_ = 0;
  std::uint32_t last_ = 0;
  int x_ = 0;
  int y_ = 0;
  unsigned down_ = 0;
  unsigned up_ = 0;
};

/// Feeds `calculator` the bytes of `file` from `first` to `last`, an absent one as `fill`.
void SumOver(const SparseImage& image, Range range, std::uint8_t fill,
             checksum::Calculator& calculator) {
  std::array<std::uint8_t, 4096> fills{};
  fills.fill(fill);
  const auto gap = [&](std::uint64_t size) {
    for (; size > 0; size -= std::min<std::uint64_t>(size, fills.size())) {
      calculator.Update(std::span(
          fills.data(), static_cast<std::size_t>(std::min<std::uint64_t>(size, fills.size()))));
    }
  };
  std::uint64_t next = range.first;
  const std::array<const SparseImage*, 1> images = {&image};
  ForEachSegment(images, range.first, range.last, [&](const Segment& segment) {
    gap(segment.first - next);
    calculator.Update(std::span(segment.bytes[0], segment.size));
    next = std::uint64_t{segment.first} + segment.size;
  });
  gap(std::uint64_t{range.last} + 1 - next);
}

/// SumOver from `first` up to `end`, not including it; nothing for none.
void SumBetween(const SparseImage& image, std::uint64_t first, std::uint64_t end, std::uint8_t fill,
                checksum::Calculator& calculator) {
  if (first >= end) return;
  SumOver(image, Range{static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - 1)},
          fill, calculator);
}

}  // namespace

std::optional<Range> ReadRange(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto first = ReadAddress(text.substr(0, dash), 8);
  const auto last = ReadAddress(text.substr(dash + 1), 8);
  if (!first || !last || *first > *last) return std::nullopt;
  return Range{*first, *last};
}

std::size_t AddressDigits(std::span<const NamedImage> files, std::optional<Range> range) {
  bool wide = range && range->last > 0xFFFF;
  for (const NamedImage& file : files) {
    wide = wide || (file.file->image.Size() > 0 && file.file->image.Highest() > 0xFFFF);
  }
  return wide ? 8 : 4;
}

void Summarize(const NamedImage& file, std::span<const checksum::Algorithm> sums,
               const CompareOptions& options, TextSink& out) {
  const LoadedFile& loaded = *file.file;
  const SparseImage& image = loaded.image;
  const std::size_t digits = AddressDigits(std::span(&file, 1), options.range);
  std::string head = file.name + ": " + std::string(KindName(loaded.kind));
  if (loaded.kind == FileKind::Binary) {
    head += " at " + Hex(loaded.loadedAt, digits);
  } else {
    head += ", " + CountOf(loaded.lines, loaded.kind == FileKind::Listing ? "line" : "record");
  }
  if (loaded.start) head += ", start " + Hex(*loaded.start, digits);
  out.Put(head + "\n");
  RunLines lines(options.all, out);
  // The runs, each of the pieces that touch.
  std::vector<Range> runs;
  std::uint64_t end = AddressSpace + 1;  // where the last run ends; none before the first
  for (const auto& [address, bytes] : image.Runs()) {
    const auto last = static_cast<std::uint32_t>(address + bytes.size() - 1);
    if (address == end) {
      runs.back().last = last;
    } else {
      runs.push_back({address, last});
    }
    end = std::uint64_t{last} + 1;
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i > 0 && lines.Shows(1)) {
      const std::uint32_t gap = runs[i - 1].last + 1;
      out.Put(RunText(gap, runs[i].first - 1, digits) + ": gap of " +
              CountOf(runs[i].first - gap, "byte") + "\n");
    }
    if (lines.Shows(0)) {
      out.Put(RunText(runs[i].first, runs[i].last, digits) + ": " +
              CountOf(std::uint64_t{runs[i].last} - runs[i].first + 1, "byte") + "\n");
    }
  }
  lines.Note(0, "runs");
  lines.Note(1, "gaps");
  if (image.Size() == 0) {
    out.Put("no data\n");
  } else {
    out.Put(CountOf(image.Size(), "byte") + " in " + CountOf(runs.size(), "run") + ", from " +
            Hex(image.Lowest(), digits) + " to " + Hex(image.Highest(), digits) + "\n");
  }
  if (image.Size() == 0 && !options.range) return;
  // The file's own range only when no range is given: a file without data has none.
  Range range{};
  if (options.range) {
    range = *options.range;
  } else {
    range = Range{image.Lowest(), image.Highest()};
  }
  const std::uint8_t fill = options.fill.value_or(0xFF);
  for (const checksum::Algorithm& algorithm : sums) {
    checksum::Calculator calculator(algorithm);
    SumOver(image, range, fill, calculator);
    const auto value = calculator.Result();
    std::string line = std::string(algorithm.name) + " " +
                       RunText(range.first, range.last, digits) + " fill " + Hex(fill, 2) + ": ";
    if (value) {
      line += checksum::HexText(*value);
    } else {
      line += "none (an odd number of bytes)";
    }
    out.Put(line + "\n");
  }
}

bool CompareTwo(const NamedImage& first, const NamedImage& second, const CompareOptions& options,
                TextSink& out) {
  const std::array<NamedImage, 2> both = {first, second};
  TwoWay compare(first, second, options, AddressDigits(both, options.range), out);
  const std::array<const SparseImage*, 2> images = {&first.file->image, &second.file->image};
  const Range window = Window(options);
  ForEachSegment(images, window.first, window.last,
                 [&](const Segment& segment) { compare.Segment(segment); });
  compare.Finish();
  return compare.Differs();
}

bool CompareMany(std::span<const NamedImage> files, const CompareOptions& options, TextSink& out) {
  const std::size_t digits = AddressDigits(files, options.range);
  std::vector<const SparseImage*> images(files.size());
  std::ranges::transform(files, images.begin(),
                         [](const NamedImage& file) { return &file.file->image; });
  RunLines lines(options.all, out);
  std::uint64_t compared = 0;
  std::uint64_t unstable = 0;
  std::uint64_t ties = 0;
  std::optional<std::uint32_t> last;  // the last unstable address
  bool showing = false;               // the lines of the run of `last` are shown
  std::vector<int> values(files.size());
  std::string text;
  const Range window = Window(options);
  ForEachSegment(images, window.first, window.last, [&](const Segment& segment) {
    compared += segment.size;
    const bool all = std::ranges::none_of(segment.bytes, [](auto* b) { return b == nullptr; });
    for (std::uint32_t i = 0; i < segment.size; ++i) {
      if (all) {
        // Skips the bytes where every file gives the first one's.
        std::uint32_t same = segment.size - i;
        for (const std::uint8_t* bytes : segment.bytes.subspan(1)) {
          same = std::min(same, SameBytes(segment.bytes[0] + i, bytes + i, same));
        }
        if (same > 0) {
          i += same - 1;
          continue;
        }
      }
      for (std::size_t f = 0; f < files.size(); ++f) {
        values[f] = ValueAt(segment.bytes[f], i, options.fill);
      }
      if (std::ranges::all_of(values, [&](int v) { return v == values[0] && v != Absent; })) {
        continue;
      }
      const std::uint32_t address = segment.first + i;
      ++unstable;
      if (!last || address != *last + 1) showing = lines.Shows(0) || options.list;
      last = address;
      // The value most files give; a tie when two give it as often.
      std::array<std::uint32_t, 256> counts{};
      for (const int v : values) {
        if (v != Absent) ++counts[static_cast<std::size_t>(v)];
      }
      const auto* const most = std::ranges::max_element(counts);
      const bool tie = std::ranges::count(counts, *most) > 1;
      ties += tie ? 1 : 0;
      if (!showing) continue;
      text = Hex(address, digits);
      for (const int v : values) {
        text += " ";
        if (v == Absent) {
          text += "--";
        } else {
          text += Hex(static_cast<std::uint32_t>(v), 2);
        }
      }
      text += " majority ";
      if (tie) {
        text += "tie";
      } else {
        text += Hex(static_cast<std::uint32_t>(most - counts.begin()), 2);
      }
      text += "\n";
      out.Put(text);
    }
  });
  if (!options.list) {
    lines.Note(0, "unstable runs");
    out.Put(std::to_string(compared) + " compared, " + std::to_string(unstable) + " unstable in " +
            CountOf(lines.Runs(0), "run") + ", " + std::to_string(ties) + " with no majority\n");
  }
  return unstable > 0;
}

bool CheckStored(const NamedImage& file, const checksum::Check& check,
                 const CompareOptions& options, TextSink& out) {
  const SparseImage& image = file.file->image;
  const std::uint8_t fill = options.fill.value_or(0xFF);
  const unsigned bytes = check.Bytes();
  const std::uint64_t valueEnd = std::uint64_t{check.address} + bytes;
  // The check's range, else the window or the file's own, with the value's bytes left out.
  std::optional<Range> range;
  if (check.range) range = Range{check.range->first, check.range->last};
  if (!range) range = options.range;
  if (!range && image.Size() > 0) range = Range{image.Lowest(), image.Highest()};
  std::optional<Range> wide = range;
  std::vector<NamedImage> named = {file};
  if (wide && valueEnd - 1 > wide->last) wide->last = static_cast<std::uint32_t>(valueEnd - 1);
  const std::size_t digits =
      std::max(AddressDigits(named, wide), valueEnd - 1 > 0xFFFF ? std::size_t{8} : 4);
  std::string line = file.name + ": " + check.sum.name + " ";
  if (range) {
    line += RunText(range->first, range->last, digits);
  } else {
    line += "(no data)";
  }
  line += " at " + Hex(check.address, digits) + ": ";
  // The value stored, high byte first for be; a byte that the file lacks is the fill, if given.
  std::uint32_t stored = 0;
  bool present = valueEnd <= AddressSpace;
  for (unsigned i = 0; i < bytes && present; ++i) {
    const std::uint32_t at = check.address + (check.bigEndian ? i : bytes - 1 - i);
    const std::optional<std::uint8_t> byte = image.At(at);
    present = byte.has_value() || options.fill.has_value();
    stored = stored << 8U | byte.value_or(fill);
  }
  std::optional<checksum::Value> computed;
  if (range) {
    checksum::Calculator calculator(check.sum.algorithm);
    if (check.target || check.range) {
      SumOver(image, *range, fill, calculator);
    } else {
      SumBetween(image, range->first,
                 std::min<std::uint64_t>(check.address, range->last + std::uint64_t{1}), fill,
                 calculator);
      SumBetween(image, std::max<std::uint64_t>(valueEnd, range->first),
                 range->last + std::uint64_t{1}, fill, calculator);
    }
    computed = calculator.Result();
  }
  const checksum::Value expected =
      check.target ? checksum::Value{*check.target, 1} : checksum::Value{stored, bytes};
  const bool ok = present && computed && *computed == expected;
  if (check.target) {
    line += "to " + Hex(*check.target, 2);
  } else if (present) {
    line += "stored " + checksum::HexText({stored, bytes});
  } else {
    line += "stored none (not in the file)";
  }
  line += ", computed ";
  if (computed) {
    line += checksum::HexText(*computed);
  } else if (range) {
    line += "none (an odd number of bytes)";
  } else {
    line += "none (no data)";
  }
  out.Put(line + (ok ? ": ok\n" : ": wrong\n"));
  return ok;
}

}  // namespace hexconv::hexcmp
