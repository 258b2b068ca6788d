// SPDX-License-Identifier: MIT
// Runs hexcmp on random files, read in pieces of every size, and holds it to a plain model of
// one optional byte per address: the same exit status, and with --list the same lines, byte
// for byte; without it, the same summary line.
//
// An input is a header and the files: byte 0 holds the number of files (2 to 5, low two bits
// plus 2) and flags (4: --fill with byte 2, 8: --range over byte 3's page); byte 1 the size of
// the pieces that reads give (0: the whole file at once); the rest, cut into as many equal
// parts, is the files. A part's first byte says what it is: odd, a binary loaded at its upper
// seven bits times 0x10 (and so is every part after it, as every file after --binary is a
// binary); even, Intel HEX records that the fuzzer writes of the rest, each
// an address byte (from FFC0 on, so that records run on past FFFF to 0000), a size of 0 to 15
// and that many data bytes.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hexcmp/hexcmp.h"
#include "tests/support/fake_host.h"

namespace {

using Image = std::map<std::uint32_t, std::uint8_t>;

[[noreturn]] void Differ(const char* what, const std::string& got, const std::string& expected) {
  std::fprintf(stderr, "%s\ngot:\n%s\nexpected:\n%s\n", what, got.c_str(), expected.c_str());
  std::abort();
}

std::string HexDigits(std::uint32_t value, int digits) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%0*X", digits, value);
  return text.data();
}

/// An Intel HEX record, its checksum computed here.
std::string Record(int type, std::uint16_t address, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> raw = {
      static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(address >> 8U),
      static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(type)};
  raw.insert(raw.end(), data.begin(), data.end());
  unsigned sum = 0;
  std::string line = ":";
  for (const std::uint8_t byte : raw) {
    sum += byte;
    line += HexDigits(byte, 2);
  }
  return line + HexDigits(-sum & 0xFFU, 2) + "\n";
}

/// The file that `part` describes, and the model's image of it.
std::pair<std::string, Image> MakeFile(const std::uint8_t* part, std::size_t size,
                                       std::vector<std::string>& arguments, std::string name,
                                       bool& binary) {
  Image image;
  // Every file after --binary is a binary.
  if (binary || size == 0 || (part[0] & 1U) != 0) {
    binary = true;
    const std::uint32_t base = size == 0 ? 0 : (part[0] >> 1U) * 0x10U;
    for (std::size_t i = 1; i < size; ++i)
      image[base + static_cast<std::uint32_t>(i - 1)] = part[i];
    arguments.insert(arguments.end(), {"--binary", HexDigits(base, 4), name});
    return {size == 0 ? std::string() : std::string(part + 1, part + size), image};
  }
  std::string text;
  for (std::size_t at = 1; at + 2 <= size;) {
    const auto address = static_cast<std::uint16_t>(0xFFC0U + part[at]);
    const std::size_t count = std::min<std::size_t>(part[at + 1] & 0xFU, size - at - 2);
    const std::vector<std::uint8_t> data(part + at + 2, part + at + 2 + count);
    text += Record(0, address, data);
    for (std::size_t i = 0; i < count; ++i) image[(address + i) & 0xFFFFU] = data[i];
    at += 2 + count;
  }
  text += Record(1, 0, {});
  // A hex file is one only when its first line is a record; one of data alone has none.
  arguments.push_back(name);
  return {text, image};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::size_t files = (data[0] & 3U) + 2;
  const std::optional<std::uint8_t> fill =
      (data[0] & 4U) != 0 ? std::optional<std::uint8_t>(data[2]) : std::nullopt;
  const bool ranged = (data[0] & 8U) != 0;
  const std::uint32_t first = std::uint32_t{data[3]} << 8U;
  const std::uint32_t last = first + 0xFFU;
  const std::size_t piece = data[1] == 0 ? SIZE_MAX : data[1];
  const std::size_t partSize = (size - 4) / files;

  hexconv::FakeHost host;
  std::vector<std::string> arguments;
  if (fill) arguments.insert(arguments.end(), {"--fill", HexDigits(*fill, 2)});
  if (ranged)
    arguments.insert(arguments.end(), {"--range", HexDigits(first, 4) + "-" + HexDigits(last, 4)});
  std::vector<Image> images;
  std::vector<std::string> names;
  bool binary = false;
  for (std::size_t f = 0; f < files; ++f) {
    const std::string name = "f" + std::to_string(f);
    auto [content, image] = MakeFile(data + 4 + f * partSize, partSize, arguments, name, binary);
    host.files[name] = {content, piece};
    images.push_back(std::move(image));
    names.push_back(name);
  }

  // The model: each address that any file has, in order, where they do not all agree.
  std::map<std::uint32_t, bool> addresses;
  for (const Image& image : images) {
    for (const auto& [address, byte] : image) {
      if (!ranged || (address >= first && address <= last)) addresses[address] = true;
    }
  }
  std::string list;
  std::uint64_t differ = 0;
  for (const auto& [address, unused] : addresses) {
    std::vector<int> values;
    for (const Image& image : images) {
      const auto found = image.find(address);
      values.push_back(found != image.end() ? found->second : fill ? int{*fill} : -1);
    }
    if (std::ranges::all_of(values, [&](int v) { return v == values[0] && v >= 0; })) continue;
    ++differ;
    list += HexDigits(address, 4);
    std::array<int, 256> counts{};
    for (const int v : values) {
      list += v < 0 ? " --" : " " + HexDigits(static_cast<std::uint32_t>(v), 2);
      if (v >= 0) ++counts[static_cast<std::size_t>(v)];
    }
    if (files > 2) {
      const auto most = std::ranges::max_element(counts);
      list += std::ranges::count(counts, *most) > 1
                  ? " majority tie"
                  : " majority " + HexDigits(static_cast<std::uint32_t>(most - counts.begin()), 2);
    }
    list += "\n";
  }

  arguments.insert(arguments.begin(), "--list");
  host.arguments = arguments;
  const int status = hexconv::hexcmp::RunHexcmp(host);
  if (status != (differ > 0 ? 1 : 0))
    Differ("the exit status", std::to_string(status) + host.error, list);
  if (host.output != list) Differ("the list", host.output, list);

  // Without --list, the summary's count of what differs.
  hexconv::FakeHost again;
  again.files = host.files;
  arguments.erase(arguments.begin());
  again.arguments = arguments;
  if (hexconv::hexcmp::RunHexcmp(again) != status)
    Differ("the status without --list", again.error, "");
  const std::size_t end = again.output.rfind('\n', again.output.size() - 2);
  const std::string summary = again.output.substr(end == std::string::npos ? 0 : end + 1);
  std::uint64_t counted = 0;
  if (files == 2) {
    // "N compared, M differ in R runs, A only in f0, B only in f1; ..."
    unsigned long long m = 0, a = 0, b = 0;
    if (std::sscanf(summary.c_str(),
                    "%*llu compared, %llu differ in %*llu runs, %llu only in f0, %llu only in f1",
                    &m, &a, &b) != 3) {
      Differ("the summary", summary, "");
    }
    counted = m + a + b;
  } else {
    unsigned long long u = 0;
    if (std::sscanf(summary.c_str(), "%*llu compared, %llu unstable", &u) != 1)
      Differ("the summary", summary, "");
    counted = u;
  }
  if (counted != differ) Differ("the summary's count", summary, std::to_string(differ));
  return 0;
}
