// UTF-8 read into Latin-1: which sequences are characters, and what a text file's bytes become.
// A byte that belongs to no valid sequence becomes one "?" of its own.
#include "app/utf8_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quibrex {
namespace {

using namespace std::string_view_literals;

struct Case {
  std::string_view utf8;
  std::string_view latin1;
};

TEST(Latin1FromUtf8, ValidSequences) {
  const Case cases[] = {
      {"", ""},
      {"C1=4.7n", "C1=4.7n"},
      {"a\0b"sv, "a\0b"sv},
      {"\xC2\x80", "\x80"},                // U+0080, the first two-byte code
      {"\xC2\xB5s", "\xB5s"},              // micro sign
      {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9"},  // été
      {"\xC3\xBF", "\xFF"},                // U+00FF, the last of Latin-1
      {"\xC4\x80", "?"},                   // U+0100, beyond Latin-1
      {"\xDF\xBF", "?"},                   // U+07FF
      {"\xE0\xA0\x80", "?"},               // U+0800, the first three-byte code
      {"\xE2\x82\xAC", "?"},               // euro sign
      {"\xED\x9F\xBF", "?"},               // U+D7FF, below the surrogates
      {"\xEE\x80\x80", "?"},               // U+E000, above them
      {"\xEF\xBF\xBF", "?"},               // U+FFFF
      {"\xF0\x90\x80\x80", "?"},           // U+10000, the first four-byte code
      {"\xF4\x8F\xBF\xBF", "?"},           // U+10FFFF, the last code
  };
  for (const Case& c : cases) EXPECT_EQ(Latin1FromUtf8(c.utf8), c.latin1) << c.utf8;
}

TEST(Latin1FromUtf8, EachByteOfAnInvalidSequenceIsAQuestionMark) {
  const Case cases[] = {
      // Overlong forms: a code written in more bytes than it needs.
      {"C1=\xC0\xB1n", "C1=??n"},       // "1" in two bytes
      {"\xC1\xBF", "??"},               // U+007F in two bytes
      {"C1=\xE0\x80\xB1n", "C1=???n"},  // "1" in three bytes
      {"\xE0\x82\xB5", "???"},          // the micro sign in three bytes
      {"\xE0\x9F\xBF", "???"},          // U+07FF in three bytes
      {"\xF0\x80\x80\xB1", "????"},     // "1" in four bytes
      {"\xF0\x80\x82\xB5", "????"},     // the micro sign in four bytes
      {"\xF0\x8F\xBF\xBF", "????"},     // U+FFFF in four bytes
      // Surrogates.
      {"\xED\xA0\x80", "???"},                 // U+D800
      {"\xED\xB2\xB5", "???"},                 // U+DCB5
      {"\xED\xBF\xBF", "???"},                 // U+DFFF
      {"\xED\xA0\xBD\xED\xB8\x80", "??????"},  // a surrogate pair written as two sequences
      // Beyond U+10FFFF.
      {"\xF4\x90\x80\x80", "????"},  // U+110000
      {"\xF7\xBF\xBF\xBF", "????"},  // U+1FFFFF
      // Truncated sequences and stray bytes.
      {"\xC3", "?"},
      {"\xC3"
       "A",
       "?A"},
      {"\xE2\x84", "??"},
      {"\xE2\x84"
       "A",
       "??A"},
      {"\xF0\x9F\x98", "???"},
      {"\xF0\x9F\x98"
       "1",
       "???1"},
      {"\x80", "?"},
      {"\xBF\xB5", "??"},
      {"\xF8\x88\x80\x80\x80", "?????"},  // the old five-byte form
      {"\xFE\xFF", "??"},
  };
  for (const Case& c : cases) EXPECT_EQ(Latin1FromUtf8(c.utf8), c.latin1) << c.utf8;
}

TEST(Latin1FromTextFile, OneLeadingByteOrderMarkIsDropped) {
  const Case cases[] = {
      {"", ""},
      {"\xEF\xBB\xBF", ""},
      {"\xEF\xBB\xBF"
       "0,1\n",
       "0,1\n"},
      {"\xEF\xBB\xBF\xC2\xB5s", "\xB5s"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "x",
       "?x"},  // a second mark is a character beyond Latin-1
      {"x\xEF\xBB\xBF", "x?"},
      {"\xEF\xBB"
       "x",
       "??x"},  // not a whole mark
      {"\xE0\x80\xB1", "???"},
  };
  for (const Case& c : cases) EXPECT_EQ(Latin1FromTextFile(c.utf8), c.latin1) << c.utf8;
}

}  // namespace
}  // namespace quibrex
