// SPDX-License-Identifier: MIT
#include "lstcheck/checker.h"

#include <algorithm>
#include <cstring>

#include "core/hex.h"
#include "core/listing_reader.h"

namespace hexconv::lstcheck {

namespace {

constexpr std::uint8_t Cr = 0x0D;
constexpr std::uint8_t Lf = 0x0A;
constexpr std::uint8_t Sub = 0x1A;

/// A file as the listing reader reads it. Reads go to the file in large blocks, which the
/// reader takes in its own small ones, and every byte is tallied on the way: the lone LF
/// bytes, which the reader keeps in its lines or skips, and what follows a SUB, which it never
/// reads. A failed read, the end of the input to the reader, is kept here.
class ListingInput final : public InputFile {
 public:
  explicit ListingInput(InputFile& file) : file_(file) {}

  IoResult Read(std::span<std::uint8_t> buffer) override {
    if (next_ == size_ && !Refill()) return {failed_ ? IoStatus::Failed : IoStatus::Done, 0, 0};
    const std::size_t count = std::min(buffer.size(), size_ - next_);
    std::memcpy(buffer.data(), block_.data() + next_, count);
    next_ += count;
    return {IoStatus::Done, count, 0};
  }

  /// Reads, and tallies, the rest of the file, which the reader has left behind a SUB.
  void Drain() {
    next_ = size_;
    while (Refill()) next_ = size_;
  }

  bool Failed() const { return failed_; }
  int FailureCode() const { return failureCode_; }
  std::uint64_t LoneLf() const { return loneLf_; }
  /// The line in which the first SUB stands, 0 if there is none.
  std::uint64_t SubLine() const { return subLine_; }
  /// The bytes after the first SUB other than padding: SUB, NUL, CR, LF, blank and tab.
  std::uint64_t AfterEnd() const { return afterEnd_; }

 private:
  bool Refill() {
    if (ended_) return false;
    const IoResult result = file_.Read(block_);
    if (result.status != IoStatus::Done || result.count == 0) {
      failed_ = result.status != IoStatus::Done;
      failureCode_ = result.code;
      ended_ = true;
      return false;
    }
    next_ = 0;
    size_ = std::min(result.count, block_.size());
    Tally(std::span(block_.data(), size_));
    return true;
  }

  void Tally(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      if (subLine_ != 0) {
        if (byte != Sub && byte != 0 && byte != Cr && byte != Lf && byte != ' ' && byte != '\t') {
          ++afterEnd_;
        }
        continue;
      }
      if (byte == Lf && previous_ != Cr) ++loneLf_;
      if (byte == Cr) ++lineEnds_;
      if (byte == Sub) subLine_ = lineEnds_ + 1;
      previous_ = byte;
    }
  }

