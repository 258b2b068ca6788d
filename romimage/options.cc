// SPDX-License-Identifier: MIT
// The command line of romimage: its options and their values, apart from the work they ask for.

#include "romimage/options.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/hex.h"
#include "core/text.h"

namespace hexconv::romimage {

namespace {

/// The text after a "0x" or "0X", or nothing when it has none.
std::optional<std::string_view> AfterHexPrefix(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return text.substr(2);
  }
  return std::nullopt;
}

/// The value of 1 to `digits` hex digits, with or without "0x"; nothing for other text.
std::optional<std::uint32_t> HexValue(std::string_view text, std::size_t digits) {
  text = AfterHexPrefix(text).value_or(text);
  // Leading zeros do not count against the digits.
  while (text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  if (text.empty() || text.size() > digits) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    const std::uint8_t digit = detail::DigitValues[static_cast<unsigned char>(c)];
    if (digit == detail::NotADigit) return std::nullopt;
    value = value << 4U | digit;
  }
  return value;
}

std::optional<std::uint32_t> DecimalValue(std::string_view text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

/// The options that take a value, and how the value is named in the help.
struct Valued {
  std::string_view name;
  std::string_view hint;  // cppcheck-suppress unusedStructMember ; read through a pointer
};

constexpr std::array<Valued, 6> ValuedOptions{{
    {"--base", "give an address in hex, such as E000 or 0xE000"},
    {"--size",
     "give bytes in decimal, with K for 1024, or in hex after 0x: 8K, 8192, 0x2000; "
     "at most 64K"},
    {"--fill", "give a byte in hex, such as FF or 00"},
    {"--lanes", "give 1, 2 or 4"},
    {"--chip",
     "give bytes in decimal, with K for 1024, or in hex after 0x: 8K, 8192, 0x2000; "
     "at most 64K"},
    {"--overlap", "give last, or error (the default)"},
}};

/// Sets the option `name` to `value`; false when the value is not one it takes.
bool SetValue(Options& options, std::string_view name, std::string_view value) {
  if (name == "--base") {
    const auto address = ParseAddress(value);
    options.base = address;
    return address.has_value();
  }
  if (name == "--size" || name == "--chip") {
    const auto size = ParseSize(value);
    (name == "--size" ? options.size : options.chip) = size;
    return size.has_value();
  }
  if (name == "--fill") {
    const auto byte = ParseByte(value);
    options.fill = byte.value_or(0);
    return byte.has_value();
  }
  if (name == "--lanes") {
    options.lanes = value == "1" ? 1 : value == "2" ? 2 : value == "4" ? 4 : 0;
    return options.lanes != 0;
  }
  options.overlapLast = value == "last";
  return value == "last" || value == "error";
}

/// What the sizes asked for leave wrong, if anything.
std::string CheckSizes(const Options& options) {
  if (options.base && options.size && *options.base + *options.size > MaxImageSize) {
    return "the image of " + std::to_string(*options.size) + " bytes from " +
           WordText(*options.base) + " runs past FFFF";
  }
  if (options.size && *options.size % options.lanes != 0) {
    return "an image of " + std::to_string(*options.size) + " bytes does not split evenly into " +
           std::to_string(options.lanes) + " lanes";
  }
  if (options.size && options.chip && *options.size / options.lanes % *options.chip != 0) {
    return "a lane of " + std::to_string(*options.size / options.lanes) +
           " bytes does not cut evenly into chips of " + std::to_string(*options.chip);
  }
  return {};
}

}  // namespace

std::optional<std::uint16_t> ParseAddress(std::string_view text) {
  const auto value = HexValue(text, 4);
  if (!value) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

std::optional<std::uint32_t> ParseSize(std::string_view text) {
  std::optional<std::uint32_t> value;
  if (const auto hex = AfterHexPrefix(text)) {
    value = HexValue(*hex, 5);
  } else if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) {
    value = DecimalValue(text.substr(0, text.size() - 1));
    if (value && *value > MaxImageSize / 1024) return std::nullopt;
    if (value) *value *= 1024;
  } else {
    value = DecimalValue(text);
  }
  if (!value || *value == 0 || *value > MaxImageSize) return std::nullopt;
  return value;
}

std::optional<std::uint8_t> ParseByte(std::string_view text) {
  const auto value = HexValue(text, 2);
  if (!value) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

std::string NumberedName(std::string_view name, std::size_t number) {
  const std::size_t folder = name.find_last_of("/\\");
  const std::size_t start = folder == std::string_view::npos ? 0 : folder + 1;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= start) dot = name.size();
  return std::string(name.substr(0, dot)) + "." + std::to_string(number) +
         std::string(name.substr(dot));
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  Options& options = line.options;
  const auto wrong = [&line](std::string error) {
    line.request = CommandLine::Request::Wrong;
    line.error = std::move(error);
    return line;
  };
  bool optionsEnd = false;
  bool outputGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      options.files.emplace_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnd = true;
    } else if (argument == "--help") {
      line.request = CommandLine::Request::Help;
      return line;
    } else if (argument == "--version") {
      line.request = CommandLine::Request::Version;
      return line;
    } else if (argument == "-v" || argument == "--verbose") {
      options.verbose = true;
    } else if (argument == "--crop") {
      options.crop = true;
    } else if (argument.starts_with("-o") && argument.size() > 2) {
      options.output = argument.substr(2);
      outputGiven = true;
    } else if (argument == "-o" || argument == "--output") {
      if (i + 1 == arguments.size()) {
        return wrong("option '" + std::string(argument) + "' requires an argument");
      }
      options.output = arguments[++i];
      outputGiven = true;
    } else if (argument.starts_with("--output=")) {
      options.output = argument.substr(9);
      outputGiven = true;
    } else {
      const std::size_t equals = argument.find('=');
      const std::string_view name = argument.substr(0, equals);
      const auto* const option = std::ranges::find(ValuedOptions, name, &Valued::name);
      if (option == ValuedOptions.end()) {
        return wrong("unrecognized option '" + std::string(argument) + "'");
      }
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      } else {
        return wrong("option '" + std::string(name) + "' requires an argument");
      }
      if (!SetValue(options, name, value)) {
        return wrong("invalid " + std::string(name) + " '" + std::string(value) +
                     "': " + std::string(option->hint));
      }
    }
  }
  // An empty name (an unset variable of a script) is no file, and no standard output either.
  if (outputGiven && options.output.empty()) {
    return wrong("invalid -o '': give a file's name, or - for standard output");
  }
  if (options.output == "-") options.output.clear();  // standard output, as for none
  if (std::string error = CheckSizes(options); !error.empty()) return wrong(std::move(error));
  if (options.files.empty()) options.files.emplace_back("-");
  return line;
}

}  // namespace hexconv::romimage
