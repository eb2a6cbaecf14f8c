// Tests of Print Today's List: the printed pages read back from the PDF, the copies, the page breaks and every failure.
#include "MainViewTestSupport.h"
#include "PrintTestSupport.h"

#include "core/PrintText.h"
#include "ui/PrintedPages.h"
#include "ui/Printing.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using printtest::Describe;
using printtest::Join;
using printtest::PrintAnswers;
using printtest::ReadPages;
using printtest::Spaces;
using viewtest::MainViewWorld;
using viewtest::MakeEvent;

// The default heading (37 characters, so 16 spaces before it) and its underline.
const std::string DefaultHeading = Spaces(16) + "Knot! Keepmind! Things to remember...";
// Centred in 70 columns: (70 - 37) / 2 is 16.5, rounded down to 16. Each word gets as many dashes
// as it has characters, and the blanks between words stay.
const std::string DefaultUnderline = Spaces(16) + "----- --------- ------ -- -----------";

// The line height of the printer font on a page, in printer pixels (300 per inch).
int LineHeightPixels() {
    // The job serves only for measuring: it names /dev/null as its file, so asking for the line
    // height leaves nothing behind.
    platform::PrintJob probe(platform::PrintAnswer{1, true, "/dev/null", printtest::Sheet()});
    return knot::PrintedPages(probe).LineHeight();
}

// A sheet as wide as A4 whose row limit L is `limit`: (limit + 3) rows and half a row high.
QPageLayout SheetWithRowLimit(int limit) {
    // The half row keeps rounding between millimetres and pixels from adding or losing a row. If a
    // line were 50 pixels high, a limit of 8 would give 11 * 50 + 25 = 575 pixels, about 48.7 mm.
    const double pixels = (limit + 3) * LineHeightPixels() + LineHeightPixels() / 2.0;
    return printtest::Sheet(210, pixels * 25.4 / 300.0);
}

// The row (top of the printable area = row 0) on which the first word of the first page is
// drawn, read from the word boxes of the PDF.
int FirstRowOfText(const std::string& pdf) {
    // The plain text of a page does not tell how far down it starts, so the word boxes are asked
    // for, with positions in points.
    const testsupport::CommandResult boxes =
        testsupport::RunCommand("pdftotext -bbox " + testsupport::ShellQuote(pdf) + " -");
    std::smatch m;
    // The delimiter "re" is needed because the pattern itself contains a closing parenthesis
    // followed by a quote, which would end a plain raw string.
    const std::regex word(R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)")re");
    // No word box found, as on an empty page; -1 matches no row, so the caller's comparison fails.
    if (!std::regex_search(boxes.out, m, word)) return -1;
    const double lineHeightPoints = LineHeightPixels() * 72.0 / 300.0;
    // A word box need not begin exactly at the top of its row; rounding to the nearest row absorbs
    // a small offset. With rows of 12 points, 48.5 gives 4.
    return static_cast<int>(std::lround(std::stod(m[1].str()) / lineHeightPoints));
}

// The names in a directory, one a line, sorted.
std::string FileNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // A directory is iterated in no fixed order, so the names are sorted to make them comparable.
    std::sort(names.begin(), names.end());
    return Join(names);
}

// Monday 8 May 1995: two events today, two in the coming days.
std::vector<knot::EventRecord> TodayAndComing() {
    // Day comes before month. John's year gives the "40th" in print, while Ann's year 0 prints no
    // age. The monthly payment has month 0 and falls on the 15th of the current month. Dr. Lee's
    // 14 and 5 are the hour and minute, printed as 02:05pm.
    return {
        MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955),
        testsupport::EventRow("Dr. Lee", "Dentist Appointment", knot::Appointment, 8, 5, 14, 5, 1995),
        MakeEvent("Honda", "Car Payment", knot::Monthly, 15, 0),
        MakeEvent("Ann", "Birthday", knot::Annual, 20, 5, 0),
    };
}