  InputFile& file_;
  std::array<std::uint8_t, 1 << 16> block_{};
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  int failureCode_ = 0;
  // Every CR ends exactly one line, so the line of the SUB is one more than the CRs before it.
  std::uint64_t lineEnds_ = 0;
  std::uint8_t previous_ = 0;
  std::uint64_t loneLf_ = 0;
  std::uint64_t subLine_ = 0;
  std::uint64_t afterEnd_ = 0;
};

std::string Word(std::uint16_t value) {
  const auto digits = HexWord(value);
  return {digits.data(), digits.size()};
}

std::string Byte(std::uint16_t value) {
  const auto digits = HexByte(value);
  return {digits.data(), digits.size()};
}

/// The line as a user would type it, in quotes: bytes that do not print as \xNN, a tab as
/// \t, and a long line cut short.
std::string Quote(std::span<const std::uint8_t> line) {
  constexpr std::size_t Most = 40;
  std::string text = "'";
  for (const std::uint8_t byte : line.first(std::min(line.size(), Most))) {
    if (byte == '\t') {
      text += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      const auto digits = HexByte(byte);
      text += "\\x";
      text += static_cast<char>(digits[0]);
      text += static_cast<char>(digits[1]);
    } else {
      text += static_cast<char>(byte);
    }
  }
  if (line.size() > Most) text += "...";
  return text + "'";
}

bool IsBlank(std::uint8_t byte) { return byte == ' ' || byte == '\t'; }

/// The line without the blanks and tabs at its end, which change nothing.
std::span<const std::uint8_t> WithoutTrailingBlanks(std::span<const std::uint8_t> line) {
  std::size_t size = line.size();
  while (size > 0 && IsBlank(line[size - 1])) --size;
  return line.first(size);
}

/// The number of leading hex digits of `text`.
std::size_t LeadingDigits(std::span<const std::uint8_t> text) {
  std::size_t count = 0;
  while (count < text.size() && IsHexDigit(text[count])) ++count;
  return count;
}

bool AllDigits(std::span<const std::uint8_t> text) { return LeadingDigits(text) == text.size(); }

/// The number of hex digits that `text` starts with when a blank follows them, as a value
/// followed by a remark; else 0.
std::size_t DigitsBeforeRemark(std::span<const std::uint8_t> text) {
  const std::size_t digits = LeadingDigits(text);
  return digits > 0 && digits < text.size() && IsBlank(text[digits]) ? digits : 0;
}

constexpr std::string_view RemarkFix = "put a remark on a line of its own that starts with ';'";

// Each system's own way to give a file CR LF line ends.
#ifdef _WIN32
constexpr std::string_view LineEndsFix =
    "convert the file to CR LF line ends, for instance in PowerShell: Get-Content old.lst | "
    "Set-Content -Encoding ascii new.lst";
#else
constexpr std::string_view LineEndsFix =
    "convert the file to CR LF line ends, for instance with unix2dos";
#endif

/// What a data line of text other than one or two digits gives, and the fix.
std::string DataText(std::span<const std::uint8_t> line, std::uint16_t value) {
  const std::string quoted = Quote(line);
  const std::string byte = Byte(value);
  if (AllDigits(line)) {
    return quoted + " gives the one byte " + byte +
           ": a data line gives the value of its last two hex digits; write each byte on a "
           "line of its own";
  }
  if (const std::size_t digits = DigitsBeforeRemark(line); digits > 0) {
    // A value, then a remark.
    const std::uint16_t meant = ParseHex(line.first(digits));
    std::string text = quoted + " gives the byte " + byte;
    if (digits <= 2 && (meant & 0xFFU) != (value & 0xFFU)) text += ", not " + Byte(meant);
    return text + ": every hex digit on a data line counts, those of a remark too; " +
           std::string(RemarkFix);
  }
  return quoted + " is a data line, since it starts with a hex digit, and gives the byte " + byte +
         "; write a data byte as its hex digits alone, and start a remark with ';'";
}

/// What an origin or a start line of text other than one to four digits sets, and the fix.
std::string AddressText(std::span<const std::uint8_t> line, std::uint16_t value,
                        std::string_view what) {
  const std::string quoted = Quote(line);
  const std::string sets = quoted + " sets the " + std::string(what) + " to " + Word(value);
  const auto text = WithoutTrailingBlanks(line.subspan(1));
  if (text.empty()) {
    return sets + ": the line holds no hex digit; write the address after the '" +
           static_cast<char>(line[0]) + "', as in " + static_cast<char>(line[0]) + "0100";
  }
  if (AllDigits(text)) {
    return sets + ": an address is the last four hex digits on its line; write four at most";
  }
  if (const std::size_t digits = DigitsBeforeRemark(text); digits > 0) {
    std::string result = sets;
    const std::uint16_t meant = ParseHex(text.first(digits));
    if (meant != value) result += ", not " + Word(meant);
    return result + ": every hex digit on the line counts, those of a remark too; " +
           std::string(RemarkFix);
  }
  return sets +
         ": every byte but the hex digits is passed over; write the address as its hex "
         "digits alone, right after the '" +
         static_cast<char>(line[0]) + "'";
}

/// What a line that the converters cut at its 255th byte gives.
std::string LongLine(std::span<const std::uint8_t> line, LineKind kind, std::uint16_t value,
                     std::uint64_t skipped) {
  std::string text = "the line is " + std::to_string(line.size() + skipped) +
                     " bytes long and only its first " +
                     std::to_string(ListingReader::MaxLineLength) + " count: it ";
  switch (kind) {
    case LineKind::Data:
      text += "gives the byte " + Byte(value);
      break;
    case LineKind::Origin:
      text += "sets the origin to " + Word(value);
      break;
    default:
      text += "sets the start address to " + Word(value);
      break;
  }
  return text + "; keep a line to one value";
}

}  // namespace

