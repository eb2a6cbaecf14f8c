// Tests of the text window that shows README.DOC: the file's text as it is, whatever its line ends and code page.
#include "platform/windowing/TextWindow.h"
#include "support/TestSupport.h"
#include "support/WindowingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each case writes its raw bytes to disk, loads them through a new window and compares the
// resulting text, as UTF-8 with bare LF line ends, and the title, which is the file name without
// its directory.
TEST(WindowingTextWindow, ShowsTheFilesTextAsItIs) {
    wintest::EnsureQt();
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;
    };
    // Byte E9 followed by a space is not valid UTF-8, so that case must be read as Windows-1252,
    // where 93 becomes U+201C (E2 80 9C). The last case holds C3 A9, which must stay one
    // character.
    const Case cases[] = {
        {"lines and their indents kept", "Title\n=====\n\n  KNOT.EXE   the window\n", "Title\n=====\n\n  KNOT.EXE   the window\n"},
        {"CR LF line ends", "One\r\nTwo\r\n", "One\nTwo\n"},
        {"8-bit text read as Windows-1252", "Caf\xE9 \x93quoted\x94\n", "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D\n"},
        {"UTF-8 kept", "Caf\xC3\xA9\n", "Caf\xC3\xA9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(dir.file("README.DOC"), c.bytes);
        platform::TextWindow window;
        EXPECT_TRUE(window.load(dir.file("README.DOC")));
        EXPECT_EQ(window.text(), c.shown);
        EXPECT_EQ(window.windowTitle().toStdString(), "README.DOC");
    }
}

TEST(WindowingTextWindow, FindsTheFileWhateverTheCaseAndSaysWhenItCannot) {
    wintest::EnsureQt();
    testsupport::TempDir dir;
    // The name on disk is lower case while the load asks for upper case, so on a case-sensitive
    // file system an exact lookup would fail.
    testsupport::WriteFile(dir.file("readme.doc"), "text\n");
    platform::TextWindow window;
    EXPECT_TRUE(window.load(dir.file("README.DOC")));
    EXPECT_EQ(window.text(), "text\n");
    platform::TextWindow missing;
    EXPECT_FALSE(missing.load(dir.file("NONE.DOC")));
    // A failed load still leaves text to show: the message with the full path as requested.
    EXPECT_EQ(missing.text(), "Can not read " + dir.file("NONE.DOC") + ".");
}

}  // namespace