// Without a TodayOnly key the coming events are left out, so the Honda and Ann lines must be
// missing from the page.
TEST(PrintList, TodaysPartUnderTheHeadingAsTheDefaultsPrintIt) {
    MainViewWorld world;
    world.AddEvents(TodayAndComing());
    world.Start();
    // Answers the print dialog for as long as it lives and names the PDF that the job writes, so
    // it has to exist before the command runs.
    PrintAnswers answers;
    EXPECT_TRUE(world.Command(knot::viewcmd::PrintList));

    const printtest::Pages pages = ReadPages(answers.pdf());
    ASSERT_EQ(pages.size(), 1u) << Describe(pages);
    // Heading, underline and an empty row come first, which puts the first line of the list on row
    // 4. The TODAY line has 17 characters, hence (70 - 17) / 2 = 26 spaces before it.
    EXPECT_EQ(Join(pages[0]), DefaultHeading + "\n" + DefaultUnderline + "\n\n" +
                                  Spaces(26) + "***   TODAY   ***\n"
                                  "\n"
                                  "05/08  John's 40th Birthday\n"
                                  "05/08 02:05pm  Dr. Lee Dentist Appointment\n");

    ASSERT_EQ(platform::PrintDialogsShown().size(), 1u);
    // The setup that the dialog was opened with, not the answer: one collated copy of all pages,
    // to the printer.
    const platform::PrintSetup& asked = platform::PrintDialogsShown()[0];
    EXPECT_EQ(asked.copies, 1);
    EXPECT_TRUE(asked.collate);
    EXPECT_FALSE(asked.pageRange);
    EXPECT_FALSE(asked.printToFile);
    EXPECT_EQ(asked.documentName, "Knot! Keepmind! list");
    EXPECT_EQ(printtest::Jobs(), "Knot! Keepmind! list: 1 pages, ended\n");
}

// Each case starts the program anew with its own keys and events and compares the whole page. The
// number of spaces before each centred line follows from its length: 38 characters give 16, 39
// give 15, 47 give 11 and 12 give 29.
TEST(PrintList, SettingsOfThePrint) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> ini;
        std::vector<knot::EventRecord> events;
        std::string page;
    };
    // Longer than the 70 columns used for centring and also longer than a row of the page: 73
    // characters are printed, the last 2 are cut off, and the underline is cut to the same length.
    const std::string longHeading(75, 'H');
    // TodayOnly is given as "0" and as "2"; with either value the coming part is printed.
    const std::vector<Case> cases = {
        {"nothing today: one centred line below the heading", {}, {},
         DefaultHeading + "\n" + DefaultUnderline + "\n\n" + Spaces(16) + "***   Nothing To Remember Today!   ***\n"},
        {"the whole list, DaysAhead read for the coming heading; the blank line takes a row",
         {{"TodayOnly", "0"}, {"DaysAhead", "30"}},
         TodayAndComing(),
         DefaultHeading + "\n" + DefaultUnderline + "\n\n" + Spaces(26) + "***   TODAY   ***\n\n"
         "05/08  John's 40th Birthday\n"
         "05/08 02:05pm  Dr. Lee Dentist Appointment\n"
         "\n" +
         Spaces(15) + "***   Coming In The Next 30 days... ***\n\n"
         "05/15  Honda Car Payment\n"
         "05/20  Ann's Birthday\n"},
        {"an empty look-ahead without a DaysAhead key reads 21 days", {{"TodayOnly", "2"}},
         {MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955)},
         DefaultHeading + "\n" + DefaultUnderline + "\n\n" + Spaces(26) + "***   TODAY   ***\n\n"
         "05/08  John's 40th Birthday\n"
         "\n" +
         Spaces(11) + "***   Nothing Coming In The Next 21 Days... ***\n"},
        {"a heading of 70 characters or more has no spaces before it", {{"PrintHead", longHeading}}, {},
         longHeading.substr(0, 73) + "\n" + std::string(73, '-') + "\n\n" + Spaces(16) +
             "***   Nothing To Remember Today!   ***\n"},
        {"words of the heading keep their spaces in the underline", {{"PrintHead", "To do  today"}}, {},
         Spaces(29) + "To do  today\n" + Spaces(29) + "-- --  -----\n\n" + Spaces(16) +
             "***   Nothing To Remember Today!   ***\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewWorld world;
        for (const auto& [key, value] : c.ini) world.Ini(key, value);
        world.AddEvents(c.events);
        world.Start();
        PrintAnswers answers;
        world.Command(knot::viewcmd::PrintList);
        const printtest::Pages pages = ReadPages(answers.pdf());
        ASSERT_EQ(pages.size(), 1u) << Describe(pages);
        EXPECT_EQ(Join(pages[0]), c.page);
    }
}

