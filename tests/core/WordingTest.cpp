// Tests of the line wording, the keyword pictures and the heading and header-line texts.
#include "ComingListTestSupport.h"

#include <vector>

using namespace knot;
using namespace knottest;

namespace {

// Checks the exact texts shown for events: ordinals, pictures chosen by keyword, descriptions,
// list lines, headings and the header line. The ordinal and picture tests need no set-up, while
// those on the WordingTest fixture that depend on the day set it first, because year counts and
// header texts change with it. The header tests also build a list before they read the line, since
// the build leaves behind the weekday that the header prints. Table entries are traced by a name
// or value, so a failure tells which entry it belongs to.
TEST(OrdinalText, SuffixByTheLastTwoDigits) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, ""},       {-1, ""},       {-12, ""},      {1, "1st "},    {2, "2nd "},   {3, "3rd "},
        {4, "4th "},   {11, "11th "},  {12, "12th "},  {13, "13th "},  {21, "21st "}, {22, "22nd "},
        {101, "101st "}, {111, "111th "}, {112, "112th "}, {1000, "1000th "},
    };
    // Zero and negative numbers give an empty text, and other results end in a space, so the next
    // word can follow directly. 11, 12 and 13 are decided before the last digit: 111 ends in 1 but
    // gives "111th ".
    for (const auto& [n, expected] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(OrdinalText(n), expected);
    }
}

// A text may hold several keywords, so the order of the rows is part of the result: "Honda Car
// Payment" holds CAR PAYMENT, CAR and PAY and gets 109 only because the longest comes first. 104
// and 114 are the codes of a text without a match, as the empty text shows.
TEST(PictureCode, FirstMatchingKeywordRowDecides) {
    struct Case {
        const char* text;
        int picture;
        int big;
    };
    const std::vector<Case> cases = {
        {"05/08  Carter's Birthday", 101, 110},      // row 2 before CAR of row 11
        {"05/08  Carter Lunch", 106, 113},           // CAR inside CARTER
        {"05/08  Dr. Lee Dentist Appointment", 140, 141},  // row 6 before row 7
        {"05/08  Honda Car Payment", 109, 115},      // CAR PAYMENT before CAR and PAY
        {"05/08  Payment", 126, 125},                // PAY of row 18
        {"*** Big Wedding ***", 105, 111},           // "***" only in the small search
        {"wedding anniversary", 102, 111},           // case does not matter
        {"05/08  Lunch", 104, 114},
        {"", 104, 114},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PictureCode(c.text), c.picture);
        EXPECT_EQ(BigPictureCode(c.text), c.big);
    }
    // Only the first 99 characters are searched for the small picture, 199 for the large one.
    const std::string late = std::string(120, 'x') + "BIRTHDAY";
    // BIRTHDAY begins at index 120, past the 99 characters of the small search but within the 199
    // of the large one. The small code is therefore the fallback, while the large one is that of a
    // birthday.
    EXPECT_EQ(PictureCode(late), 104);
    EXPECT_EQ(BigPictureCode(late), 110);
}

// Adds nothing to ComingListTest; it gives these tests a suite name of their own while they keep
// its set-up.
class WordingTest : public ComingListTest {};

