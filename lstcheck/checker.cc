// SPDX-License-Identifier: MIT
#include "lstcheck/checker.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "core/hex.h"
#include "core/listing_reader.h"
#include "core/text.h"
#include "frame/block_input.h"
#include "frame/record_formats.h"

namespace hexconv::lstcheck {

namespace {

/// How much of a file's start tells what kind of file it is.
constexpr std::size_t SampleSize = 4096;

/// A file as the listing reader reads it, with every byte tallied on the way: the lone LF
/// bytes, which the reader keeps in its lines or skips, and what follows a SUB, which it never
/// reads.
class ListingInput final : public BlockInput {
 public:
  using BlockInput::BlockInput;

  std::uint64_t LoneLf() const { return loneLf_; }
  /// The line in which the first SUB stands, 0 if there is none.
  std::uint64_t SubLine() const { return subLine_; }
  /// The bytes after the first SUB other than padding: SUB, NUL, CR, LF, blank and tab.
  std::uint64_t AfterEnd() const { return afterEnd_; }
  /// All the bytes after the first SUB.
  std::uint64_t AfterSub() const { return afterSub_; }
  /// The start of the first line of text after the first SUB, as far as a quote shows it.
  std::span<const std::uint8_t> Lost() const { return std::span(lost_.data(), lostSize_); }
  /// What matters of the lines' parts past their first 255 bytes, in the order of the lines.
  const std::vector<LineTail>& Tails() const { return tails_; }

 private:
  void Observe(std::span<const std::uint8_t> bytes) override {
    if (subLine_ != 0) {
      TallyAfterSub(bytes);
    } else {
      Tally(bytes);
    }
  }

  void Tally(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const std::uint8_t byte = bytes[i];
      // Most bytes are text in the part of a line that counts: a compare and a count.
      if (!IsLineByte[byte] || column_ >= ListingReader<>::MaxLineLength) {
        if (TallyOther(byte)) {
          TallyAfterSub(bytes.subspan(i + 1));
          return;
        }
        continue;
      }
      ++column_;
      afterCr_ = false;
    }
  }

  /// Whether a byte is neither CR, LF, SUB nor NUL.
  static constexpr std::array<bool, 256> IsLineByte = [] {
    std::array<bool, 256> table{};
    table.fill(true);
    for (const std::uint8_t byte : {Cr, Lf, Sub, std::uint8_t{0}}) table[byte] = false;
    return table;
  }();

  /// Any other byte before the first SUB; true at that SUB.
  bool TallyOther(std::uint8_t byte) {
    if (byte == Cr || byte == Sub) {
      if (byte == Cr) ++lineEnds_;
      column_ = 0;
      nuls_ = 0;
      lfSeen_ = false;
      textEnded_ = false;
      afterCr_ = byte == Cr;
      if (byte == Sub) subLine_ = lineEnds_ + 1;
      return byte == Sub;
    }
    const bool loneLf = byte == Lf && !afterCr_;
    afterCr_ = false;
    if (byte == Lf && !loneLf) return false;
    if (loneLf) ++loneLf_;
    // Only a line's part past its first 255 bytes needs a look here; the checker sees the rest.
    if (column_ >= ListingReader<>::MaxLineLength) TallyTail(byte, loneLf);
    if (byte == 0 && nuls_ == column_) ++nuls_;
    ++column_;
    return false;
  }

  /// The bytes after the first SUB.
  void TallyAfterSub(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) {
      ++afterSub_;
      if (!IsPadding(byte)) ++afterEnd_;
      if (afterEnd_ > 0 && !lostEnded_) {
        lostEnded_ = byte == Cr || byte == Lf || lostSize_ == lost_.size();
        if (!lostEnded_) lost_[lostSize_++] = byte;
      }
    }
  }

  /// A byte past the 255 that count of the current line.
  void TallyTail(std::uint8_t byte, bool loneLf) {
    const std::uint64_t line = lineEnds_ + 1;
    const auto tail = [&]() -> LineTail& {
      if (tails_.empty() || tails_.back().line != line) tails_.push_back({line});
      return tails_.back();
    };
    if (lfSeen_ && !loneLf) {
      if (IsHexDigit(byte) || byte == ':' || byte == '$') tail().lfGives = true;
      lfSeen_ = false;
    }
    if (loneLf) lfSeen_ = true;
    // The text after leading NULs that fill the part that counts, up to its CR or LF.
    if (nuls_ >= ListingReader<>::MaxLineLength && byte != 0 && !textEnded_) {
      LineTail& t = tail();
      if (t.nuls == 0) t.nuls = nuls_;
      textEnded_ = byte == Lf;
      if (!textEnded_) {
        if (t.size < t.text.size()) t.text[t.size++] = byte;
        if (IsHexDigit(byte)) {
          t.value = static_cast<std::uint16_t>(t.value << 4U | HexDigitValue(byte));
        }
      }
    }
  }

  // Every CR ends exactly one line, so the line of the SUB is one more than the CRs before it.
  std::uint64_t lineEnds_ = 0;
  bool afterCr_ = false;  // the last byte was a CR
  std::uint64_t loneLf_ = 0;
  std::uint64_t subLine_ = 0;
  std::uint64_t afterEnd_ = 0;
  std::uint64_t afterSub_ = 0;
  std::array<std::uint8_t, 41> lost_{};  // one more than Quote shows, for its "..."
  std::size_t lostSize_ = 0;
  bool lostEnded_ = false;
  // Of the current line: its bytes so far, its leading NULs, a lone LF past byte 255 whose
  // next byte is still to come, and the end of the text after the NULs.
  std::uint64_t column_ = 0;
  std::uint64_t nuls_ = 0;
  bool lfSeen_ = false;
  bool textEnded_ = false;
  std::vector<LineTail> tails_;
};