// A key that is present but empty means no heading, unlike a missing key, which gives the default
// one. The rows of the heading are still kept free.
TEST(PrintList, AnEmptyHeadingLeavesRowsOneAndTwoBlank) {
    MainViewWorld world;
    world.Ini("PrintHead", "");
    world.Start();
    PrintAnswers answers;
    world.Command(knot::viewcmd::PrintList);
    // Measured from the word boxes, because the page text compared below begins with the first
    // printed line and would look the same if the list had moved up.
    EXPECT_EQ(FirstRowOfText(answers.pdf()), 4) << "the first list line stays on row 4";
    const printtest::Pages pages = ReadPages(answers.pdf());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Join(pages[0]), Spaces(16) + "***   Nothing To Remember Today!   ***\n");
}

// Nine lines: the heading of an empty day (row 4, then an empty row), the blank line, the
// coming heading and six coming events, on pages whose row limit is 8.
class PrintedListPages : public ::testing::Test {
protected:
    // The six monthly events fall on 10 to 15 May, all within the default 21 days, and TodayOnly
    // is off so that they are printed. Their empty names leave just the event text after the date.
    void SetUp() override {
        world_.Ini("TodayOnly", "0");
        std::vector<knot::EventRecord> events;
        for (int i = 1; i <= 6; ++i) events.push_back(MakeEvent("", "Event " + std::to_string(i), knot::Monthly, 9 + i, 0));
        world_.AddEvents(events);
        world_.Start();
    }

    // Prints the same list with the given answers. The job log and the pages are read before the
    // answers go out of scope at the end of the call.
    printtest::Pages Print(int copies, bool collate, int rowLimit) {
        PrintAnswers answers(copies, collate, SheetWithRowLimit(rowLimit));
        world_.Command(knot::viewcmd::PrintList);
        jobs_ = printtest::Jobs();
        return ReadPages(answers.pdf());
    }

    MainViewWorld world_;
    std::string jobs_;
};

// With limit 8 the empty day stands on row 4 with an empty row 5, the blank line takes row 6 and
// the coming heading row 7. The empty row after that heading passes the limit, so the first event
// begins page 2.
const std::string FirstPage = DefaultHeading + "\n" + DefaultUnderline + "\n\n" + Spaces(16) +
                              "***   Nothing To Remember Today!   ***\n\n\n" + Spaces(15) +
                              "***   Coming In The Next 21 days... ***\n";
std::string PageHeading(int n) {
    // The 28 spaces fit page numbers of one digit: 14 characters leave (70 - 14) / 2. Page 10 has
    // 15 characters and gets 27, so its test spells the heading out.
    return Spaces(28) + "*** Page " + std::to_string(n) + " ***\n" + Spaces(28) + "--- ---- - ---\n\n";
}
// Page headings take three rows as well, so events stand on rows 4 to 7. After the fourth the row
// reaches 8 and a new page starts.
const std::string SecondPage = PageHeading(2) + "05/10  Event 1\n05/11  Event 2\n05/12  Event 3\n05/13  Event 4\n";
const std::string ThirdPage = PageHeading(3) + "05/14  Event 5\n05/15  Event 6\n";

