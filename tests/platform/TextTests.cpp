// Tests of the text helpers: ASCII case changes and trimming of chosen characters.
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, CaseChangesTouchOnlyAsciiLetters) {
    EXPECT_EQ(platform::UpperAscii("knot 4 w\xc3\xa9!"), "KNOT 4 W\xc3\xa9!");
    EXPECT_EQ(platform::LowerAscii("KNOTAN.DBF \xc3\x89"), "knotan.dbf \xc3\x89");
    std::string text = "abc-XYZ";
    platform::UpperAsciiInPlace(text);
    EXPECT_EQ(text, "ABC-XYZ");
}

TEST(Text, TrimRemovesOnlyTheChosenCharactersAtEachEnd) {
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

}  // namespace