/// The line as a user would type it, in quotes: bytes that do not print as \xNN, a tab as
/// \t, and a long line cut short.
std::string Quote(std::span<const std::uint8_t> line) {
  constexpr std::size_t Most = 40;
  std::string text = "'";
  for (const std::uint8_t byte : line.first(std::min(line.size(), Most))) {
    if (byte == '\t') {
      text += "\\t";
    } else if (byte < 0x20 || byte >= 0x7F || byte == '\\') {
      text += "\\x" + ByteText(byte);
    } else {
      text += static_cast<char>(byte);
    }
  }
  if (line.size() > Most) text += "...";
  return text + "'";
}

/// What a line of `kind` whose value is `value` gives, as the warnings say it.
std::string Gives(LineKind kind, std::uint16_t value) {
  if (kind == LineKind::Data) return "gives the byte " + ByteText(value);
  if (kind == LineKind::Origin) return "sets the origin to " + WordText(value);
  if (kind == LineKind::Start) return "sets the start address to " + WordText(value);
  return "gives nothing";
}

/// What a line of `kind` whose value is `value`, quoted as `quoted`, would give and does not:
/// "loses the origin 0100 that ':0100' would set".
std::string Loses(LineKind kind, std::uint16_t value, const std::string& quoted) {
  if (kind == LineKind::Data)
    return "loses the byte " + ByteText(value) + " that " + quoted + " would give";
  return "loses the " + std::string(kind == LineKind::Origin ? "origin " : "start address ") +
         WordText(value) + " that " + quoted + " would set";
}

/// "give no data byte from it", or how many the converters give.
std::string DataBytesGiven(std::uint64_t count) {
  if (count == 0) return "give no data byte from it";
  return "give " + CountOf(count, "data byte") + " from it";
}

bool GivesSomething(LineKind kind) {
  return kind == LineKind::Data || kind == LineKind::Origin || kind == LineKind::Start;
}

bool IsDecimal(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }

/// `text` from its first byte that is not a blank or a tab.
std::span<const std::uint8_t> WithoutIndent(std::span<const std::uint8_t> text) {
  return std::span(std::ranges::find_if_not(text, IsBlank), text.end());
}

/// The number of leading hex digits of `text`.
std::size_t LeadingDigits(std::span<const std::uint8_t> text) {
  std::size_t count = 0;
  while (count < text.size() && IsHexDigit(text[count])) ++count;
  return count;
}

bool AllDigits(std::span<const std::uint8_t> text) { return LeadingDigits(text) == text.size(); }

/// The first word of `text`: its bytes up to a blank, a tab, a comma or a semicolon.
std::span<const std::uint8_t> FirstWord(std::span<const std::uint8_t> text) {
  const auto end = std::ranges::find_if(
      text, [](std::uint8_t byte) { return IsBlank(byte) || byte == ',' || byte == ';'; });
  return std::span(text.begin(), end);
}

/// What follows the first word of `text`, from its next byte that is not a blank.
std::span<const std::uint8_t> AfterFirstWord(std::span<const std::uint8_t> text) {
  return WithoutIndent(text.subspan(FirstWord(text).size()));
}

/// A number as people write one in a listing: hex digits, with 0x before them or h after them
/// or neither.
struct Number {
  std::size_t digits = 0;  ///< How many hex digits it has; 0 for a word that is no number.
  bool marked = false;     ///< With 0x or h, or with a decimal digit among its digits.
  std::uint16_t value = 0;
};

Number NumberOf(std::span<const std::uint8_t> word) {
  bool marked = false;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word = word.subspan(2);
    marked = true;
  } else if (word.size() > 1 && (word.back() == 'h' || word.back() == 'H')) {
    word = word.first(word.size() - 1);
    marked = true;
  }
  if (word.empty() || !AllDigits(word)) return {};
  return {word.size(), marked || std::ranges::any_of(word, IsDecimal), ParseHex(word)};
}

/// Whether an indented line's text (without its indent) is meant as a value: a number that
/// shows itself one (with a decimal digit, 0x or h), or one or two hex letters with nothing
/// after them but a comma, a remark or another number; or ':' or '$' before a hex digit. Any
/// other indented line is taken for a remark: "ADD A,B", "BE CAREFUL", "; note".
bool MeantAsValue(std::span<const std::uint8_t> text) {
  if (text[0] == ':' || text[0] == '$') {
    const auto rest = WithoutIndent(text.subspan(1));
    return !rest.empty() && IsHexDigit(rest[0]);
  }
  const Number number = NumberOf(FirstWord(text));
  if (number.digits == 0) return false;
  const auto after = AfterFirstWord(text);
  const bool alone =
      after.empty() || after[0] == ',' || after[0] == ';' || NumberOf(FirstWord(after)).digits > 0;
  // A digit alone before words counts things: "2 bytes: address of handler".
  if (number.marked && number.digits >= 2) return true;
  return number.digits <= 2 && alone;
}

/// The number of a line of '#' and a number alone, with '$' or not: "#05", "#$05", "#3Eh ;".
std::optional<Number> HashValue(std::span<const std::uint8_t> text) {
  auto rest = text.subspan(1);
  if (!rest.empty() && rest[0] == '$') rest = rest.subspan(1);
  const Number number = NumberOf(FirstWord(rest));
  const auto after = AfterFirstWord(rest);
  if (number.digits == 0 || (!after.empty() && after[0] != ';')) return std::nullopt;
  return number;
}