// The count is the given year less the start year: 1995 - 1955 gives "40th". A start year of 1995
// gives 0 and one of 1998 gives -3, and both leave the ordinal out instead of printing it.
TEST_F(WordingTest, EventDescriptions) {
    struct Case {
        const char* name;
        EventRecord record;
        std::string expected;
    };
    // One character more than a description may hold, so neither the 80th N nor the event name
    // after it is kept.
    const std::string longName(80, 'N');
    const std::vector<Case> cases = {
        {"birthday with a start year", Event("John", "Birthday", Annual, 5, 7, 1955), "John's 40th Birthday"},
        {"wedding without a start year", Event("Mom and Dad", "Wedding Anniversary", Annual, 6, 1),
         "Mom and Dad's Wedding Anniversary"},
        {"possessive even without a name", Event("", "Birthday", Annual, 5, 7, 1990), "'s 5th Birthday"},
        {"start year this year", Event("John", "Birthday", Annual, 5, 7, 1995), "John's Birthday"},
        {"start year after this year", Event("John", "Birthday", Annual, 5, 7, 1998), "John's Birthday"},
        {"other events join name and event", Event("Dr. Lee", "Dentist Appointment", Appointment, 5, 7, 1995),
         "Dr. Lee Dentist Appointment"},
        {"no name", Event("", "Trash Day", Weekly, 0, 2), "Trash Day"},
        {"a damaged start year counts no years", Event("Ann", "Birthday", Annual, 5, 7, 0), "Ann's Birthday"},
        {"cut after 79 characters", Event(longName, "Lunch", Annual, 5, 7), std::string(79, 'N')},
    };
    // The calls without a year, after the loop, count from this day, so moving it changes their
    // ordinals.
    SetToday({1995, 5, 8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EventDescription(c.record, 1995), c.expected);
    }
    // Without a year, to the next occurrence: 7 May has passed on 8 May 1995, so 1996.
    EXPECT_EQ(EventDescription(Event("John", "Birthday", Annual, 5, 7, 1955)), "John's 41st Birthday");
    // 9 May is still to come on 8 May 1995, so the count stays in 1995 and gives 40, one less than
    // for 7 May.
    EXPECT_EQ(EventDescription(Event("John", "Birthday", Annual, 5, 9, 1955)), "John's 40th Birthday");
    // An appointment's year is its own: it never counts years.
    EXPECT_EQ(EventDescription(Event("Tim", "Birthday Party", Appointment, 5, 7, 1990, 15, 0)), "Tim's Birthday Party");
    EventRecord damaged = Event("Ann", "Birthday", Annual, 5, 7);
    // Such a number does not fit an int, and converting it unchecked is undefined in C++. The
    // expected text is that of a row without a start year.
    damaged.STARTYR = 1e300;
    EXPECT_EQ(EventDescription(damaged), "Ann's Birthday");
}

// The second and third numbers of a ListItem are the line's month and day, and a last number of 1
// marks a holiday row. A weekly record holds just a weekday, so its date has to come from the
// line: {0, 5, 9, 0} gives "05/09".
TEST_F(WordingTest, ListAndAppointmentLines) {
    struct Case {
        const char* name;
        EventRecord record;
        ListItem line;
        const char* expected;
        int picture;
    };
    const std::vector<Case> cases = {
        {"appointment: one space after the date, two after the time",
         Event("Dr. Lee", "Dentist Appointment", Appointment, 5, 7, 1995, 14, 5), {0, 0, 0, 0},
         "05/07 02:05pm  Dr. Lee Dentist Appointment", 140},
        {"marked appointment reads like one", Event("", "Haircut Appointment", MarkedAppointment, 5, 9, 1995, 9, 30),
         {0, 0, 0, 0}, "05/09 09:30am  Haircut Appointment", 103},
        {"weekly line takes the line's date", Event("", "Trash Day", Weekly, 0, 2), {0, 5, 9, 0},
         "05/09  Trash Day", 124},
        {"annual line takes its own date", Event("John", "Birthday", Annual, 12, 25, 1955), {3, 0, 0, 0},
         "12/25  John's 40th Birthday", 101},
        {"nth weekday resolved on the copy", Event("", "Memorial Day", NthDayOfMonth, 5, 1, 0, 5), {0, 0, 0, 1},
         "05/29  Memorial Day", HolidayPicture},
        {"holiday rows get the holiday picture", Event("", "Christmas", Annual, 12, 25), {0, 0, 0, 1},
         "12/25  Christmas", HolidayPicture},
        {"picture from the whole line, date and name included", Event("Carter", "Lunch", Annual, 6, 2), {0, 0, 0, 0},
         "06/02  Carter Lunch", 106},
    };
    SetToday({1995, 5, 8});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = ListLineText(c.record, c.line);
        EXPECT_EQ(text, c.expected);
        // The picture is chosen from the finished text, so a name can decide it: CAR in "Carter
        // Lunch" gives 106. A holiday line gets HolidayPicture whatever its words are.
        EXPECT_EQ(LinePictureCode(c.line, text), c.picture);
    }
    // This check and the one after it pick their rows by position, 0 and 4, so a case inserted
    // before them shifts what they test.
    EXPECT_EQ(AppointmentLineText(cases[0].record), "05/07 02:05pm  Dr. Lee Dentist Appointment");
    // The record itself keeps its weekday.
    EXPECT_EQ(cases[4].record.DAY, 1);
}