void MemoryMap::WriteDataRecord(std::uint16_t address, std::span<const std::uint8_t> bytes,
                                std::span<const std::uint8_t> /*digits*/) {
  for (std::size_t i = 0; i < bytes.size(); ++i) written_.set((address + i) & 0xFFFFU);
}

void MemoryMap::Clear() {
  written_.reset();
  startAddress_ = 0;
}

std::string MemoryMap::Text() const {
  std::string text;
  for (std::size_t address = 0; address < written_.size();) {
    if (!written_[address]) {
      ++address;
      continue;
    }
    const std::size_t first = address;
    while (address < written_.size() && written_[address]) ++address;
    text += Word(static_cast<std::uint16_t>(first)) + "-" +
            Word(static_cast<std::uint16_t>(address - 1)) + "\t" + std::to_string(address - first) +
            "\n";
  }
  return text + "start " + Word(startAddress_) + "\n";
}

ListingChecker::Outcome ListingChecker::Check(InputFile& file) {
  ListingInput input(file);
  ListingReader reader(input);
  Reset();
  while (!reader.AtEndOfInput()) {
    const std::uint64_t skippedBefore = reader.SkippedBytes();
    const auto line = reader.ReadListingLine();
    ++line_;
    const LineKind kind = KindOfLine(line);
    if (!notText_) CheckLine(line, kind, reader.LineValue(), reader.SkippedBytes() - skippedBefore);
    PutListingLine(*this, kind, reader.LineValue());
  }
  Finish();
  if (input.SubLine() != 0) input.Drain();
  if (input.Failed()) return {false, input.FailureCode()};
  if (!notText_) CheckAfterEnd(input.LoneLf(), input.SubLine(), input.AfterEnd());
  return {};
}

void ListingChecker::Reset() {
  map_.Clear();
  builder_.Reset();
  line_ = 0;
  gaveData_ = false;
  notText_ = false;
  harmfulLfLine_ = 0;
  lastDataAddress_ = 0;
  originSinceData_ = false;
  writtenBy_.fill(0);
  overlap_ = {};
}

void ListingChecker::SetOrigin(std::uint16_t address) {
  builder_.SetOrigin(address);
  originSinceData_ = true;
}