bool GivesItself(std::span<const std::uint8_t> text);

/// Whether `text` as a line of its own gives what it plainly means, with no warning.
bool PlainLine(std::span<const std::uint8_t> text) {
  text = WithoutTrailingBlanks(text);
  const LineKind kind = KindOfLine(text);
  if (kind == LineKind::Data) {
    return (text.size() <= 2 && AllDigits(text)) || GivesItself(text);
  }
  // Else MeantAsValue has found ':' or '$' and a hex digit: an origin or a start line.
  return text.size() <= 5 && AllDigits(text.subspan(1));
}

/// Whether `word` is an assembler's directive for bytes, such as DB, which starts with a hex
/// digit and so makes a data line.
bool IsByteDirective(std::span<const std::uint8_t> word) {
  std::string upper;
  for (const std::uint8_t byte : word) {
    upper += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
  }
  return upper == "DB" || upper == "DEFB" || upper == "DC.B";
}

/// The numbers of `text` and nothing else, separated by blanks or commas: how many there
/// are, or 0 if the text is more than that; and whether each is a byte's two digits at most.
std::size_t NumbersOnly(std::span<const std::uint8_t> text, bool* bytes = nullptr) {
  std::size_t count = 0;
  if (bytes != nullptr) *bytes = true;
  while (!text.empty()) {
    const auto word = FirstWord(text);
    const std::size_t digits = NumberOf(word).digits;
    if (digits == 0) return 0;
    if (bytes != nullptr && digits > 2) *bytes = false;
    ++count;
    text = text.subspan(word.size());
    while (!text.empty() && (IsBlank(text[0]) || text[0] == ',')) text = text.subspan(1);
  }
  return count;
}

constexpr std::string_view RemarkFix = "put a remark on a line of its own that starts with ';'";

constexpr std::string_view HexlistFix = "hexlist reads a hex file into a listing";

/// Whether a data line's text, without its trailing blanks, is a number alone that gives
/// itself, in another notation than two digits: 0x3E, 3Eh, 0C9h, 3E, (DataText says nothing).
bool GivesItself(std::span<const std::uint8_t> text) {
  const auto word = FirstWord(text);
  if (AllDigits(text) || IsByteDirective(word) || NumbersOnly(text) > 1) return false;
  const Number first = NumberOf(word);
  const auto after = AfterFirstWord(text);
  // Of a byte's value: more than two digits have 0x, h or a decimal digit, or are above FF.
  return first.digits > 0 && first.value <= 0xFF &&
         (after.empty() || (after.size() == 1 && after[0] == ','));
}

/// What a data line of text other than one or two digits gives, and the fix; for a line that
/// does not give what it plainly means (GivesItself).
std::string DataText(std::span<const std::uint8_t> line, std::span<const std::uint8_t> text,
                     std::uint16_t value) {
  const std::string quoted = Quote(line);
  const std::string byte = ByteText(value);
  const std::string oneByte = quoted + " gives the one byte " + byte;
  if (AllDigits(text)) {
    if (text.size() == 4 && std::ranges::any_of(text, IsDecimal)) {
      const std::string digits(text.begin(), text.end());
      return oneByte + ", from its last two hex digits: it may be the origin line :" + digits +
             " without its ':', or the two bytes " + digits.substr(0, 2) + " and " +
             digits.substr(2) +
             " on one line; write an origin after ':', and each byte on a "
             "line of its own";
    }
    return oneByte +
           ": a data line gives the value of its last two hex digits; write each byte on a "
           "line of its own";
  }
  const auto word = FirstWord(text);
  if (IsByteDirective(word)) {
    const std::string directive(word.begin(), word.end());
    return quoted + " gives the byte " + byte + ", from the last two of its hex digits, which " +
           "include those of " + directive + "; write the byte's hex digits alone, without " +
           directive;
  }
  const Number first = NumberOf(word);
  bool bytes = true;
  if (const std::size_t numbers = NumbersOnly(text, &bytes); numbers > 1) {
    // A dump's words (od, hexdump) are numbers of more than a byte.
    return oneByte + ": it is " + std::to_string(numbers) + (bytes ? " bytes" : " numbers") +
           " on one line, and only the last two hex digits of a line count; write each "
           "byte on a line of its own";
  }
  // A number of a byte's value with more after it (GivesItself has said no to it alone).
  if (first.digits > 0 && first.value <= 0xFF) {
    std::string result = quoted + " gives the byte " + byte;
    if ((first.value & 0xFFU) != (value & 0xFFU)) result += ", not " + ByteText(first.value);
    return result + ": every hex digit on a data line counts, those of a remark too; " +
           std::string(RemarkFix);
  }
  return quoted + " is a data line, since it starts with a hex digit, and gives the byte " + byte +
         "; write a data byte as its hex digits alone, and start a remark with ';'";
}

/// What an origin or a start line of text other than one to four digits sets, and the fix.
std::string AddressText(std::span<const std::uint8_t> line, std::uint16_t value,
                        std::string_view what) {
  const std::string quoted = Quote(line);
  const std::string sets = quoted + " sets the " + std::string(what) + " to " + WordText(value);
  const auto text = WithoutTrailingBlanks(line.subspan(1));
  if (text.empty()) {
    return sets + ": the line holds no hex digit; write the address after the '" +
           static_cast<char>(line[0]) + "', as in " + static_cast<char>(line[0]) + "0100";
  }
  if (AllDigits(text)) {
    return sets + ": an address is the last four hex digits on its line; write four at most";
  }
  const std::size_t digits = LeadingDigits(text);
  if (digits > 0 && IsBlank(text[digits])) {
    std::string result = sets;
    const std::uint16_t meant = ParseHex(text.first(digits));
    if (meant != value) result += ", not " + WordText(meant);
    return result + ": every hex digit on the line counts, those of a remark too; " +
           std::string(RemarkFix);
  }
  return sets +
         ": every byte but the hex digits is passed over; write the address as its hex "
         "digits alone, right after the '" +
         static_cast<char>(line[0]) + "'";
}

