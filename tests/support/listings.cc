// SPDX-License-Identifier: MIT
#include "tests/support/listings.h"

#include <cstdio>

namespace hexconv {

// Builds listings and expected outputs from vectors of lines that carry no line ends: DataLines
// and Join make the vectors, CrLfLines and Concatenated turn them into one text.
std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string> DataLines(int first, int count, int step) {
  std::vector<std::string> lines;
  char text[4];
  for (int i = 0; i < count; ++i) {
    // From 254 in steps of 1 this gives "FE", "FF", "00". The sum must not be negative, since %
    // would keep the sign.
    std::snprintf(text, sizeof text, "%02X", (first + step * i) % 256);
    lines.emplace_back(text);
  }
  return lines;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string Concatenated(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

}  // namespace hexconv
