// Tests of the text helpers: ASCII case changes, trimming, UTF-8 checks and cuts, 8-bit text read as UTF-8.
#include "platform/CodePages.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

// The two bytes of an accented letter pass through unchanged, so a small e acute stays small in
// upper-cased text and a capital one stays capital in lower-cased text.
TEST(Text, CaseChangesTouchOnlyAsciiLetters) {
    EXPECT_EQ(platform::UpperAscii("knot 4 w\xc3\xa9!"), "KNOT 4 W\xc3\xa9!");
    EXPECT_EQ(platform::LowerAscii("KNOTAN.DBF \xc3\x89"), "knotan.dbf \xc3\x89");
    std::string text = "abc-XYZ";
    platform::UpperAsciiInPlace(text);
    EXPECT_EQ(text, "ABC-XYZ");
}

TEST(Text, TrimRemovesOnlyTheChosenCharactersAtEachEnd) {
    // Each end has its own set of characters. In the fourth row the leading set is a blank alone,
    // so trimming stops at the first \r, while the trailing set takes the blank and the line end:
    // \r, blank, x remain.
    struct Case { const char* name; std::string_view text, leading, trailing; const char* expected; };
    const Case cases[] = {
        {"whitespace both ends", " \t a b \r\n", platform::Whitespace, platform::Whitespace, "a b"},
        {"only blanks", "   ", platform::Whitespace, platform::Whitespace, ""},
        {"empty", "", platform::Whitespace, platform::Whitespace, ""},
        {"leading blanks, trailing line ends", " \r x \r\n", " ", " \r\n", "\r x"},
        {"inner characters stay", "a  \n  b", platform::Whitespace, platform::Whitespace, "a  \n  b"},
        {"a tab is kept where only blanks go", "\tx\t", " ", " ", "\tx\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::Trimmed(c.text, c.leading, c.trailing), c.expected);
    }
}

TEST(Text, TextThatIsNotUtf8IsReadAsWindows1252) {
    struct Case { const char* name; std::string_view text; const char* expected; };
    // Some literals are split because a hex escape takes in every hex digit after it: "\xa9"
    // followed directly by an e would be read as one longer escape. In the sixth row the lone E9
    // spoils the valid pair C3 A9 before it, so all the bytes are converted one by one and the
    // pair becomes two characters.
    const Case cases[] = {
        {"ASCII", "Dentist 9:30", "Dentist 9:30"},
        {"UTF-8 is kept", "Ren\xc3\xa9" "e \xe2\x82\xac", "Ren\xc3\xa9" "e \xe2\x82\xac"},
        {"Latin letters", "Ren\xe9" "e M\xfc" "ller", "Ren\xc3\xa9" "e M\xc3\xbc" "ller"},
        {"the code page's own characters", "\x80 \x93q\x94 \x9f", "\xe2\x82\xac \xe2\x80\x9cq\xe2\x80\x9d \xc5\xb8"},
        {"unassigned bytes", "a\x81" "b\x9d", "a\xc2\x81" "b\xc2\x9d"},
        {"one bad byte makes the whole text 8-bit", "\xc3\xa9 \xe9", "\xc3\x83\xc2\xa9 \xc3\xa9"},
        {"a lead byte at the end is 8-bit", "Jos\xe9", "Jos\xc3\xa9"},
        {"an overlong form is 8-bit", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"a surrogate is 8-bit", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = platform::AsUtf8(c.text);
        EXPECT_EQ(out, c.expected);
        // Holds for the unassigned bytes too: 81 becomes the control character U+0081, written C2
        // 81.
        EXPECT_TRUE(platform::IsUtf8(out));
    }
}

TEST(Text, CutsEndBetweenCharacters) {
    EXPECT_EQ(platform::CutToWidth("abc", 5), "abc");
    // The width counts bytes. The accented letter fills bytes 3 and 4, so a cut at 3 would split
    // it and the whole letter goes. In the next line the euro sign ends exactly at byte 5 and
    // stays.
    EXPECT_EQ(platform::CutToWidth("ab\xc3\xa9", 3), "ab");
    EXPECT_EQ(platform::CutToWidth("ab\xe2\x82\xac" "d", 5), "ab\xe2\x82\xac");
    EXPECT_EQ(platform::CutToWidth("\xe2\x82\xac", 2), "");
}

}  // namespace

TEST(CodePages, EightBitTextIsReadInTheTablesCodePage) {
    struct Case {
        const char* name;
        std::uint8_t driver;
        std::string text;
        std::string expected;
    };
    // The driver byte picks the code page, but text that is already valid UTF-8 is kept before the
    // page is considered. The rows for 1251 and 866 reach the same word from different bytes,
    // which shows that the page is really used. In the last row E9 is a Shift-JIS lead byte with
    // nothing after it, so the text falls back to 1252.
    const std::vector<Case> cases = {
        {"437 (driver 0x01)", 0x01, "Dr. M\x81ller \x9c" "5", "Dr. M\u00fcller \u00a35"},
        {"437 (driver 0x1B)", 0x1B, "Caf\x82", "Caf\u00e9"},
        {"850", 0x02, "Jo\xc6o", "Jo\u00e3o"},
        {"852", 0x64, "Dvo\xfd\xa0k", "Dvo\u0159\u00e1k"},
        {"1251", 0xC9, "\xcf\xe5\xf2\xf0", "\u041f\u0435\u0442\u0440"},
        {"866", 0x26, "\x8f\xa5\xe2\xe0", "\u041f\u0435\u0442\u0440"},
        {"Macintosh", 0x04, "Caf\x8e", "Caf\u00e9"},
        {"Shift-JIS", 0x13, "\x93\xfa\x96\x7b", "\u65e5\u672c"},
        {"1252", 0x03, "Caf\xe9 \x80", "Caf\u00e9 \u20ac"},
        {"no driver is 1252", 0x00, "Caf\xe9", "Caf\u00e9"},
        {"an unknown driver is 1252", 0xEE, "Caf\xe9", "Caf\u00e9"},
        {"UTF-8 stays UTF-8 whatever the driver", 0x01, "M\u00fcller", "M\u00fcller"},
        {"not Shift-JIS after all", 0x13, "Caf\xe9", "Caf\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::AsUtf8(c.text, platform::CodePageOfLanguageDriver(c.driver)), c.expected);
    }
}