/// True for a line of lone LFs that gives what its pieces would give as lines of their own:
/// a remark whose pieces are all remarks too, or a line whose one piece that gives something
/// gives the same.
bool LfChangesNothing(std::span<const std::uint8_t> line, LineKind kind, std::uint16_t value) {
  const bool gives = kind == LineKind::Data || kind == LineKind::Origin || kind == LineKind::Start;
  bool piecesGive = false;
  for (auto piece = line.begin();;) {
    const auto end = std::find(piece, line.end(), Lf);
    const auto text = std::span(piece, end);
    const LineKind pieceKind = KindOfLine(text);
    if (pieceKind != LineKind::Empty && pieceKind != LineKind::Ignored) {
      const std::uint16_t pieceValue = ParseHex(text);
      const bool same =
          pieceKind == kind &&
          (kind == LineKind::Data ? (pieceValue & 0xFFU) == (value & 0xFFU) : pieceValue == value);
      if (piecesGive || !same) return false;
      piecesGive = true;
    }
    if (end == line.end()) break;
    piece = end + 1;
  }
  return piecesGive == gives;
}

/// Whether `line` starts with a UTF-8 byte order mark.
bool StartsWithUtf8Mark(std::span<const std::uint8_t> line) {
  return line.size() >= 3 && line[0] == 0xEF && line[1] == 0xBB && line[2] == 0xBF;
}

/// The lines of the start of a file, split at CR and LF alike, empty ones left out; the last
/// one too when the file goes on past the start, since it may be cut.
std::vector<std::span<const std::uint8_t>> SampleLines(std::span<const std::uint8_t> start,
                                                       bool whole) {
  std::vector<std::span<const std::uint8_t>> lines;
  auto begin = start.begin();
  for (auto byte = start.begin(); byte != start.end(); ++byte) {
    if (*byte != Cr && *byte != Lf) continue;
    if (byte != begin) lines.emplace_back(begin, byte);
    begin = byte + 1;
  }
  if (whole && begin != start.end()) lines.emplace_back(begin, start.end());
  return lines;
}

/// The kind of file that each of the RecordFormats is, in the order of their rows.
constexpr std::array<FileKind, 2> RecordFileKinds = {FileKind::IntelHex, FileKind::SRecords};
static_assert(RecordFileKinds.size() == RecordFormats::LineParsers.size(),
              "each record format needs its kind of file, and its warning in CheckWholeFile");

/// The kind of file whose every line has its format's frame, if any.
std::optional<FileKind> RecordsOf(std::span<const std::span<const std::uint8_t>> lines) {
  for (std::size_t format = 0; format < RecordFileKinds.size(); ++format) {
    const auto parse = RecordFormats::LineParsers[format];
    if (std::ranges::all_of(lines, [&](auto line) { return parse(line).framed; })) {
      return RecordFileKinds[format];
    }
  }
  return std::nullopt;
}

/// Whether `text` starts with an address as assemblers list it, four or six hex digits with
/// a colon, an h or a blank after them, then perhaps a one-digit count of includes (ca65),
/// then bytes: "0100 3E05", "0100:3E05", "0100h 3E 05", "000200  1  A9 05".
bool StartsWithAddressAndBytes(std::span<const std::uint8_t> text) {
  const std::size_t address = LeadingDigits(text);
  if (address != 4 && address != 6) return false;
  auto rest = text.subspan(address);
  if (!rest.empty() && (rest[0] == 'h' || rest[0] == 'H')) rest = rest.subspan(1);
  if (!rest.empty() && rest[0] == ':') {
    rest = rest.subspan(1);
  } else if (rest.empty() || !IsBlank(rest[0])) {
    return false;
  }
  rest = WithoutIndent(rest);
  if (const auto word = FirstWord(rest); word.size() == 1 && IsDecimal(word[0])) {
    rest = AfterFirstWord(rest);
  }
  const auto bytes = FirstWord(rest);
  return bytes.size() >= 2 && bytes.size() % 2 == 0 && AllDigits(bytes);
}

/// A line of an assembler's listing: perhaps a line number, then an address and the bytes it
/// assembled, as "0100 3E05  LD A,5". A line number is short: an offset of seven digits or
/// more is a dump's (od, hexdump), whose words are no address.
bool IsAssemblerLine(std::span<const std::uint8_t> line) {
  const auto text = WithoutIndent(line);
  if (StartsWithAddressAndBytes(text)) return true;
  constexpr std::size_t LongestNumber = 6;
  const auto number = FirstWord(text);
  return !number.empty() && number.size() <= LongestNumber &&
         std::ranges::all_of(number, IsDecimal) && StartsWithAddressAndBytes(AfterFirstWord(text));
}

/// A line of an assembler's listing with no bytes: an address alone, or before source
/// ("0000\t\t; boot", "010d"), or indented with a line number or an address first and more
/// after it ("   12 ; boot", "      000100     3  .org 0x0100"). Never empty: SampleLines
/// leaves empty lines out.
bool IsListedSourceLine(std::span<const std::uint8_t> line) {
  const auto text = WithoutIndent(line);
  const auto word = FirstWord(text);
  if (!IsBlank(line[0])) {
    return (word.size() == 4 || word.size() == 6) && AllDigits(word) &&
           (word.size() == text.size() || IsBlank(text[word.size()]));
  }
  return !word.empty() && AllDigits(word) && std::ranges::any_of(word, IsDecimal) &&
         !AfterFirstWord(text).empty();
}

