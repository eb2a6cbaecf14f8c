// Tests of the calendar: the painted month (title, headings, day cells and their colours), paging, names, help.
#include "MainViewTestSupport.h"

#include "core/Dates.h"
#include "framework/DeviceContext.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/HelpViewer.h"
#include "ui/dialogs/CCalendarDlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>

#include <functional>
#include <string>
#include <vector>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;

// Opens the calendar dialog and checks it in two ways: by the pixels it paints and by the month,
// names and help topic it reports. A modal dialog does not return until it is closed, so each test
// acts from a ScopedModalDialogHook that presses the buttons, looks and finally closes the dialog.
// Grid works out where each cell belongs, and Shows checks that text by painting it again on a
// copy. The clock decides which month opens, so it has to be set before the dialog is made.
const QColor Green(0, 192, 96);
const QColor Red(255, 0, 0);
// Blue is a day without an event from the list and orange a marked one, both on grey.
const QColor Blue(0, 96, 255);
const QColor Orange(255, 96, 0);
const QColor Grey(192, 192, 192);
const QColor White(255, 255, 255);

// The calendar as shown: its panel's image, the month it shows and the top of its buttons.
struct Shot {
    QImage image;
    // Take leaves month and year at 0; a test that needs them fills them in itself.
    int month = 0;
    int year = 0;
    int buttonsTop = 0;
};

// Has to run while the dialog is open, because it reads the live panel. The image and the button
// position share the panel's coordinates, so rows can be compared with buttonsTop directly.
Shot Take(platform::DialogWindow& dialog) {
    platform::ControlPanel& p = dialog.panel();
    Shot s;
    s.image = p.grabImage();
    s.buttonsTop = p.control(knot::calendarctl::PreviousMonth)->geometry().top();
    return s;
}

// Where the month is painted with the paint context's own font, as the layout rules give it:
// h the character height, w the largest character width, the step h * 1.1, the columns at
// x0 + 3w(k + 1) with x0 = (width - 6w - 21w) / 2, row r at r * step.
struct Grid {
    // Grid assumes that the calendar paints with the unchanged system font. If the layout had to
    // shrink the font, these positions would no longer match.
    QFont font = fw::SystemFont();
    int h = 0, w = 0, step = 0, x0 = 0;
    explicit Grid(int clientWidth) {
        // One pixel is enough, because the image only serves to get a context that can measure the
        // font.
        QImage scratch(1, 1, QImage::Format_RGB32);
        fw::DeviceContext dc(scratch);
        const fw::TextMetrics m = dc.GetTextMetrics();
        h = m.height;
        w = m.maxCharWidth;
        // Integer arithmetic: a height of 13 gives 143 / 10, so a step of 14.
        step = h * 11 / 10;
        // The extra 3w that X adds centres the seven columns. With a width of 339 and w = 10, x0
        // is 34, column 0 starts at 64 and column 6 ends at 274, which leaves 65 on the right.
        x0 = (clientWidth - 27 * w) / 2;
    }
    // Column 0 is Sunday and column 6 Saturday.
    int X(int column) const { return x0 + 3 * w * (column + 1); }
    // Row 2 holds the title, row 4 the weekday headings, and rows 5 to 10 the weeks.
    int Y(int row) const { return row * step; }
};

// Whether the image shows text at (x, y) exactly as an opaque text of that font and colours:
// drawing it there once more changes no pixel of its cell (a glyph reaching past its cell is
// blended again outside it).
bool Shows(const QImage& image, const QFont& font, int x, int y, const std::string& text, const QColor& colour,
           const QColor& background) {
    // A copy, so that painting on it leaves the image under test unchanged for the comparison and
    // for later calls.
    QImage again = image.copy();
    fw::DeviceContext dc(again);
    dc.SelectFont(font);
    dc.SetTextColor(colour);
    dc.SetBkColor(background);
    // Opaque mode fills the cell with the background colour as well, so a wrong background is
    // noticed just like a wrong text or text colour.
    dc.SetBkMode(fw::BackgroundMode::Opaque);
    dc.DrawTextAt(x, y, text);
    // Measured after SelectFont, since the extent depends on the font in the context.
    const QRect cell(QPoint(x, y), dc.GetTextExtent(text));
    dc.Painter();  // pending work done
    // A cell that sticks out of the image fails at once; the part outside holds no painted pixels
    // that could be compared.
    return image.rect().contains(cell) && again.copy(cell) == image.copy(cell);
}

