// The ASCII helpers: which bytes count as letters and blanks, and what each trim removes.
#include "app/ascii_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quibrex {
namespace {

using namespace std::string_view_literals;

struct TextCase {
  std::string_view text;
  std::string_view expected;
};

TEST(AsciiText, LowerCaseChangesOnlyAsciiCapitals) {
  const TextCase cases[] = {
      {"", ""},
      {"VC1", "vc1"},
      {"Infinity", "infinity"},
      {"@AZ[`az{", "@az[`az{"},                    // the neighbours of A-Z and a-z stay
      {"\xC0\xC9\xDE", "\xC0\xC9\xDE"},            // Latin-1 capitals are not ASCII
      {"\xC3\x89T\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // nor the bytes of UTF-8 "ÉTé"
      {"A\0B"sv, "a\0b"sv},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(LowerCase(c.text), c.expected) << c.text;
  }
  EXPECT_EQ(LowerCase('Q'), 'q');
  EXPECT_EQ(LowerCase('q'), 'q');
  EXPECT_EQ(LowerCase('\xD6'), '\xD6');
}

TEST(AsciiText, SameLettersIgnoresAsciiCaseOnly) {
  struct Case {
    std::string_view a, b;
    bool same;
  };
  const Case cases[] = {
      {"", "", true},
      {"nan", "NaN", true},
      {"NAN(", "nan(", true},
      {"Il2", "iL2", true},
      {"Tol1", "TOL1", true},
      {"inf", "infinity", false},
      {"infinity", "inf", false},
      {"vc1", "vc2", false},
      {"\xC9", "\xE9", false},  // Latin-1 capital and small E acute
      {"@", "`", false},        // 0x40 and 0x60 differ by the case bit but are not letters
      {"[", "{", false},
      {"a\0"sv, "A\0"sv, true},
      {"a\0"sv, "A"sv, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameLetters(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameLetters(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
}

TEST(AsciiText, DigitsAndHexadecimalDigits) {
  struct Case {
    char c;
    bool digit;
    int hex;
  };
  const Case cases[] =
      {
          {'0', true, 0},    {'9', true, 9},      {'/', false, -1}, {':', false, -1},
          {'A', false, 10},  {'F', false, 15},    {'a', false, 10}, {'f', false, 15},
          {'G', false, -1},  {'g', false, -1},    {'@', false, -1}, {'`', false, -1},
          {'\0', false, -1}, {'\xB9', false, -1},  // Latin-1 superscript one
      };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDigit(c.c), c.digit) << c.c;
    EXPECT_EQ(HexValue(c.c), c.hex) << c.c;
  }
}

TEST(AsciiText, CharAtGivesNulPastTheEnd) {
  EXPECT_EQ(CharAt("2.5e", 0), '2');
  EXPECT_EQ(CharAt("2.5e", 3), 'e');
  EXPECT_EQ(CharAt("2.5e", 4), '\0');
  EXPECT_EQ(CharAt("2.5e", 400), '\0');
  EXPECT_EQ(CharAt("", 0), '\0');
}

TEST(AsciiText, TrimmedSpacesRemovesSpacesOnly) {
  const TextCase cases[] = {
      {"", ""},           {"   ", ""},      {" 1.5 ", "1.5"},   {"  2 k  ", "2 k"},
      {"\t3\t", "\t3\t"}, {" \t4 ", "\t4"}, {"\r\n5", "\r\n5"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(TrimmedSpaces(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(AsciiText, WithoutBlanksRemovesSpacesAndTabs) {
  const TextCase cases[] = {
      {"", ""},
      {" \t \t", ""},
      {"\t1e-6 ", "1e-6"},
      {" 2\t 3 ", "2\t 3"},
      {"4\r", "4\r"},
      {"\n5", "\n5"},
      {"\v6\f", "\v6\f"},
      {"\xA0"
       "7\xA0",
       "\xA0"
       "7\xA0"},  // a Latin-1 no-break space is not a blank
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(WithoutBlanks(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(AsciiText, TrimmedWhitespaceRemovesEveryAsciiSpace) {
  const TextCase cases[] = {
      {"", ""},
      {" \t\n\v\f\r", ""},
      {"\r\nC1 = 2n\r\n", "C1 = 2n"},
      {"\vL1\f", "L1"},
      {"\x1F"
       "R1\x7F",
       "\x1F"
       "R1\x7F"},  // control characters that are not spaces stay
      {"\xA0"
       "k12\x85",
       "\xA0"
       "k12\x85"},  // and so do Latin-1 spaces
      {"\0x\0"sv, "\0x\0"sv},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(TrimmedWhitespace(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace quibrex
