// Tests of the text helpers: ASCII case changes, trimming, UTF-8 checks and cuts, 8-bit text read as UTF-8.
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

// The two bytes of an accented letter must pass through unchanged, as they are not ASCII. The
// upper-case \xc3\x89 therefore stays upper case even in LowerAscii.
TEST(Text, CaseChangesTouchOnlyAsciiLetters) {
    EXPECT_EQ(platform::UpperAscii("knot 4 w\xc3\xa9!"), "KNOT 4 W\xc3\xa9!");
    EXPECT_EQ(platform::LowerAscii("KNOTAN.DBF \xc3\x89"), "knotan.dbf \xc3\x89");
    std::string text = "abc-XYZ";
    platform::UpperAsciiInPlace(text);
    EXPECT_EQ(text, "ABC-XYZ");
}

TEST(Text, TrimRemovesOnlyTheChosenCharactersAtEachEnd) {
    struct Case { const char* name; std::string_view text, leading, trailing; const char* expected; };
    // The two ends have separate character sets. In " \r x \r\n" the leading set holds only the
    // blank, so trimming stops at the \r, while the trailing set takes the line end and the blank
    // before it.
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
    // Some literals are split, as in "\xe9" "e", because a hex escape takes in every hex digit
    // that follows and would swallow the letter e. The choice is made for the whole text: in
    // "\xc3\xa9 \xe9" the last byte is not valid UTF-8, so the first two are also converted one by
    // one and become two characters.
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
        // Holds for every row, including the bytes that Windows-1252 leaves unassigned, so callers
        // never get a text they would have to check again.
        EXPECT_TRUE(platform::IsUtf8(out));
    }
}

TEST(Text, CutsEndBetweenCharacters) {
    EXPECT_EQ(platform::CutToWidth("abc", 5), "abc");
    // The width counts bytes. The accented letter takes bytes 3 and 4, so a cut at 3 would split
    // it and goes back to 2. The next case has 2 + 3 = 5 bytes and fits exactly.
    EXPECT_EQ(platform::CutToWidth("ab\xc3\xa9", 3), "ab");
    EXPECT_EQ(platform::CutToWidth("ab\xe2\x82\xac" "d", 5), "ab\xe2\x82\xac");
    // When not even the first character fits, the result is empty rather than a broken piece of
    // it.
    EXPECT_EQ(platform::CutToWidth("\xe2\x82\xac", 2), "");
}

}  // namespace