// Runs the calendar (opened by open) and calls look on it after each step: step 0 as it opens,
// then after each button of presses; closes it with how ("OK" or "Escape").
void RunCalendar(const std::function<void()>& open, const std::vector<int>& presses,
                 const std::function<void(platform::DialogWindow&, std::size_t step)>& look,
                 const std::string& how = "OK") {
    bool seen = false;
    platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
        // Other dialogs are passed over, so seen stands for the calendar alone.
        if (dialog.templateId() != knot::CalendarTemplate) return;
        seen = true;
        // look runs once more than there are presses: 24 presses give steps 0 to 24.
        look(dialog, 0);
        for (std::size_t i = 0; i < presses.size(); ++i) {
            dialog.panel().click(presses[i]);
            look(dialog, i + 1);
        }
        // The dialog has to be closed inside the hook, or open would not return. Any value of how
        // other than "OK" sends Escape.
        if (how == "OK") {
            dialog.panel().click(platform::IdOk);
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &escape);
        }
    });
    open();
    // Without this check a calendar that never opened would go unnoticed, because none of the
    // checks in look would have run.
    EXPECT_TRUE(seen) << "the calendar did not open";
}

class CalendarTest : public ::testing::Test {
public:
    // Monday 8 May 1995, 09:41; a year ahead is looked into.
    MainViewWorld w;
    CalendarTest() {
        // Answers help requests in place of a viewer, so F1 opens nothing on the screen.
        platform::SetHelpHook([](const platform::HelpRequest&) { return true; });
        // Written in the constructor because the tests call Start themselves, after adding their
        // own events and settings.
        w.Ini("DaysAhead", "365");
    }

    void PressF2() {
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QCoreApplication::sendEvent(&w.frame(), &f2);
    }
};

// From 8 May 1995, 365 days reach to 7 May 1996. Ann's 25 May 1995 and Bob's 1 May 1996 lie inside
// and are marked; 25 May 1996 lies beyond. The test pages through two years to see that a mark
// belongs to one date and not to the same day of every year.
TEST_F(CalendarTest, F2PaintsTheMonthWithTheDaysOfTheListMarked) {
    w.AddEvents({
        MakeEvent("Ann", "Birthday", knot::Annual, 25, 5),  // Thursday 25 May 1995
        MakeEvent("Bob", "Birthday", knot::Annual, 1, 5),   // 1 May is past: Wednesday 1 May 1996
    });
    w.Start();
    w.EndSplash();

    struct Cell {
        const char* name;
        std::size_t step;  // 0 May 1995, 1 May 1996 (12 presses of ">"), 2 May 1997
        // The 1st sits in row 5 and each Sunday starts a new row. In May 1995 the 1st is in column
        // 1, so the 25th is 24 + 1 = 25 cells on: column 25 % 7 = 4, row 5 + 25 / 7 = 8.
        int column, row;
        const char* text;
        QColor colour;
    } cells[] = {
        {"1 May 1995, a Monday, in the second column", 0, 1, 5, " 01", Blue},
        {"8 May 1995, the viewed day, has no event", 0, 1, 6, " 08", Blue},
        {"25 May 1995 is marked", 0, 4, 8, " 25", Orange},
        {"31 May 1995", 0, 3, 9, " 31", Blue},
        {"1 May 1996, a Wednesday, is marked in the next year's half", 1, 3, 5, " 01", Orange},
        {"25 May 1996 is beyond the list", 1, 6, 8, " 25", Blue},
        {"1 May 1997 is never marked", 2, 4, 5, " 01", Blue},
    };
    std::vector<Shot> shots;
    RunCalendar([&] { PressF2(); }, std::vector<int>(24, knot::calendarctl::NextMonth),
                [&](platform::DialogWindow& dialog, std::size_t step) {
                    // Keeps steps 0, 12 and 24, which are May of 1995, 1996 and 1997.
                    if (step % 12 != 0) return;
                    Shot s = Take(dialog);
                    s.month = 5;
                    // The year is counted from the presses and not asked of the dialog, so the
                    // title check below also proves that each press moved one month.
                    s.year = 1995 + static_cast<int>(step / 12);
                    shots.push_back(s);
                });
    // Stops the test here, since the cells below index shots 0 to 2.
    ASSERT_EQ(shots.size(), 3u);

    const Grid grid(shots[0].image.width());
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.year);
        EXPECT_TRUE(Shows(s.image, grid.font, grid.X(0), grid.Y(2), "May, " + std::to_string(s.year) + " ", Green,
                          White))
            << "the title";
        const char* headings[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
        for (int k = 0; k < 7; ++k)
            EXPECT_TRUE(Shows(s.image, grid.font, grid.X(k), grid.Y(4), headings[k], Red, Grey)) << headings[k];
    }
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Shows(shots[c.step].image, grid.font, grid.X(c.column), grid.Y(c.row), c.text, c.colour, Grey));
    }
}