/// Whether the bytes of `sample` at one parity are all NUL and those at the other nearly never,
/// over several lines: UTF-16 text without a byte order mark.
bool LooksLikeUtf16(std::span<const std::uint8_t> sample) {
  constexpr std::size_t FewestLines = 2;
  constexpr std::size_t FewestPairs = 8;
  const std::size_t pairs = sample.size() / 2;
  if (pairs < FewestPairs) return false;
  for (const std::size_t zero : {std::size_t{0}, std::size_t{1}}) {
    std::size_t zeros = 0;
    std::size_t text = 0;
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < pairs; ++i) {
      const std::uint8_t other = sample[2 * i + 1 - zero];
      zeros += sample[2 * i + zero] == 0 ? 1 : 0;
      text += other != 0 ? 1 : 0;
      lineEnds += other == Cr ? 1 : 0;
    }
    // Nine in ten, so that a few characters beyond Latin-1 do not hide it.
    if (lineEnds >= FewestLines && zeros * 10 >= pairs * 9 && text * 10 >= pairs * 9) return true;
  }
  return false;
}

}  // namespace

FileKind KindOfFile(std::span<const std::uint8_t> start, bool whole) {
  if (start.size() >= 2 &&
      ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF))) {
    return FileKind::Utf16WithMark;
  }
  if (LooksLikeUtf16(start)) return FileKind::Utf16;
  const auto lines = SampleLines(start, whole);
  if (lines.empty()) return FileKind::Listing;
  if (const std::optional<FileKind> records = RecordsOf(lines)) return *records;
  // An assembler's listing also has lines of source alone, and headings.
  constexpr std::size_t FewestLines = 3;
  const auto assembled = static_cast<std::size_t>(std::ranges::count_if(lines, IsAssemblerLine));
  const auto listed = static_cast<std::size_t>(std::ranges::count_if(
      lines, [](auto line) { return IsListedSourceLine(line) && !IsAssemblerLine(line); }));
  if (assembled >= FewestLines && (assembled + listed) * 2 >= lines.size()) {
    return FileKind::Assembler;
  }
  return FileKind::Listing;
}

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
    text += WordText(static_cast<std::uint16_t>(first)) + "-" +
            WordText(static_cast<std::uint16_t>(address - 1)) + "\t" +
            std::to_string(address - first) + "\n";
  }
  return text + "start " + WordText(startAddress_) + "\n";
}

FileRead ListingChecker::Check(InputFile& file) {
  ListingInput input(file);
  fileKind_ = KindOfFile(input.Start(SampleSize), input.Ended());
  // A file that is no listing is checked as one when its warning is not shown.
  const bool utf16 = fileKind_ == FileKind::Utf16 || fileKind_ == FileKind::Utf16WithMark;
  if (!sink_.Shown(utf16 ? Kind::Encoding : Kind::NotListing)) fileKind_ = FileKind::Listing;
  tails_ = &input.Tails();
  ListingReader reader(input);
  ConvertListing<ReadPath::LineByLine>(reader, lines_, lines_);
  if (input.SubLine() != 0) input.Drain();
  if (shortStartLine_ != 0) SettleShortStart(false);
  tails_ = nullptr;
  if (input.Failed()) return input.Read();
  CheckWholeFile(fileKind_, input.LoneLf(), input.SubLine(),
                 input.AfterEnd() > 0 ? input.AfterSub() : 0, input.Lost());
  return {};
}

void ListingChecker::Reset() {
  map_.Clear();
  builder_.Reset();
  line_ = 0;
  skipped_ = 0;
  dataBytes_ = 0;
  notText_ = fileKind_ != FileKind::Listing;
  harmfulLfLine_ = 0;
  lastDataAddress_ = 0;
  originSinceData_ = false;
  writtenBy_.fill(0);
  overlap_ = {};
  nextTail_ = 0;
  startLine_ = 0;
  startAddress_ = 0;
  shortStartLine_ = 0;
  held_.clear();
}

void ListingChecker::TakeLine(std::uint64_t line, LineKind kind, const ListingReader<>& reader) {
  line_ = line;
  const std::uint64_t skipped = reader.SkippedBytes() - skipped_;
  skipped_ = reader.SkippedBytes();
  if (notText_) return;
  if (shortStartLine_ != 0 && GivesSomething(kind)) SettleShortStart(kind == LineKind::Data);
  CheckLine(reader.LineText(), kind, reader.LineValue(), skipped);
  if (kind == LineKind::Start) {
    startLine_ = line_;
    startAddress_ = reader.LineValue();
  }
}

const LineTail* ListingChecker::TailOfLine() {
  const std::vector<LineTail>& tails = *tails_;
  while (nextTail_ < tails.size() && tails[nextTail_].line < line_) ++nextTail_;
  return nextTail_ < tails.size() && tails[nextTail_].line == line_ ? &tails[nextTail_] : nullptr;
}

void ListingChecker::SetOrigin(std::uint16_t address) {
  builder_.SetOrigin(address);
  originSinceData_ = true;
}