void ListingChecker::PutByte(std::uint16_t value) {
  const std::uint16_t address = builder_.CurrentAddress();
  builder_.PutByte(value);
  const bool ranOn = gaveData_ && !originSinceData_ && lastDataAddress_ == 0xFFFF;
  gaveData_ = true;
  originSinceData_ = false;
  lastDataAddress_ = address;
  const std::uint64_t earlier = writtenBy_[address];
  writtenBy_[address] = line_;
  if (notText_) return;
  // One warning for a run of bytes written again, at its first line.
  const bool goesOn = overlap_.count > 0 && earlier != 0 &&
                      static_cast<std::uint16_t>(overlap_.first + overlap_.count) == address;
  overlap_ = earlier == 0 ? Overlap{}
             : goesOn     ? Overlap{overlap_.first, overlap_.count + 1}
                          : Overlap{address, 1};
  if (earlier != 0 && !goesOn) {
    Emit(line_, "overlap",
         "writes " + Word(address) + " again, which line " + std::to_string(earlier) +
             " wrote before: both records go out, and which one a loader keeps is its own; "
             "give each address one byte (one warning for the run of lines that write again "
             "from here)");
  }
  // The first byte that goes to 0000 after FFFF, in the record that runs past it or in one of
  // its own.
  const bool recordRunsPast =
      builder_.RecordAddress() + static_cast<std::size_t>(builder_.RecordCount()) == 0x10001;
  if (recordRunsPast || ranOn) {
    Emit(line_, "wrap",
         "gives the byte " + Byte(value) + " at 0000, since the address ran past FFFF" +
             (recordRunsPast ? ", in the record that starts at " + Word(builder_.RecordAddress()) +
                                   ", which loaders read in ways of their own"
                             : "") +
             "; keep the data at FFFF and below (an origin line :0000 right after FFFF starts "
             "no record of its own: the address is 0000 already)");
  }
}

void ListingChecker::Finish() { builder_.Finish(); }

namespace {

/// True for a line that a UTF-16 text makes: every other byte NUL.
bool LooksLikeUtf16(std::span<const std::uint8_t> line) {
  if (line.size() < 2) return false;
  bool odd = true;
  bool even = true;
  for (std::size_t i = 0; i < line.size(); ++i) (i % 2 == 0 ? even : odd) &= line[i] == 0;
  return odd || even;
}

/// True for a line of lone LFs that still gives what it seems to: a remark or a blank whose
/// pieces, each after an LF, would all be ignored lines too.
bool HarmlessLf(std::span<const std::uint8_t> line, LineKind kind) {
  if (kind != LineKind::Ignored) return false;
  for (auto piece = std::ranges::find(line, Lf); piece != line.end();
       piece = std::find(piece + 1, line.end(), Lf)) {
    const auto rest = std::span(piece + 1, line.end());
    const auto next = std::ranges::find(rest, Lf);
    const LineKind pieceKind = KindOfLine(std::span(rest.begin(), next));
    if (pieceKind != LineKind::Empty && pieceKind != LineKind::Ignored) return false;
  }
  return true;
}

}  // namespace

void ListingChecker::CheckLine(std::span<const std::uint8_t> line, LineKind kind,
                               std::uint16_t value, std::uint64_t skipped) {
  // A lone LF runs lines together: the file's one line-ends warning tells of it, from the first
  // line where that changes what the listing gives.
  const bool lf = std::ranges::find(line, Lf) != line.end();
  if (lf && harmfulLfLine_ == 0 && (skipped > 0 || !HarmlessLf(line, kind))) {
    harmfulLfLine_ = line_;
  }
  if (line_ == 1 && line.size() >= 2 &&
      ((line[0] == 0xFF && line[1] == 0xFE) || (line[0] == 0xFE && line[1] == 0xFF))) {
    notText_ = true;
    Emit(line_, "encoding",
         "the file is UTF-16 text (it starts with a UTF-16 byte order mark), and the "
         "converters, which read bytes, take next to nothing from it; save it as ASCII text");
    return;
  }
  if (LooksLikeUtf16(line)) {
    notText_ = true;
    Emit(line_, "encoding",
         "the file looks like UTF-16 text (every other byte of the line is NUL), and the "
         "converters, which read bytes, take next to nothing from it; save it as ASCII text");
    return;
  }
  if (line_ == 1 && line.size() >= 3 && line[0] == 0xEF && line[1] == 0xBB && line[2] == 0xBF) {
    Emit(line_, "encoding",
         "the file starts with a UTF-8 byte order mark, which makes line 1 an ignored line; "
         "save the file without one");
    return;
  }
  if ((kind != LineKind::Ignored || line[0] != ';') && std::ranges::find(line, 0) != line.end()) {
    Emit(line_, "encoding",
         Quote(line) +
             " holds a NUL byte, which is not text and counts as none of the line's "
             "digits; remove it");
    return;
  }
  if (lf) return;
  const auto text = WithoutTrailingBlanks(line);
  switch (kind) {
    case LineKind::Empty:
      return;
    case LineKind::Data:
    case LineKind::Origin:
    case LineKind::Start:
      if (skipped > 0) {
        Emit(line_, "long-line", LongLine(line, kind, value, skipped));
        return;
      }
      break;
    case LineKind::Ignored:
      break;
  }
  switch (kind) {
    case LineKind::Data:
      if (text.size() > 2 || !AllDigits(text)) Emit(line_, "data-text", DataText(line, value));
      return;
    case LineKind::Origin:
    case LineKind::Start:
      if (text.size() < 2 || text.size() > 5 || !AllDigits(text.subspan(1))) {
        Emit(line_, "address-text",
             AddressText(line, value, kind == LineKind::Origin ? "origin" : "start address"));
      }
      return;
    case LineKind::Ignored:
      CheckIgnoredLine(line, text);
      return;
    case LineKind::Empty:
      return;
  }
}