// Both copies are in one job of 2 * 3 pages. Page 4 of the file carries the full heading again,
// and the one after it is numbered 2, not 5.
TEST_F(PrintedListPages, TwoCollatedCopiesEachBeginWithTheHeadingAndNumberTheirPagesAgain) {
    const printtest::Pages pages = Print(2, true, 8);
    ASSERT_EQ(pages.size(), 6u) << Describe(pages);
    const std::vector<std::string> expected = {FirstPage, SecondPage, ThirdPage, FirstPage, SecondPage, ThirdPage};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_EQ(Join(pages[i]), expected[i]);
    }
    EXPECT_EQ(jobs_, "Knot! Keepmind! list: 6 pages, ended\n");
}

// The three copies asked for do not multiply the pages: the document holds the list once.
TEST_F(PrintedListPages, CopiesWithoutCollatePrintOnce) {
    const printtest::Pages pages = Print(3, false, 8);
    ASSERT_EQ(pages.size(), 3u) << Describe(pages);
    EXPECT_EQ(Join(pages[0]), FirstPage);
    EXPECT_EQ(Join(pages[2]), ThirdPage);
}

// Printing starts on row 4, so with limit 5 each line reaches the limit as soon as it is printed.
// The test runs this with 5 itself.
TEST_F(PrintedListPages, ARowLimitOfFiveOrLessPutsOneLineOnEveryPage) {
    const printtest::Pages pages = Print(1, true, 5);
    // Nine lines on nine pages, and a tenth: the last line reached the limit too, so a page
    // with only its page heading follows.
    ASSERT_EQ(pages.size(), 10u) << Describe(pages);
    EXPECT_EQ(Join(pages[0]), DefaultHeading + "\n" + DefaultUnderline + "\n\n" + Spaces(16) +
                                  "***   Nothing To Remember Today!   ***\n");
    // The expected text lacks the empty row that PageHeading ends with, because nothing is printed
    // below it and empty rows at the end of a page are not read back.
    EXPECT_EQ(Join(pages[1]), Spaces(28) + "*** Page 2 ***\n" + Spaces(28) + "--- ---- - ---\n")
        << "the blank line of the list takes the row of page 2";
    EXPECT_EQ(Join(pages[3]), PageHeading(4) + "05/10  Event 1\n");
    EXPECT_EQ(Join(pages[8]), PageHeading(9) + "05/15  Event 6\n");
    EXPECT_EQ(Join(pages[9]), Spaces(27) + "*** Page 10 ***\n" + Spaces(27) + "--- ---- -- ---\n");
}

