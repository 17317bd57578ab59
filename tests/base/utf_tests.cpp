/*
 * Checks the conversions between UTF-8 and UTF-16, the escaping of control characters for display,
 * and the passage of names through filesystem paths. Tables of cases drive most of it: well-formed
 * text must survive both directions, while ill-formed input is tested in one direction, since a
 * replacement character no longer tells what it replaced.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/utf.h"

namespace telvar {
namespace {

// The texts are string objects and not plain pointers, so that a case can hold a zero character;
// its length is then given explicitly, as in the case with 3.
struct Conversion {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

// Well-formed text both ways, at the edges of each sequence length.
TEST(Utf, WellFormedTextConvertsBothWays) {
    const Conversion cases[] = {
        {"empty", "", u""},
        {"ASCII with a zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two bytes", "caf\xC3\xA9 \xC2\x80 \xDF\xBF", u"caf\u00e9 \u0080 \u07ff"},
        {"three bytes", "\xE0\xA0\x80 \xE2\x82\xAC \xEF\xBF\xBF", u"\u0800 \u20ac \uffff"},
        {"just below and above the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\ud7ff\ue000"},
        {"four bytes", "\xF0\x90\x80\x80 \xF0\x9D\x84\x9E \xF4\x8F\xBF\xBF",
         u"\U00010000 \U0001D11E \U0010FFFF"},
    };
    for (const Conversion& c : cases) {
        EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.what;
        EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8) << c.what;
    }
}

// Each ill-formed part becomes one U+FFFD; what follows it is read as usual.
TEST(Utf, IllFormedUtf8BecomesReplacementCharacters) {
    // The number of replacements depends on how far a sequence was valid. E2 82 is a proper
    // beginning cut short and gives one; in E0 80 AF the 80 may not follow E0, so each of the
    // three bytes gives its own.
    const Conversion cases[] = {
        {"stray continuation byte", "a\x80z", u"a\ufffdz"},
        {"bytes that lead nothing", "\xC0\xC1\xF5\xFF", u"\ufffd\ufffd\ufffd\ufffd"},
        {"overlong two bytes", "\xC0\xAF", u"\ufffd\ufffd"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\ufffd\ufffd\ufffd"},
        {"encoded surrogate", "\xED\xA0\x80", u"\ufffd\ufffd\ufffd"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
        {"cut short by the end", "a\xE2\x82", u"a\ufffd"},
        {"cut short by ASCII", "\xF0\x9D\x84z", u"\ufffdz"},
        {"cut short by a new lead", "\xE2\x82\xC3\xA9", u"\ufffd\u00e9"},
    };
    for (const Conversion& c : cases) EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16) << c.what;
}

TEST(Utf, LoneSurrogatesBecomeReplacementCharacters) {
    const Conversion cases[] = {
        {"high at the end", "a\xEF\xBF\xBD", std::u16string{u'a', char16_t(0xD834)}},
        {"high before a letter", "\xEF\xBF\xBDz", std::u16string{char16_t(0xD834), u'z'}},
        {"low alone", "\xEF\xBF\xBD", std::u16string{char16_t(0xDD1E)}},
        {"low before high", "\xEF\xBF\xBD\xEF\xBF\xBD",
         std::u16string{char16_t(0xDD1E), char16_t(0xD834)}},
    };
    for (const Conversion& c : cases) EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8) << c.what;
}

// Control characters are written out; letters beyond ASCII stay as they are.
TEST(Utf, PrintableWritesOutControlCharacters) {
    // A C1 control takes two bytes in UTF-8, and both are written out: C2 9B becomes \xc2\x9b,
    // while C2 A0, just past that range, stays. The literal is split after \x9B so that the 2 is
    // not read as another hex digit.
    const std::pair<std::string, std::string> cases[] = {
        {"plain.ast", "plain.ast"},
        {"t\x1b]0;TITLE\x07.ans", "t\\x1b]0;TITLE\\x07.ans"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"line\nbreak\r\x7f", "line\\x0abreak\\x0d\\x7f"},
        {"caf\xC3\xA9 \xE2\x96\x91", "caf\xC3\xA9 \xE2\x96\x91"},  // é and a shade stay
        {"csi\xC2\x9B"
         "2J",
         "csi\\xc2\\x9b2J"},  // U+009B, a C1 control
        {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(printable(text), shown) << text;
}

// The last letter lies beyond U+FFFF, so a platform with 16-bit paths has to carry it as a
// surrogate pair.
TEST(Utf, PathsKeepTheirNames) {
    const std::string name = "caf\xC3\xA9-\xF0\x9D\x84\x9E.ast";
    EXPECT_EQ(utf8Of(pathFromUtf8(name)), name);
    EXPECT_EQ(utf8Of(pathFromUtf8(name).filename()), name);
}

}  // namespace
}  // namespace telvar