void ListingChecker::PutByte(std::uint16_t value) {
  const std::uint16_t address = builder_.CurrentAddress();
  builder_.PutByte(value);
  const bool ranOn = dataBytes_ > 0 && !originSinceData_ && lastDataAddress_ == 0xFFFF;
  ++dataBytes_;
  originSinceData_ = false;
  lastDataAddress_ = address;
  // The same byte again changes nothing that a loader could choose between.
  const auto byte = static_cast<std::uint8_t>(value & 0xFFU);
  const std::uint64_t earlier = byteAt_[address] == byte ? 0 : writtenBy_[address];
  writtenBy_[address] = line_;
  byteAt_[address] = byte;
  if (notText_) return;
  // One warning for a run of bytes written again, at its first line.
  const bool goesOn = overlap_.count > 0 && earlier != 0 &&
                      static_cast<std::uint16_t>(overlap_.first + overlap_.count) == address;
  overlap_ = earlier == 0 ? Overlap{}
             : goesOn     ? Overlap{overlap_.first, overlap_.count + 1}
                          : Overlap{address, 1};
  if (earlier != 0 && !goesOn) {
    Emit(line_, Kind::Overlap, [&] {
      return "writes " + WordText(address) + " again, which line " + std::to_string(earlier) +
             " wrote before: both records go out, and which one a loader keeps is its own "
             "choice; give each address one byte (one warning for the run of lines that write "
             "again from here)";
    });
  }
  // The first byte that goes to 0000 after FFFF, in the record that runs past it or in one of
  // its own.
  const bool recordRunsPast =
      builder_.RecordAddress() + static_cast<std::size_t>(builder_.RecordCount()) == 0x10001;
  if (recordRunsPast || ranOn) {
    Emit(line_, Kind::Wrap, [&] {
      std::string text =
          "gives the byte " + ByteText(value) + " at 0000, since the address ran past FFFF";
      if (recordRunsPast) {
        text += ", in the record that starts at " + WordText(builder_.RecordAddress()) +
                ", which loaders read in ways of their own";
      }
      return text +
             "; keep the data at FFFF and below (an origin line :0000 right after FFFF starts "
             "no record of its own: the address is 0000 already)";
    });
  }
}

void ListingChecker::CheckLine(std::span<const std::uint8_t> line, LineKind kind,
                               std::uint16_t value, std::uint64_t skipped) {
  // A lone LF runs lines together: the file's one line-ends warning tells of it, from the first
  // line where that changes what the listing gives, in the part that counts or past it.
  const bool lf = std::ranges::find(line, Lf) != line.end();
  const LineTail* const tail = skipped > 0 ? TailOfLine() : nullptr;
  const bool lfHides = (lf && (skipped > 0 || !LfChangesNothing(line, kind, value))) ||
                       (tail != nullptr && tail->lfGives);
  if (lfHides && harmfulLfLine_ == 0) harmfulLfLine_ = line_;
  // Then the first of these that the line has: bytes that are not text, lone LFs, a length
  // past 255, then what its kind of line may hold. A UTF-8 byte order mark that loses nothing
  // is passed over, and the text after it checked.
  if (StartsWithUtf8Mark(line)) {
    const auto rest = line.subspan(3);
    const auto piece = std::span(rest.begin(), std::ranges::find(rest, Lf));
    if (const LineKind meant = KindOfLine(piece); GivesSomething(meant)) {
      const bool first = line_ == 1;
      Emit(line_, Kind::Encoding, [&] {
        return std::string(first ? "the file starts with a UTF-8 byte order mark, which makes "
                                   "line 1 an ignored line"
                                 : "the line starts with a UTF-8 byte order mark, in the middle "
                                   "of the file (files joined together?), which makes it an "
                                   "ignored line") +
               ": it gives nothing, and " + Loses(meant, ParseHex(piece), Quote(piece)) +
               (first ? "; save the file without one" : "; remove the byte order mark");
      });
      return;
    }
    if (line_ != 1) {
      Emit(line_, Kind::Encoding, [&] {
        return "the line starts with a UTF-8 byte order mark, in the middle of the file (files "
               "joined together?), which here loses nothing, since the line is ignored without "
               "it too; remove the byte order mark";
      });
    }
    line = rest;
    kind = KindOfLine(rest);
    marked_ = true;
  }
  const bool done = CheckNul(line, kind, value, skipped) || lfHides;
  if (done) {
    marked_ = false;
    return;
  }
  // A line that its LFs change nothing in is checked without those at its end, and a piece
  // between them as a line of its own.
  while (!line.empty() && line.back() == Lf) line = line.first(line.size() - 1);
  if (std::ranges::find(line, Lf) != line.end()) {
    CheckPieces(line, kind, value);
  } else {
    CheckText(line, kind, value, skipped);
  }
  marked_ = false;
}

std::string ListingChecker::QuoteOf(std::span<const std::uint8_t> text) const {
  // The mark stands just before the text, in the line that the reader holds.
  return Quote(marked_ ? std::span(text.data() - 3, text.size() + 3) : text);
}

std::string ListingChecker::StartsWith(std::string_view what) const {
  return " starts with " + std::string(marked_ ? "a UTF-8 byte order mark and " : "") +
         std::string(what);
}

void ListingChecker::CheckText(std::span<const std::uint8_t> line, LineKind kind,
                               std::uint16_t value, std::uint64_t skipped) {
  if (skipped > 0 && GivesSomething(kind)) {
    Emit(line_, Kind::LongLine, [&] {
      return "the line is " + std::to_string(line.size() + skipped) +
             " bytes long and only its first " + std::to_string(ListingReader<>::MaxLineLength) +
             " count: it " + Gives(kind, value) + "; keep a line to one value";
    });
    return;
  }
  if (kind == LineKind::Data) {
    CheckDataLine(line, value);
  } else if (kind == LineKind::Ignored) {
    CheckIgnoredLine(line);
  } else if (kind == LineKind::Start) {
    CheckStartLine(line, value);
  } else if (kind != LineKind::Empty) {
    CheckAddressLine(line, kind, value);
  }
}