TEST_F(CalendarTest, TheSixthRowOfAMonthStaysAboveTheButtons) {
    // July 1995 begins on a Saturday: its 31st is in the sixth row.
    platform::SetClockForTesting(platform::LocalTime{1995, 7, 3, 9, 0, 0});
    w.Start();
    w.EndSplash();
    Shot july;
    RunCalendar([&] { w.Command(knot::viewcmd::ViewCalendar); }, {},
                [&](platform::DialogWindow& dialog, std::size_t) { july = Take(dialog); });
    const Grid grid(july.image.width());
    EXPECT_TRUE(Shows(july.image, grid.font, grid.X(6), grid.Y(5), " 01", Blue, Grey));
    // The 31st is 30 + 6 = 36 cells on from the first Sunday column: column 1, row 5 + 5 = 10, the
    // last row there is.
    EXPECT_TRUE(Shows(july.image, grid.font, grid.X(1), grid.Y(10), " 31", Blue, Grey));
    // Checks the lower edge of the text, not just where the row begins.
    EXPECT_LE(grid.Y(10) + grid.h, july.buttonsTop) << "the sixth row reaches the buttons";
    EXPECT_GE(grid.X(0), 0);
    EXPECT_LE(grid.X(6) + QFontMetrics(grid.font).horizontalAdvance(" 31"), july.image.width());
}

