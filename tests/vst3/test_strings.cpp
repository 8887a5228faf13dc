// Text conversions between the plug-in's UTF-8 and the interfaces' UTF-16.

#include "../common/HostObjects.h"
#include "vst3/vst3.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;

namespace
{
std::u16string toU16(const char* text, int32 units, int32* written = nullptr)
{
  char16 buffer[64];
  for (char16& c : buffer) c = 0x7777;  // shows what was not written
  // n counts the units written without the terminator, so buffer[n] must hold the zero. If it were
  // not written, the filler value would still be there and the next check would fail.
  const int32 n = copyUtf8ToUtf16(buffer, units, text);
  if (written) *written = n;
  EXPECT_EQ(buffer[n], 0);
  return host::u16(buffer);
}

std::string toU8(const std::u16string& text, int32 bytes, int32 srcUnits = -1)
{
  // The interface's character type need not be char16_t, so the text is copied unit by unit into a
  // string of that type, which also supplies a terminator.
  std::basic_string<char16> wide(text.begin(), text.end());
  char buffer[64];
  // A negative srcUnits means read up to the terminator; otherwise it limits how many units are
  // read.
  const int32 n = copyUtf16ToUtf8(buffer, bytes, wide.c_str(), srcUnits);
  EXPECT_EQ(buffer[n], 0);
  return buffer;
}
}  // namespace

TEST(Utf8ToUtf16, ConvertsAndCutsAtWholeCharacters)
{
  struct Row
  {
    const char* what;
    const char* in;
    int32 units;
    std::u16string out;
  };
  // Limits include the terminator. With 4 units "abcdef" gives three letters, and "ab" plus a pair
  // would need 5, so the pair goes. Some literals are split because a hex escape would swallow a
  // following digit or letter such as 5 or b.
  const Row rows[] = {
    {"ascii", "input", 128, u"input"},
    {"two-byte", "caf\xC3\xA9", 128, u"caf\u00E9"},
    {"three-byte",
     "\xE2\x82\xAC"
     "5",
     128,
     u"\u20AC"
     u"5"},
    {"four-byte becomes a surrogate pair", "\xF0\x9F\x8E\xB5", 128, u"\U0001F3B5"},
    {"cut to fit the terminator", "abcdef", 4, u"abc"},
    {"a pair that does not fit is dropped whole", "ab\xF0\x9F\x8E\xB5", 4, u"ab"},
    {"room for the terminator only", "abc", 1, u""},
    {"stray continuation byte",
     "a\x80"
     "b",
     128,
     u"a\uFFFD"
     u"b"},
    {"truncated sequence before the end", "a\xE2\x82", 128, u"a\uFFFD"},
    {"overlong encoding", "\xC0\xAF", 128, u"\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", 128, u"\uFFFD"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", 128, u"\uFFFD"},
  };
  for (const Row& row : rows) EXPECT_EQ(toU16(row.in, row.units), row.out) << row.what;
  EXPECT_EQ(toU16(nullptr, 8), u"");
  EXPECT_EQ(copyUtf8ToUtf16(nullptr, 8, "x"), 0);
}

TEST(Utf16ToUtf8, ConvertsAndNeverSplitsACharacter)
{
  struct Row
  {
    const char* what;
    std::u16string in;
    int32 bytes;
    int32 srcUnits;
    std::string out;
  };
  // "ab" plus the three-byte sign needs 6 bytes with the terminator, so a limit of 5 leaves "ab".
  const Row rows[] = {
    {"ascii", u"Fake Host", 128, -1, "Fake Host"},
    {"two-byte", u"caf\u00E9", 128, -1, "caf\xC3\xA9"},
    {"surrogate pair", u"\U0001F3B5", 128, -1, "\xF0\x9F\x8E\xB5"},
    {"cut to fit the terminator", u"abcdef", 4, -1, "abc"},
    {"multi-byte that does not fit is dropped whole", u"ab\u20AC", 5, -1, "ab"},
    {"unpaired high surrogate",
     u"a\xD800"
     u"b",
     128, -1,
     "a\xEF\xBF\xBD"
     "b"},
    {"unpaired low surrogate", u"\xDC00", 128, -1, "\xEF\xBF\xBD"},
    {"source bounded without terminator", u"abcdef", 128, 3, "abc"},
    {"pair split by the source bound", u"a\U0001F3B5", 128, 2, "a\xEF\xBF\xBD"},
  };
  for (const Row& row : rows) EXPECT_EQ(toU8(row.in, row.bytes, row.srcUnits), row.out) << row.what;
}

TEST(Utf16ToUtf8, FixedWidthHostNameWithoutTerminator)
{
  // A host may fill all 128 units; at most 128 bytes come out, terminated.
  String128 name;
  for (char16& c : name) c = 'h';
  char out[128];
  // 128 bytes hold 127 letters and the terminator.
  EXPECT_EQ(copyUtf16ToUtf8(out, sizeof(out), name, 128), 127);
  EXPECT_EQ(std::string(out), std::string(127, 'h'));
  EXPECT_EQ(strlen16(TV_STR16("four")), 4);
}