void ListingChecker::CheckPieces(std::span<const std::uint8_t> line, LineKind kind,
                                 std::uint16_t value) {
  // LfChangesNothing has made sure that one piece at most gives something, and what the line
  // gives; the others are remarks then.
  const bool gives = GivesSomething(kind);
  for (auto piece = line.begin();;) {
    const auto end = std::find(piece, line.end(), Lf);
    const auto text = std::span(piece, end);
    const LineKind pieceKind = KindOfLine(text);
    // Of a line that gives nothing, a piece that may be a value that is lost: indented, or
    // after a '#'.
    const bool mayBeValue = !gives && !text.empty() && (IsBlank(text[0]) || text[0] == '#');
    if (pieceKind != LineKind::Empty && ((gives && GivesSomething(pieceKind)) || mayBeValue)) {
      CheckText(text, pieceKind, value, 0);
    }
    if (end == line.end()) break;
    piece = end + 1;
  }
}

void ListingChecker::CheckStartLine(std::span<const std::uint8_t> line, std::uint16_t value) {
  CheckAddressLine(line, LineKind::Start, value);
  if (startLine_ != 0 && value != startAddress_) {
    Emit(line_, Kind::AddressText, [&] {
      return Quote(line) + " sets the start address to " + WordText(value) + ", in place of " +
             WordText(startAddress_) + " that line " + std::to_string(startLine_) +
             " set: the last start line alone counts; keep one start line";
    });
  }
  const auto text = WithoutTrailingBlanks(line.subspan(1));
  if (!text.empty() && text.size() <= 2 && AllDigits(text)) {
    // Said only once a data line follows it (SettleShortStart), and so held until then.
    shortStartLine_ = line_;
    shortStartText_ = Quote(line) + " sets the start address to " + WordText(value) +
                      " and gives no byte, though a data line follows: '$' starts a start "
                      "line, not a hex number as in 6502 assembly; write a byte as its digits "
                      "alone (" +
                      ByteText(value) + "), and a start address with four digits ($" +
                      WordText(value) + ")";
  }
}

void ListingChecker::SettleShortStart(bool byteFollows) {
  const std::uint64_t line = shortStartLine_;
  shortStartLine_ = 0;
  if (byteFollows) {
    sink_.Warn({line, Kind::AddressText, std::move(shortStartText_)});
    startLine_ = 0;  // a byte, not a start address that a later one replaces
  }
  for (const Warning& warning : held_) sink_.Warn(warning);
  held_.clear();
}

bool ListingChecker::CheckNul(std::span<const std::uint8_t> line, LineKind kind,
                              std::uint16_t value, std::uint64_t skipped) {
  if (std::ranges::find(line, 0) == line.end() || line[0] == ';') return false;
  if (line[0] != 0) {
    Emit(line_, Kind::Encoding, [&] {
      return QuoteOf(line) +
             " holds a NUL byte, which is not text and counts as none of the line's digits: "
             "it " +
             Gives(kind, value) + "; remove it";
    });
    return true;
  }
  // A line of NUL padding, or NULs before a remark, loses nothing.
  const auto rest =
      std::span(std::ranges::find_if(line, [](std::uint8_t b) { return b != 0; }), line.end());
  const LineKind meant = KindOfLine(rest);
  if (GivesSomething(meant)) {
    Emit(line_, Kind::Encoding, [&] {
      return QuoteOf(line) + StartsWith("a NUL byte") +
             ", which makes the whole line ignored: it gives nothing, and " +
             Loses(meant, ParseHex(rest), Quote(rest)) +
             (marked_ ? "; remove the byte order mark and the NUL" : "; remove the NUL");
    });
  }
  // Padding that fills the part of the line that counts hides the text after it. Such a line
  // has a tail only from a byte past the NULs that is none, which gives the tail its text.
  const LineTail* const tail = rest.empty() && skipped > 0 ? TailOfLine() : nullptr;
  if (tail != nullptr) {
    const auto text = std::span(tail->text.data(), tail->size);
    if (const LineKind hidden = KindOfLine(text); GivesSomething(hidden)) {
      Emit(line_, Kind::Encoding, [&] {
        return "the line starts with " + CountOf(tail->nuls, "NUL byte") +
               " and no line end after them, which makes the whole line ignored: it gives "
               "nothing, and " +
               Loses(hidden, tail->value, Quote(text)) +
               "; end the padding with a line end, or remove it";
      });
    }
  }
  return true;
}

void ListingChecker::CheckDataLine(std::span<const std::uint8_t> line, std::uint16_t value) {
  const auto text = WithoutTrailingBlanks(line);
  if ((text.size() <= 2 && AllDigits(text)) || GivesItself(text)) return;
  Emit(line_, Kind::DataText, [&] { return DataText(line, text, value); });
}

void ListingChecker::CheckAddressLine(std::span<const std::uint8_t> line, LineKind kind,
                                      std::uint16_t value) {
  const auto text = WithoutTrailingBlanks(line);
  if (text.size() >= 2 && text.size() <= 5 && AllDigits(text.subspan(1))) return;
  Emit(line_, Kind::AddressText, [&] {
    return AddressText(line, value, kind == LineKind::Origin ? "origin" : "start address");
  });
}