// The day count goes into the two look-ahead headings and is ignored by the other codes. A code
// without a text, such as 3000, gives the same single space as BlankSeparator.
TEST_F(WordingTest, HeadingTexts) {
    const std::vector<std::pair<int, std::string>> cases = {
        {NothingTodayHeading, "***   Nothing To Remember Today!   ***"},
        {TodayHeading, "***   TODAY   ***"},
        {NothingComingHeading, "***   Nothing Coming In The Next 14 Days... ***"},
        {ComingHeading, "***   Coming In The Next 14 days... ***"},
        {BlankSeparator, " "},
        {ViewingArchiveLine, "***   Viewing Archive!  No Current Events! ***"},
        {ViewingHolidaysLine, "***   Viewing Holiday List!  No Current Events! ***"},
        {3000, " "},
    };
    for (const auto& [code, expected] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(HeadingText(code, 14), expected);
    }
}

TEST_F(WordingTest, HeaderLineForTodayAndForAnotherDay) {
    struct Case {
        const char* name;
        // Without a value the viewed day is today, and the header takes its short form with one
        // date.
        std::optional<MonthDay> viewed;
        const char* dateType;
        const char* separator;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"today", std::nullopt, "1", "/", "Monday, 05/08/1995  09:41am"},
        {"another day", MonthDay{12, 25}, "1", "/", "Today is 05/08/1995 09:41am  Now Viewing: Monday, 12/25/1995"},
        {"day first with a full stop", MonthDay{12, 25}, "2", ".",
         "Today is 08.05.1995 09:41am  Now Viewing: Monday, 25.12.1995"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are stored as text and outlast a case, so each case sets both. Type 1 puts
        // the month first and type 2 the day: 12/25 becomes 25.12.
        SetSetting("Datetyp", c.dateType);
        SetSetting("Datesep", c.separator);
        SetToday({1995, 5, 8}, c.viewed);
        MemoryEventRows rows;
        BuildComingList(rows);  // records the ViewedWeekday
        EXPECT_EQ(HeaderLineText(), c.expected);
    }
}

TEST_F(WordingTest, HeaderClockReadsNoonAsAfternoon) {
    const std::vector<std::pair<platform::LocalTime, std::string>> cases = {
        {{1995, 5, 8, 0, 5, 0}, "Monday, 05/08/1995  00:05am"},
        {{1995, 5, 8, 11, 59, 0}, "Monday, 05/08/1995  11:59am"},
        {{1995, 5, 8, 12, 5, 0}, "Monday, 05/08/1995  12:05pm"},
        {{1995, 5, 8, 13, 0, 0}, "Monday, 05/08/1995  01:00pm"},
    };
    SetSetting("Datetyp", "1");
    SetSetting("Datesep", "/");
    for (const auto& [now, expected] : cases) {
        SCOPED_TRACE(expected);
        // Sets the clock itself, because SetToday takes a date without a time. The viewed day is
        // set after it, so that it follows the new clock.
        platform::SetClockForTesting(now);
        SetViewedDayToToday();
        MemoryEventRows rows;
        BuildComingList(rows);
        // The hour after midnight stays 00 and does not become 12, noon keeps its 12 with "pm",
        // and 13 becomes 01.
        EXPECT_EQ(HeaderLineText(), expected);
    }
    // The appointment times read noon the same way.
    EXPECT_EQ(TimeText(12, 5), "12:05pm");
}

}  // namespace
