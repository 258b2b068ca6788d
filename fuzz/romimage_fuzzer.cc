// SPDX-License-Identifier: MIT
// Runs romimage on random listings and options, read in pieces of every size, and holds its
// images to a plain model of the listing rules and of the window, the lanes and the chips:
// the same exit status, and for a complete run the same files, byte for byte.
//
// An input is a header and a listing: byte 0 holds flags (1: --base, 2: --size, 4: --crop,
// 8: --overlap=last, 0x30: the lanes, 0x40: --chip, 0x80: the listing in two files); bytes 1
// and 2 the base, 3 and 4 the size (0 for 64K), 5 the fill byte, 6 the chip size (1 << the low
// four bits) and how the sizes are spelled, 7 the size of the pieces that reads give (0: the
// whole file at once); the rest is the listing, cut in the middle for two files.
//
// A file whose first line that is not empty is a record is a hex file, which romimage reads as
// `hexlist FILE | romimage` would: the model takes hexlist's listing of it in its place, its
// bytes from where its records put them, and where hexlist refuses it, romimage must refuse it
// with hexlist's own line.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hexlist/hexlist.h"
#include "romimage/romimage.h"
#include "tests/support/fake_host.h"

namespace {

[[noreturn]] void Differ(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

/// A size as a user may spell it: decimal, with K where it can be, or hex.
std::string Spelled(std::uint32_t size, unsigned how) {
  char text[16];
  if (how % 3 == 1 && size % 1024 == 0) {
    std::snprintf(text, sizeof text, "%uK", size / 1024);
  } else if (how % 3 == 2) {
    std::snprintf(text, sizeof text, "0x%x", size);
  } else {
    std::snprintf(text, sizeof text, "%u", size);
  }
  return text;
}

/// Whether `file` is a hex file: after a UTF-8 byte order mark, or in the characters of UTF-16
/// text, its first line that is not empty starts with ':' or 'S', then hex digits alone, ten
/// characters or more; blanks alone make an empty line, and a line may end with blanks.
bool IsHex(std::span<const std::uint8_t> file) {
  file = file.first(std::min<std::size_t>(file.size(), 4096));  // what romimage looks at
  std::string text;
  std::size_t at = 0;
  std::size_t step = 1;
  if (file.size() >= 3 && file[0] == 0xEF && file[1] == 0xBB && file[2] == 0xBF) {
    at = 3;
  } else if (file.size() >= 2 &&
             ((file[0] == 0xFF && file[1] == 0xFE) || (file[0] == 0xFE && file[1] == 0xFF))) {
    at = file[0] == 0xFF ? 2 : 3;
    step = 2;
  } else if (file.size() >= 2 && (file[0] == 0) != (file[1] == 0)) {
    at = file[0] == 0 ? 1 : 0;
    step = 2;
  }
  for (; at < file.size(); at += step) text += static_cast<char>(file[at]);
  text = text.substr(0, text.find('\x1a'));  // a Ctrl-Z ends the text
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) {
      if (line.size() < 10 || (line[0] != ':' && line[0] != 'S')) return false;
      return std::all_of(line.begin() + 1, line.end(),
                         [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    }
    if (end == text.size()) return false;
    start = end + 1;
  }
}

/// hexlist's run on `file`, named `name`: its status, listing and error.
struct Listed {
  int status;
  std::string listing;
  std::string error;
};

Listed ListHex(const std::string& name, std::span<const std::uint8_t> file) {
  hexconv::FakeHost host;
  host.arguments = {name};
  host.files[name] = {std::string(reinterpret_cast<const char*>(file.data()), file.size())};
  const int status = hexconv::hexlist::RunHexlist(host);
  return {status, std::move(host.output), std::move(host.error)};
}

/// The memory that listings give, read by the rules as a user reads them: lines end with CR LF
/// or a lone CR, a SUB ends the file, 255 bytes of a line count, the first byte decides.
struct Model {
  std::array<int, 0x10000> byte{};  // -1: not written
  std::array<bool, 0x10000> conflict{};
  std::uint16_t address = 0;
  std::size_t written = 0;  // data lines taken

  Model() { byte.fill(-1); }

  static unsigned Digit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 16;
  }

  void Line(const std::string& line, bool overlapLast) {
    if (line.empty()) return;
    unsigned value = 0;
    for (const char c : line) {
      const unsigned digit = Digit(static_cast<std::uint8_t>(c));
      if (digit < 16) value = (value << 4U | digit) & 0xFFFFU;
    }
    const auto first = static_cast<std::uint8_t>(line[0]);
    if (first == ':') {
      address = static_cast<std::uint16_t>(value);
    } else if (Digit(first) < 16) {
      const int data = static_cast<int>(value & 0xFFU);
      if (byte[address] >= 0 && byte[address] != data && !overlapLast) conflict[address] = true;
      byte[address] = data;
      ++address;
      ++written;
    }
  }

  void File(std::span<const std::uint8_t> data, bool overlapLast) {
    std::string line;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
      const std::uint8_t c = data[i];
      if (c == 0x1A) break;
      if (c == 0x0D) {
        Line(line, overlapLast);
        line.clear();
        kept = 0;
        if (i + 1 < data.size() && data[i + 1] == 0x0A) ++i;
        continue;
      }
      if (kept++ < 255) line += static_cast<char>(c);
    }
    Line(line, overlapLast);
  }