void ListingChecker::CheckIgnoredLine(std::span<const std::uint8_t> line,
                                      std::span<const std::uint8_t> text) {
  if (text.empty() || line[0] == ';') return;
  const auto indent =
      static_cast<std::size_t>(std::ranges::find_if_not(text, IsBlank) - text.begin());
  if (indent == 0) {
    Emit(line_, "ignored-text",
         Quote(line) +
             " is ignored and gives nothing, since it starts with none of a hex digit, ':', "
             "'$' or ';'; start a remark with ';', as one that starts with A to F is data");
    return;
  }
  // Blanks before what would be a line that gives something: a byte, alone or before a
  // remark, an origin or a start address. An indented word is a remark.
  const auto rest = text.subspan(indent);
  const std::size_t digits = LeadingDigits(rest);
  const auto after = rest.subspan(digits);
  const auto remark = std::ranges::find_if_not(after, IsBlank);
  const bool value = digits > 0 && digits <= 2 && (remark == after.end() || *remark == ';');
  const bool address = (rest[0] == ':' || rest[0] == '$') && rest.size() > 1 && IsHexDigit(rest[1]);
  if (value || address) {
    Emit(line_, "ignored-value",
         Quote(line) + " is ignored, since it starts with a " +
             (line[0] == '\t' ? "tab" : "blank") +
             " (the first byte alone decides what a line is): it gives nothing; start "
             "the line in its first column");
  }
}

void ListingChecker::CheckAfterEnd(std::uint64_t loneLf, std::uint64_t subLine,
                                   std::uint64_t afterEnd) {
  if (harmfulLfLine_ != 0) {
    Emit(harmfulLfLine_, "line-ends",
         (loneLf == 1 ? std::string("a lone LF byte does not")
                      : std::to_string(loneLf) + " lone LF bytes do not") +
             " end a line, only CR LF or CR does, so the lines around " +
             (loneLf == 1 ? "it" : "them") +
             " run together and only 255 bytes of a line count (Unix line ends?); " +
             std::string(LineEndsFix));
  }
  if (afterEnd > 0) {
    Emit(subLine, "after-end",
         "a Ctrl-Z (SUB) ends the listing here, and the " +
             (afterEnd == 1 ? std::string("byte after it is")
                            : std::to_string(afterEnd) + " bytes after it are") +
             " not read; remove the Ctrl-Z, or what follows it");
  }
  if (!gaveData_) {
    Emit(1, "empty",
         "the listing gives no data byte, so the converters write the end record alone; a "
         "data line starts with a hex digit in its first column");
  }
}

void ListingChecker::Emit(std::uint64_t line, std::string_view kind, std::string text) {
  sink_.Warn({line, kind, std::move(text)});
}

}  // namespace hexconv::lstcheck