// FitLayout takes the font selected in the context and returns it unchanged if the month fits.
// Otherwise it returns a smaller one, which must be the largest that fits.
TEST(CalendarLayout, ALargeFontIsMadeSmallerUntilTheMonthFits) {
    wintest::EnsureQt();
    const int width = 339, buttonsTop = 195;  // 226 x 159 dialog units of 6 x 13 pixels
    struct Case {
        const char* name;
        int pixels;
        bool kept;  // the font fits as it is
    } cases[] = {
        {"the system font fits", fw::SystemFont().pixelSize(), true},
        {"a small font fits", 9, true},
        {"a large font", 30, false},
        {"a huge font", 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The height is 159 * 13 / 8, rounded down to 258.
        QImage image(width, 258, QImage::Format_RGB32);
        fw::DeviceContext dc(image);
        QFont font = fw::SystemFont();
        font.setPixelSize(c.pixels);
        dc.SelectFont(font);
        const knot::CalendarLayout layout = knot::CCalendarDlg::FitLayout(dc, width, buttonsTop);
        EXPECT_EQ(layout.font.pixelSize() == c.pixels, c.kept);
        EXPECT_EQ(dc.GetFont().pixelSize(), c.pixels) << "the context keeps its font";
        EXPECT_EQ(layout.step, layout.charHeight * 11 / 10);
        // This bound limits the height. A character height of 16 has a step of 17 and ends at 170
        // + 16 = 186; a height of 17 has a step of 18 and ends at 197, past 195.
        EXPECT_LE(layout.RowY(10) + layout.charHeight, buttonsTop);
        EXPECT_GE(layout.ColumnX(0), 0);
        EXPECT_LE(layout.ColumnX(6) + QFontMetrics(layout.font).horizontalAdvance(" 31"), width);
        if (!c.kept) {
            // One pixel larger would not fit.
            QFont larger = layout.font;
            larger.setPixelSize(layout.font.pixelSize() + 1);
            dc.SelectFont(larger);
            // A font that fits comes back at its own size, so a different size here shows that the
            // larger font was refused and that the shrinking did not go too far.
            EXPECT_NE(knot::CCalendarDlg::FitLayout(dc, width, buttonsTop).font.pixelSize(), larger.pixelSize());
        }
    }
}

// The lower end is January of the current year and the upper end December 9999. A press past
// either end leaves the month as it is, and the next press the other way works at once.
TEST_F(CalendarTest, PagesFromJanuaryOfThisYearToDecember9999) {
    struct Case {
        const char* name;
        platform::LocalTime today;
        // Button 1052 goes back one month and 1053 goes forward.
        std::vector<int> presses;
        const char* months;  // month/year after each step, the opening first
    } cases[] = {
        {"back to January and no further", {1995, 3, 10, 9, 0, 0}, {1052, 1052, 1052, 1052},
         "3/1995 2/1995 1/1995 1/1995 1/1995"},
        {"over the year end and back", {1995, 11, 10, 9, 0, 0}, {1053, 1053, 1053, 1052, 1052, 1052, 1052},
         "11/1995 12/1995 1/1996 2/1996 1/1996 12/1995 11/1995 10/1995"},
        {"no further than December 9999", {9999, 11, 10, 9, 0, 0}, {1053, 1053, 1053, 1052},
         "11/9999 12/9999 12/9999 12/9999 11/9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetClockForTesting(c.today);
        // The calendar opens on the month of the viewed day, which has to follow the clock just
        // set for this case.
        knot::SetViewedDayToToday();
        std::string months;
        // Declared outside the hook, so that the hook can ask it for the shown month while DoModal
        // is running.
        knot::CCalendarDlg calendar;
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
            auto note = [&] {
                if (!months.empty()) months += ' ';
                months += std::to_string(calendar.ShownMonth()) + "/" + std::to_string(calendar.ShownYear());
            };
            note();
            for (int id : c.presses) {
                dialog.panel().click(id);
                note();
            }
            dialog.panel().click(platform::IdOk);
        });
        calendar.DoModal();
        EXPECT_EQ(months, c.months);
    }
}

TEST_F(CalendarTest, FirstDaysAndMonthLengthsOfFarYears) {
    struct Case {
        const char* name;
        platform::LocalTime today;
        int presses;  // of ">"
        // The weekday counts from 1 for Sunday, one more than the painted column: 1 February 1996
        // is a Thursday, so 5. The year 2100 is divisible by 100 but not by 400 and has no 29
        // February; 2000 is divisible by 400 and has one.
        int weekday, days;
    } cases[] = {
        {"February of a leap year", {1996, 2, 1, 9, 0, 0}, 0, 5, 29},
        {"February 1995", {1995, 2, 1, 9, 0, 0}, 0, 4, 28},
        {"February 2100 is no leap month", {2100, 1, 1, 9, 0, 0}, 1, 2, 28},
        {"February 2000 is one", {2000, 1, 1, 9, 0, 0}, 1, 3, 29},
        {"December 9999 begins on a Wednesday", {9999, 12, 1, 9, 0, 0}, 0, 4, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::SetClockForTesting(c.today);
        knot::SetViewedDayToToday();
        knot::CCalendarDlg calendar;
        int weekday = 0, days = 0;
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
            for (int i = 0; i < c.presses; ++i) dialog.panel().click(knot::calendarctl::NextMonth);
            // Read after the presses and before OK, so both values belong to the month that was
            // paged to.
            weekday = calendar.FirstDay().weekday;
            days = knot::MonthLength(calendar.ShownMonth(), calendar.ShownYear());
            dialog.panel().click(platform::IdOk);
        });
        calendar.DoModal();
        EXPECT_EQ(weekday, c.weekday);
        EXPECT_EQ(days, c.days);
    }
}