// All cases run in the same started program, so each also shows that the failure before it did not
// stop the next print.
TEST_F(PrintedListPages, FailuresStopTheJobKeepTheEarlierFileAndAreReported) {
    struct Case {
        const char* name;
        std::function<void(PrintAnswers&)> arrange;
        const char* jobs;
        // A function rather than a text, because the path of the PDF is known only once the
        // answers exist.
        std::function<std::string(const std::string& pdf)> message;
    };
    // The number given to SetPageFailureForTesting is how many pages succeed. With 1 the message
    // names page 2; with 3 the first copy is complete and page 4, the start of the second copy,
    // fails. In the size limit case the job itself ends with all 6 pages, and the failure lies in
    // writing the file.
    const std::vector<Case> cases = {
        {"Cancel in the print dialog: no job at all", [](PrintAnswers& a) { a.Cancel(); }, "",
         [](const std::string&) { return std::string(); }},
        {"the document cannot start", [](PrintAnswers& a) { a.UnwritableFile(); },
         "Knot! Keepmind! list: 0 pages, not started\n",
         [](const std::string& pdf) { return "Can not write " + pdf + ". Nothing was printed."; }},
        {"the first new page fails: the first page only, and no end",
         [](PrintAnswers&) { platform::SetPageFailureForTesting(1); }, "Knot! Keepmind! list: 1 pages, aborted\n",
         [](const std::string& pdf) { return "Printing to " + pdf + " stopped at page 2. The file was not changed."; }},
        {"the second copy's page fails", [](PrintAnswers&) { platform::SetPageFailureForTesting(3); },
         "Knot! Keepmind! list: 3 pages, aborted\n",
         [](const std::string& pdf) { return "Printing to " + pdf + " stopped at page 4. The file was not changed."; }},
        {"the file size limit cuts the PDF short", [](PrintAnswers&) {}, "Knot! Keepmind! list: 6 pages, ended\n",
         [](const std::string& pdf) {
             return "Could not write the whole of " + pdf +
                    ": the disk may be full, or the file too large. The file was not changed.";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintAnswers answers(2, true, SheetWithRowLimit(8));
        c.arrange(answers);
        const std::string dir = std::filesystem::path(answers.pdf()).parent_path().string();
        // The case with the unwritable file may have no directory to put an earlier print in; the
        // checks on that print are then skipped.
        const bool earlier = std::filesystem::is_directory(dir);
        if (earlier) testsupport::WriteFile(answers.pdf(), "an earlier print");
        platform::ClearMessageLog();
        // The case is recognised by its name, so renaming it without keeping "size limit" would
        // run it with no limit.
        const bool limited = std::string(c.name).find("size limit") != std::string::npos;
        {
            // Set only for the one case and only around the command, so that the test's own file
            // writes before and after are not held to 4096 bytes.
            std::optional<testsupport::FileSizeLimit> limit;
            if (limited) limit.emplace(4096);
            world_.Command(knot::viewcmd::PrintList);
        }
        EXPECT_EQ(platform::PrintDialogsShown().size(), 1u);
        EXPECT_EQ(printtest::Jobs(), c.jobs);
        const std::string message = c.message(answers.pdf());
        // Cancel has no message text and must show nothing at all; every other case must show
        // exactly one message.
        EXPECT_EQ(world_.Messages(), message.empty() ? "" : "Oh Knot! | stop | OK | " + message + " -> OK\n");
        if (earlier) {
            EXPECT_EQ(testsupport::ReadFile(answers.pdf()), "an earlier print");
            // The directory holds just the earlier print, so a partly written file of a failed or
            // cancelled job would show up here.
            EXPECT_EQ(FileNames(dir), "printed.pdf\n") << "no file of the job left";
        }
    }
}

// The words of a text, split at blanks.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    // Reading with >> skips runs of blanks, so the indentation of continued rows does not count.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The long line has 7 + 78 + 1 + 80 = 166 characters, more than two rows of an A4 page hold. The
// checks cover the width of each row, the indentation and that no character is lost or doubled.
TEST(PrintList, ALineLongerThanThePageGoesOnToTheNextRowsIndented) {
    struct Case {
        const char* name;
        double pageWidthMm;
        std::string eventName;  // NAME: 78 characters
        std::string eventText;  // EVENT: 80 characters
        bool wordsWhole;        // every word stays on one row
    };
    const std::string name78 = "Maximiliane Wilhelmina Annabel Cordelia Josephine Ottilie Rosalind Hohenberger";
    const std::string event80 = "Garden party at the old mill by the river, bring lanterns, music and a big cake!";
    const std::vector<Case> cases = {
        {"words break at blanks", 210, name78, event80, true},
        {"a word longer than a row is cut within it", 120, name78, std::string(80, 'y'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the literals above: an edit that changes their length would quietly test
        // something other than full fields.
        ASSERT_EQ(c.eventName.size(), 78u);
        ASSERT_EQ(c.eventText.size(), 80u);
        MainViewWorld world;
        // The year 0 keeps an age out of the long line, so it prints as name and event. John comes
        // second to show where printing goes on afterwards.
        world.AddEvents({MakeEvent(c.eventName, c.eventText, knot::Annual, 8, 5, 0),
                         MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955)});
        world.Start();
        PrintAnswers answers(1, true, printtest::Sheet(c.pageWidthMm));
        platform::ClearMessageLog();
        world.Command(knot::viewcmd::PrintList);
        EXPECT_EQ(world.Messages(), "");
        const printtest::Pages pages = ReadPages(answers.pdf());
        ASSERT_EQ(pages.size(), 1u) << Describe(pages);
        const std::string line = "05/08  " + c.eventName + " " + c.eventText;
        // Rows 1 to 5: heading, underline, empty, TODAY, empty; then the long line, then John.
        ASSERT_GE(pages[0].size(), 8u) << Describe(pages);
        std::vector<std::string> rows(pages[0].begin() + 5, pages[0].end() - 1);
        EXPECT_EQ(pages[0].back(), "05/08  John's 40th Birthday") << "the next line follows on the next row";
        ASSERT_GE(rows.size(), 2u) << Describe(pages);
        // A second job on a sheet of the same width, used just to measure the page.
        platform::PrintJob probe(platform::PrintAnswer{1, true, "/dev/null", printtest::Sheet(c.pageWidthMm)});
        const knot::PrintedPages layout(probe);
        // The left margin is five characters wide, so a fifth of it is the width of one. If the
        // margin were 150 pixels on a page of 2480, a character would take 30 and (2480 - 150) /
        // 30 would allow 77 in a row.
        const std::size_t perRow = static_cast<std::size_t>((probe.pageWidth() - layout.LeftMargin()) / (layout.LeftMargin() / 5));
        std::string joined, spaceless;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows[i]);
            EXPECT_LE(rows[i].size(), perRow) << "within the page";
            if (i > 0) {
                // Seven blanks are the width of "05/08  ", the date and its gap. The next check
                // makes sure that there is no eighth.
                EXPECT_EQ(rows[i].substr(0, 7), "       ") << "indented to the words";
                EXPECT_NE(rows[i][7], ' ');
            }
            joined += rows[i] + " ";
        }
        // Blanks are left out on both sides, because a break may replace a blank or fall within a
        // word, and the indentation adds more. What remains must match character for character.
        for (char ch : joined)
            if (ch != ' ') spaceless += ch;
        std::string expected;
        for (char ch : line)
            if (ch != ' ') expected += ch;
        EXPECT_EQ(spaceless, expected) << "the whole line is printed";
        // The 80 letters y are cut into pieces that would count as several words, so words are
        // compared only where breaks fall at blanks.
        if (c.wordsWhole) {
            EXPECT_EQ(Words(joined), Words(line));
        }
    }
}

// The spaces before a text are half of what is left of 70 columns, rounded down: "abc" leaves 67
// and gets 33. From 69 characters on there are none, and a longer text is returned uncut.
TEST(PrintText, CentringAndUnderlining) {
    struct Case {
        const char* name;
        std::string text;
        std::string centred;
    };
    const std::vector<Case> cases = {
        {"empty: 35 spaces", "", Spaces(35)},
        {"odd room rounds down", "abc", Spaces(33) + "abc"},
        {"69 characters", std::string(69, 'x'), std::string(69, 'x')},
        {"70 characters", std::string(70, 'x'), std::string(70, 'x')},
        {"longer", std::string(90, 'x'), std::string(90, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(knot::CenterLine(c.text), c.centred);
    }
    // Blanks at the front stay blanks, so the underline of a centred line lies right below it.
    EXPECT_EQ(knot::UnderlineOf("  *** Page 2 ***"), "  --- ---- - ---");
    EXPECT_EQ(knot::UnderlineOf(""), "");
    // Called with no text it gives a full line of 70 dashes, which is not the same as passing an
    // empty text.
    EXPECT_EQ(knot::UnderlineOf(), std::string(70, '-'));
    std::string text = "  Notes line \r\n";
    // Works on the string itself, taking blanks and line ends off both ends but leaving the blank
    // between the words.
    knot::TrimText(text);
    EXPECT_EQ(text, "Notes line");
    text = " \r\n ";
    // A text of nothing but blanks and line ends becomes empty.
    knot::TrimText(text);
    EXPECT_EQ(text, "");
}

}  // namespace