  /// hexlist's listing of a hex file: its data from 0000 unless it says where, and the next
  /// listing on after its last byte, or where the one before left off if it has none.
  void Hex(const std::string& listing, bool overlapLast) {
    const std::uint16_t before = address;
    const std::size_t lines = written;
    address = 0;
    File(std::span(reinterpret_cast<const std::uint8_t*>(listing.data()), listing.size()),
         overlapLast);
    if (written == lines) address = before;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const unsigned flags = data[0];
  const auto base = static_cast<std::uint16_t>(data[1] << 8U | data[2]);
  const std::uint32_t sizeBits = static_cast<std::uint32_t>(data[3] << 8U | data[4]);
  const std::uint32_t asked = sizeBits == 0 ? 0x10000U : sizeBits;
  const std::uint8_t fill = data[5];
  const std::uint32_t lanes = std::array<std::uint32_t, 4>{1, 2, 4, 4}[(flags >> 4U) & 3U];
  const std::uint32_t chip = 1U << (data[6] & 15U);
  const std::size_t piece = data[7] == 0 ? SIZE_MAX : data[7];
  const std::span<const std::uint8_t> listing(data + 8, size - 8);
  const std::size_t cut = (flags & 0x80U) != 0 ? listing.size() / 2 : listing.size();

  hexconv::FakeHost host;
  // --fill takes hex: the digits of the byte.
  char fillText[3];
  std::snprintf(fillText, sizeof fillText, "%02X", fill);
  host.arguments = {"-o", "out.bin", "--fill", fillText};
  if ((flags & 1U) != 0) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", base);
    host.arguments.insert(host.arguments.end(), {"--base", text});
  }
  if ((flags & 2U) != 0) host.arguments.push_back("--size=" + Spelled(asked, data[6] >> 4U));
  if ((flags & 4U) != 0) host.arguments.emplace_back("--crop");
  if ((flags & 8U) != 0) host.arguments.emplace_back("--overlap=last");
  host.arguments.insert(host.arguments.end(), {"--lanes", std::to_string(lanes)});
  if ((flags & 0x40U) != 0) host.arguments.push_back("--chip=" + Spelled(chip, data[6] >> 6U));
  host.arguments.emplace_back("a.lst");
  const auto text = [](std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  host.files["a.lst"] = {text(listing.first(cut)), piece};
  if (cut < listing.size()) {
    host.arguments.emplace_back("b.lst");
    host.files["b.lst"] = {text(listing.subspan(cut)), piece};
  }
  const int status = hexconv::romimage::RunRomimage(host);

  // The model's status and images.
  const bool overlapLast = (flags & 8U) != 0;
  const bool hasBase = (flags & 1U) != 0;
  const bool hasSize = (flags & 2U) != 0;
  const bool hasChip = (flags & 0x40U) != 0;
  if (hasBase && hasSize && base + asked > 0x10000U) {
    if (status != 2) Differ("a window past FFFF is not refused");
    return 0;
  }
  if (hasSize && (asked % lanes != 0 || (hasChip && asked / lanes % chip != 0))) {
    if (status != 2) Differ("lanes or chips that do not divide the image are not refused");
    return 0;
  }
  static Model model;
  model = Model();
  const std::string names[] = {"a.lst", "b.lst"};
  const std::span<const std::uint8_t> files[] = {listing.first(cut), listing.subspan(cut)};
  for (std::size_t f = 0; f < (cut < listing.size() ? 2U : 1U); ++f) {
    if (!IsHex(files[f])) {
      model.File(files[f], overlapLast);
      continue;
    }
    const Listed listed = ListHex(names[f], files[f]);
    if (listed.status != 0) {
      if (status != listed.status || host.error != listed.error) {
        Differ("a hex file that hexlist refuses is not refused with its line");
      }
      return 0;
    }
    model.Hex(listed.listing, overlapLast);
  }
  std::uint32_t lowest = 0x10000;
  std::uint32_t highest = 0;
  for (std::uint32_t a = 0; a < 0x10000; ++a) {
    if (model.byte[a] < 0) continue;
    lowest = std::min(lowest, a);
    highest = a;
  }
  int wanted = 0;
  std::uint32_t first = hasBase ? base : lowest;
  std::uint32_t length = asked;
  if (lowest == 0x10000) {
    wanted = 1;
  } else {
    // Without --crop a window past FFFF, or a conflict anywhere, is an error; so is a
    // conflict inside the window with it.
    if (!hasSize) {
      const std::uint32_t unit = lanes * (hasChip ? chip : 1);
      const std::uint32_t end = std::max(highest, first);
      length = (end - first + unit) / unit * unit;
    }
    if (first + length > 0x10000U) {
      wanted = 1;
    } else {
      std::uint32_t inside = 0;
      std::uint32_t outside = 0;
      bool conflict = false;
      for (std::uint32_t a = 0; a < 0x10000; ++a) {
        if (model.byte[a] < 0) continue;
        const bool in = a >= first && a < first + length;
        ++(in ? inside : outside);
        // What --crop leaves out cannot give two bytes to the image.
        conflict = conflict || (model.conflict[a] && (in || (flags & 4U) == 0));
      }
      if ((outside > 0 && (flags & 4U) == 0) || inside == 0 || conflict) wanted = 1;
    }
  }
  if (status != wanted) Differ("the exit status is not the model's");
  if (status != 0) {
    if (host.error.empty()) Differ("a listing that does not fit is not told of");
    for (const auto& [name, file] : host.files) {
      if (name != "a.lst" && name != "b.lst") Differ("a file is written after an error");
    }
    return 0;
  }
  const std::uint32_t chipSize = hasChip ? chip : length / lanes;
  const std::uint32_t count = length / chipSize;
  if (host.files.size() != count + (cut < listing.size() ? 2 : 1)) Differ("not one file a chip");
  for (std::uint32_t number = 0; number < count; ++number) {
    // Each number has as many digits as the largest, so that the names sort.
    std::string digits = std::to_string(number);
    digits.insert(0, std::to_string(count - 1).size() - digits.size(), '0');
    const std::string name = count == 1 ? "out.bin" : "out." + digits + ".bin";
    std::string image;
    const std::uint32_t start = first + number / lanes * chipSize * lanes + number % lanes;
    for (std::uint32_t i = 0; i < chipSize; ++i) {
      const int byte = model.byte[start + i * lanes];
      image += static_cast<char>(byte < 0 ? fill : byte);
    }
    if (host.files[name].content != image) Differ("an image is not the model's");
  }
  return 0;
}
