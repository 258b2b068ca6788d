// SPDX-License-Identifier: MIT
#include "platform/utf16.h"

#include <gtest/gtest.h>

namespace hexconv {
namespace {

TEST(Utf16Test, ANameComesBackAsItWas) {
  const std::u16string names[] = {
      u"monitor.lst",
      u"d\u00e9j\u00e0 vu.lst",   // two bytes each in UTF-8
      u"\u30e2\u30cb\u30bf.lst",  // three bytes
      u"\U0001F4BE.lst",          // a surrogate pair, four bytes
      u"\xD800.lst",              // lone surrogates, which Windows takes in a name
      u"\xDC00\xD83D.lst",
      u"\u07FF\u0800\uFFFF",  // the edges of the two- and three-byte forms
  };
  for (const std::u16string& name : names) EXPECT_EQ(Utf16FromUtf8(Utf8FromUtf16(name)), name);
  EXPECT_EQ(Utf8FromUtf16(u"d\u00e9j\u00e0"), "d\xC3\xA9j\xC3\xA0");
  EXPECT_EQ(Utf8FromUtf16(u"\U0001F4BE"), "\xF0\x9F\x92\xBE");
  // The first and the last surrogate pair, D800 DC00 and DBFF DFFF: four bytes, not two
  // lone surrogates of three, which would come back the same.
  EXPECT_EQ(Utf8FromUtf16(u"\U00010000\U0010FFFF"), "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF");
}

TEST(Utf16Test, BytesThatAreNotUtf8StandForThemselves) {
  EXPECT_EQ(Utf16FromUtf8("\xE9t\xC3"), u"\u00E9t\u00C3");
  EXPECT_EQ(Utf16FromUtf8("\xF8\x80"), u"\u00F8\u0080");
  // The overlong two-byte forms of NUL and DEL, and a code point past U+10FFFF, by lead byte
  // and by value.
  EXPECT_EQ(Utf16FromUtf8("\xC0\x80\xC1\xBF"), u"\u00C0\u0080\u00C1\u00BF");
  EXPECT_EQ(Utf16FromUtf8("\xF5\x80\x80\x80"), u"\u00F5\u0080\u0080\u0080");
  EXPECT_EQ(Utf16FromUtf8("\xF4\x90\x80\x80"), u"\u00F4\u0090\u0080\u0080");
}

}  // namespace
}  // namespace hexconv