void ListingChecker::CheckIgnoredLine(std::span<const std::uint8_t> line) {
  const auto text = WithoutTrailingBlanks(line);
  if (text.empty() || line[0] == ';') return;
  if (line[0] == '#') {
    if (const std::optional<Number> number = HashValue(text)) {
      Emit(line_, Kind::IgnoredValue, [&] {
        std::string fix = "write a byte as its hex digits alone, in the first column";
        if (number->value <= 0xFF) {
          fix = "write the byte as " + ByteText(number->value) + ", in the first column";
        }
        return QuoteOf(line) +
               " is ignored, as every line that starts with none of a hex digit, ':', '$' or "
               "';' is: it gives nothing, though a '#' before a number marks a value to an "
               "assembler; " +
               fix;
      });
      return;
    }
    Emit(line_, Kind::HashRemark, [&] {
      return QuoteOf(line) +
             " is ignored, as every line that starts with none of a hex digit, ':', '$' or ';' "
             "is: a remark that starts with '#' is safe, but ';' is the listing's own";
    });
    return;
  }
  const auto rest = WithoutIndent(text);
  if (rest.size() == text.size()) {
    Emit(line_, Kind::IgnoredText, [&] {
      return QuoteOf(line) +
             " is ignored and gives nothing, since it starts with none of a hex digit, ':', "
             "'$' or ';'; start a remark with ';', as one that starts with A to F is data";
    });
    return;
  }
  if (MeantAsValue(rest)) {
    Emit(line_, Kind::IgnoredValue, [&] {
      return QuoteOf(line) + " is ignored, since it" +
             StartsWith(line[0] == '\t' ? "a tab" : "a blank") +
             " (the first byte alone decides what a line is): it gives nothing; " +
             (marked_ ? "remove the byte order mark, and " : "") +
             // Never the advice that would make another slip of it.
             (PlainLine(rest) ? "start the line in its first column"
                              : "write the value alone in the first column, and a remark on "
                                "a line of its own that starts with ';'");
    });
  }
}

void ListingChecker::CheckWholeFile(FileKind file, std::uint64_t loneLf, std::uint64_t subLine,
                                    std::uint64_t afterEnd, std::span<const std::uint8_t> lost) {
  if (file == FileKind::Utf16WithMark || file == FileKind::Utf16) {
    Emit(1, Kind::Encoding, [&] {
      return std::string(file == FileKind::Utf16WithMark
                             ? "the file is UTF-16 text (it starts with a UTF-16 byte order mark)"
                             : "the file looks like UTF-16 text (every other byte is NUL, line "
                               "after line)") +
             ", and the converters, which read bytes, " + DataBytesGiven(dataBytes_) +
             "; save it as ASCII text";
    });
    return;
  }
  if (file == FileKind::IntelHex || file == FileKind::SRecords) {
    // With lone LF line ends the records run together into one line.
    const bool oneLine = loneLf > 0 && line_ <= 1;
    const std::string each = oneLine ? "the whole file is one " : "each record is an ";
    Emit(1, Kind::NotListing, [&] {
      const bool intelHex = file == FileKind::IntelHex;
      return std::string(intelHex ? "the file is Intel HEX records"
                                  : "the file is Motorola S-records") +
             ", not a byte listing: to the converters " + each +
             (intelHex ? "origin line" : "ignored line") +
             (oneLine ? " (its line ends are lone LFs)" : "") + ", and they " +
             DataBytesGiven(dataBytes_) + "; " + std::string(HexlistFix);
    });
    return;
  }
  if (file == FileKind::Assembler) {
    Emit(1, Kind::NotListing, [&] {
      return "the file looks like an assembler's listing, with an address and bytes at the start "
             "of its lines, not a byte listing: the converters " +
             DataBytesGiven(dataBytes_) +
             (dataBytes_ == 0 ? "; "
                              : ", one for each line that starts with a hex digit, from the "
                                "last two on it; ") +
             "have the assembler write a binary or an Intel HEX file, and read that with "
             "hexlist, which reads a hex file into a listing";
    });
    return;
  }
  if (harmfulLfLine_ != 0) {
    std::string lone = CountOf(loneLf, "lone LF byte");
    if (loneLf == 1) lone = "a lone LF byte";
    Emit(harmfulLfLine_, Kind::LineEnds, [&] {
      return lone + (loneLf == 1 ? " does" : " do") +
             " not end a line, only CR LF or CR does, so the lines around " +
             (loneLf == 1 ? "it" : "them") +
             " run together and only 255 bytes of a line count (Unix line ends?); " +
             std::string(LineEndsFix);
    });
  }
  if (afterEnd > 0) {
    Emit(subLine, Kind::AfterEnd, [&] {
      std::string after = "the byte after it is";
      if (afterEnd != 1) after = "the " + std::to_string(afterEnd) + " bytes after it are";
      return "a Ctrl-Z (SUB) ends the listing here, and " + after + " not read, from " +
             Quote(lost) + " on; remove the Ctrl-Z, or what follows it";
    });
  }
  if (dataBytes_ == 0) {
    Emit(1, Kind::Empty, [&] {
      return "the listing gives no data byte, so the converters write the end record alone; a "
             "data line starts with a hex digit in its first column";
    });
  }
}

template <class Text>
void ListingChecker::Emit(std::uint64_t line, Kind kind, Text&& text) {
  Warning warning{line, kind, {}};
  // A warning held back is counted later, so its text is always made.
  if (shortStartLine_ != 0 || sink_.NeedsText(kind)) {
    warning.text = text();
  }
  Send(std::move(warning));
}

void ListingChecker::Send(Warning warning) {
  if (shortStartLine_ != 0) {
    held_.push_back(std::move(warning));
    return;
  }
  sink_.Warn(warning);
}

}  // namespace hexconv::lstcheck