TEST_F(CalendarTest, NamesComeFromKnotIni) {
    // The heading for Wednesday comes from this key. The value "ZZ" under "Wednesday" is there to
    // show that the full name is not used for it.
    w.Ini("Wedday", "MI");
    w.Ini("Wednesday", "ZZ");
    w.Ini("Sunday", "Sonntag");
    w.Ini("May", "Mai");
    w.Ini("June", "A month name of thirty letters");
    w.Start();
    w.EndSplash();
    std::vector<std::string> names;
    Shot mai;
    knot::CCalendarDlg calendar;
    platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
        mai = Take(dialog);
        for (int k = 0; k < 7; ++k) names.push_back(calendar.WeekdayHeading(k));
        names.push_back(calendar.MonthName(5));
        names.push_back(calendar.MonthName(6));
        names.push_back(calendar.MonthName(7));
        dialog.panel().click(platform::IdOk);
    });
    calendar.DoModal();
    // Headings are cut to three characters, so "Sonntag" becomes "Son", and month names to 23,
    // which ends the June name after "thirty ". Names without a key, such as July, keep their
    // English form.
    EXPECT_EQ(names, (std::vector<std::string>{"Son", "MON", "TUE", "MI", "THU", "FRI", "SAT", "Mai",
                                               "A month name of thirty ", "July"}));
    const Grid grid(mai.image.width());
    EXPECT_TRUE(Shows(mai.image, grid.font, grid.X(0), grid.Y(2), "Mai, 1995 ", Green, White));
    EXPECT_TRUE(Shows(mai.image, grid.font, grid.X(3), grid.Y(4), "MI", Red, Grey));
    EXPECT_TRUE(Shows(mai.image, grid.font, grid.X(0), grid.Y(4), "Son", Red, Grey));
}

TEST_F(CalendarTest, HelpOpensTheCalendarTopicWhileItIsOpen) {
    w.Start();
    w.EndSplash();
    // Both ways of closing have to put the help topic back.
    for (const char* how : {"OK", "Escape"}) {
        SCOPED_TRACE(how);
        // Each pass expects exactly two requests, so those of the pass before have to go.
        platform::ClearHelpLog();
        int topicWhileOpen = 0;
        RunCalendar([&] { PressF2(); }, {},
                    [&](platform::DialogWindow& dialog, std::size_t) {
                        topicWhileOpen = knot::HelpTopic();
                        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
                        // F1 is sent to the OK button, so the key is handled even when a control
                        // inside the dialog receives it.
                        QCoreApplication::sendEvent(dialog.panel().control(platform::IdOk), &f1);
                    },
                    how);
        EXPECT_EQ(topicWhileOpen, 18);
        EXPECT_EQ(knot::HelpTopic(), 3) << "after the calendar closed";
        // Asks for help once more after closing, which shows that the restored topic 3 is the one
        // really requested.
        w.Command(fw::cmd::Help);
        std::vector<int> contexts;
        for (const platform::HelpRequest& r : platform::RequestedHelp()) contexts.push_back(r.context);
        EXPECT_EQ(contexts, (std::vector<int>{18, 3})) << "F1 in the calendar, then the main window's help";
    }
}

}  // namespace
