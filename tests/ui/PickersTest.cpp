// Tests of the search, event-list, year and day pickers, and of the main view's Edit Events List and View a Different Day.
#include "EditorTestSupport.h"

#include "core/Dates.h"
#include "ui/CMainView.h"
#include "ui/dialogs/CCalendarDlg.h"
#include "ui/dialogs/CDayToViewDlg.h"
#include "ui/dialogs/CEventListDlg.h"
#include "ui/dialogs/CSearchForDlg.h"
#include "ui/dialogs/CYearFinderDlg.h"

#include <gtest/gtest.h>

#include <QTest>

#include <optional>
#include <string>

namespace {

using editortest::EditorWorld;
using platform::DialogWindow;

// Runs a picker with drive acting on it while it is on screen.
template <typename Dialog>
auto RunDriven(Dialog& dialog, std::function<void(platform::ControlPanel&)> drive) {
    // The hook goes up before Run, because Run returns only when the dialog closes and drive has
    // to act while it is open. The drives in this file therefore end by closing the dialog through
    // OK, Cancel, Enter or a double click.
    platform::ScopedModalDialogHook hook([&](DialogWindow& d) { drive(d.panel()); });
    // The result is taken while the hook still exists; the hook goes away when this function
    // returns, so the next dialog starts without it.
    return dialog.Run();
}

TEST(SearchForDialog, ShowsTheCriteriaAndHandsBackWhatWasTyped) {
    EditorWorld world;
    struct Case {
        const char* name;
        // Criteria are given as text, month, day. A month or day of 0 stands for any and is shown
        // as an empty box.
        knot::SearchCriteria current;
        const char* shown;  // text|month|day as the boxes show them
        // Null and the empty text differ: null leaves the box as the dialog filled it, while ""
        // replaces its content with nothing. The same holds for month and day below.
        const char* text;   // typed; null types nothing
        const char* month;
        const char* day;
        // An optional, so that a cancelled dialog can be told from one that returned empty
        // criteria.
        std::optional<knot::SearchCriteria> result;
    };
    // Declared before the table because the case keeps only a pointer into this string, which must
    // live as long as the loop.
    const std::string long130(130, 'q');
    // Numbers are read from the start of what was typed: " 12th" skips the blank and stops at the
    // t, giving 12, and an empty box gives 0. Nothing is clamped, so 13 and -40 come back as they
    // are.
    const Case cases[] = {
        {"the first time: three empty boxes", {}, "||", "Ann", "7", "", knot::SearchCriteria{"Ann", 7, 0}},
        {"the last criteria, a month of 0 as an empty box", {"Ann", 0, 14}, "Ann||14", nullptr, nullptr, nullptr,
         knot::SearchCriteria{"Ann", 0, 14}},
        {"0 typed is any month; numbers from the start of the text", {"x", 3, 4}, "x|3|4", "", "0", " 12th",
         knot::SearchCriteria{"", 0, 12}},
        {"no range is tested", {}, "||", "", "13", "-40", knot::SearchCriteria{"", 13, -40}},
        {"the text holds 119 characters", {}, "||", long130.c_str(), "", "",
         knot::SearchCriteria{std::string(119, 'q'), 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knot::CSearchForDlg dialog(c.current);
        std::string shown;
        const auto result = RunDriven(dialog, [&](platform::ControlPanel& p) {
            // Read before anything is typed, so this is what the dialog made of the criteria
            // passed to its constructor. 1022 is the text box, 1013 the month and 1014 the day.
            shown = p.text(1022) + "|" + p.text(1013) + "|" + p.text(1014);
            if (c.text) p.typeText(1022, c.text);
            if (c.month) p.typeText(1013, c.month);
            if (c.day) p.typeText(1014, c.day);
            p.click(platform::IdOk);
        });
        EXPECT_EQ(shown, c.shown);
        // For the long text this compares 119 characters with the 130 typed: the rest is dropped
        // without a refusal.
        EXPECT_EQ(result, c.result);
    }
    // The dialog holds complete criteria here, so an empty result can only come from Cancel and
    // not from empty boxes.
    knot::CSearchForDlg cancelled({"Ann", 1, 1});
    EXPECT_EQ(RunDriven(cancelled, [](platform::ControlPanel& p) { p.click(platform::IdCancel); }), std::nullopt);
    knot::CSearchForDlg help({});
    // The Cancel after the help button is needed: asking for help does not end the dialog.
    RunDriven(help, [](platform::ControlPanel& p) { p.click(1021); p.click(platform::IdCancel); });
    ASSERT_EQ(platform::RequestedHelp().size(), 1u);
    EXPECT_EQ(platform::RequestedHelp()[0].context, 10);
}

TEST(EventListDialog, OffersTheSortedLinesAndHandsBackTheChosenOne) {
    EditorWorld world;
    struct Case {
        const char* name;
        // The mode picks which fixed list is offered, event names or weekdays; the result is the
        // text of the chosen line, not its index.
        knot::EventListMode mode;
        std::function<void(platform::ControlPanel&)> drive;
        // OK with nothing chosen gives an empty string, Cancel gives no value at all. A caller
        // must keep the two apart.
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"OK without a line: the empty text", knot::EventListMode::PickEventName,
         [](platform::ControlPanel& p) { p.click(platform::IdOk); }, std::string()},
        {"Enter at once: the focus is on the list, nothing chosen", knot::EventListMode::PickWeekday,
         [](platform::ControlPanel& p) {
             // The keys below go to whatever has the focus, so this has to hold first; otherwise
             // the Enter would test another control.
             EXPECT_EQ(p.window()->focusWidget(), p.control(1000));
             QTest::keyClick(p.window()->focusWidget(), Qt::Key_Return);
         },
         std::string()},
        {"typed letters find their line in the list", knot::EventListMode::PickEventName,
         [](platform::ControlPanel& p) {
             QTest::keyClick(p.window()->focusWidget(), Qt::Key_W);
             EXPECT_EQ(p.currentIndex(1000), 27) << "w: the first line with W";
             // These letters continue the search begun with W, so together they read "Wedding a".
             // "Wedding" at 27 no longer matches and the choice moves on to 28, with upper and
             // lower case treated alike.
             QTest::keyClicks(p.window()->focusWidget(), "edding a");
             QTest::keyClick(p.window()->focusWidget(), Qt::Key_Return);
         },
         std::string("Wedding Anniversary")},
        {"a double click acts as OK", knot::EventListMode::PickEventName,
         [](platform::ControlPanel& p) { p.doubleClickItem(1000, 28); }, std::string("Wedding Anniversary")},
        {"a chosen weekday", knot::EventListMode::PickWeekday,
         [](platform::ControlPanel& p) { p.chooseItem(1000, 6); p.click(platform::IdOk); },
         std::string("7. Saturday")},
        {"Cancel gives nothing", knot::EventListMode::PickWeekday,
         [](platform::ControlPanel& p) { p.chooseItem(1000, 1); p.click(platform::IdCancel); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knot::CEventListDlg dialog(c.mode);
        std::string lines;
        const auto result = RunDriven(dialog, [&](platform::ControlPanel& p) {
            // Nothing may be chosen on opening; the cases that press OK or Enter at once rely on
            // this for their empty text.
            EXPECT_EQ(p.currentIndex(1000), -1);
            // The lines are gathered before the drive runs, since the drive closes the dialog. The
            // semicolon after each makes a missing, extra or misplaced line visible in one
            // comparison.
            for (int i = 0; i < p.itemCount(1000); ++i) lines += p.itemText(1000, i) + ";";
            c.drive(p);
        });
        EXPECT_EQ(result, c.result);
        if (c.mode == knot::EventListMode::PickWeekday) {
            EXPECT_EQ(lines, "1. Sunday;2. Monday;3. Tuesday;4. Wednesday;5. Thursday;6. Friday;7. Saturday;");
        } else {
            EXPECT_EQ(lines,
                      "Allowance;Anniversary;Appointment;Birthday;Business Trip;Car Inspection;Car Payment;Church;"
                      "Class;Dentist Appointment;Doctor Appointment;Eye Exam;Graduation;Hair Appointment;Interest "
                      "Payment;Mortgage;Pay Day;Project is Due;Put Out Garbage;Recycling;Rent is Due;Take Out "
                      "Trash;Taxes;Test;Vacation Ends;Vacation Starts;Veterinary Appointment;Wedding;Wedding "
                      "Anniversary;");
        }
    }
}

TEST(YearFinderDialog, TheCurrentYearLessTheYearsTyped) {
    // The clock is fixed in 1996 so that the expected years do not depend on the day the test
    // runs.
    EditorWorld world(platform::LocalTime{1996, 3, 1, 12, 0, 0});
    struct Case {
        const char* name;
        const char* typed;
        std::optional<int> year;
    };
    // The result is 1996 less the number at the start of the text: "12 years" gives 1996 - 12 =
    // 1984, and -3 gives 1996 + 3 = 1999. Empty text and words count as 0 and give the current
    // year.
    const Case cases[] = {
        {"40 years during 1996", "40", 1956}, {"an empty box", "", 1996},  {"-3", "-3", 1999},
        {"words", "many", 1996},              {"a number first", "12 years", 1984},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knot::CYearFinderDlg dialog;
        EXPECT_EQ(RunDriven(dialog, [&](platform::ControlPanel& p) {
                      // The box opens empty in every case, as each one makes a new dialog.
                      EXPECT_EQ(p.text(1022), "");
                      p.typeText(1022, c.typed);
                      p.click(platform::IdOk);
                  }),
                  c.year);
    }
}

TEST(DayToViewDialog, ShowsTheViewedDayOffersTodayAndHandsBackTheTypedDay) {
    EditorWorld world;  // Monday 8 May 1995
    // Month first, then day. The viewed day is set apart from today, 8 May, so that the boxes show
    // which of the two the dialog started from. It is shared state that the dialog reads on
    // opening.
    knot::SetViewedDay(12, 25);
    struct Case {
        const char* name;
        std::function<void(platform::ControlPanel&)> drive;
        std::optional<knot::MonthDay> result;
    };
    const Case cases[] = {
        {"OK as shown", [](platform::ControlPanel& p) { p.click(platform::IdOk); }, knot::MonthDay{12, 25}},
        {"Set To Today, then OK",
         [](platform::ControlPanel& p) {
             // 1048 only fills the two boxes with today's month and day. The dialog stays open,
             // and the day is handed back by the OK that follows.
             p.click(1048);
             EXPECT_EQ(p.text(1013) + "/" + p.text(1014), "5/8");
             EXPECT_TRUE(p.window()->isVisible());
             p.click(platform::IdOk);
         },
         knot::MonthDay{5, 8}},
        {"Set To Today by the mouse, then Enter: OK",
         [](platform::ControlPanel& p) {
             // A real mouse click, unlike a click made through the panel, can move the keyboard
             // focus to the button. Enter must still act as OK and not press Set To Today a second
             // time.
             QTest::mouseClick(p.control(1048), Qt::LeftButton);
             EXPECT_EQ(p.text(1013) + "/" + p.text(1014), "5/8");
             QTest::keyClick(p.window()->focusWidget(), Qt::Key_Return);
             // If Enter did not close the dialog, this ends it, and the case then fails on its
             // missing result instead of waiting in an open dialog.
             if (p.window()->isVisible()) p.click(platform::IdCancel);
         },
         knot::MonthDay{5, 8}},
        {"Set To Today, then Cancel", [](platform::ControlPanel& p) { p.click(1048); p.click(platform::IdCancel); },
         std::nullopt},
        {"no range is tested: 2/30 and 13/40",
         [](platform::ControlPanel& p) { p.typeText(1013, "13"); p.typeText(1014, "40"); p.click(platform::IdOk); },
         knot::MonthDay{13, 40}},
        {"four characters at most, numbers from their start",
         [](platform::ControlPanel& p) { p.typeText(1013, "2nd month"); p.typeText(1014, "123456"); p.click(platform::IdOk); },
         knot::MonthDay{2, 1234}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        knot::CDayToViewDlg dialog;
        std::string shown;
        const auto result = RunDriven(dialog, [&](platform::ControlPanel& p) {
            // Taken before the drive, as Set To Today and typing overwrite the boxes.
            shown = p.text(1013) + "/" + p.text(1014);
            c.drive(p);
        });
        EXPECT_EQ(shown, "12/25");
        EXPECT_EQ(result, c.result);
        // Checked after OK as well as Cancel: the caller decides whether to view the day returned.
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        EXPECT_EQ(knot::ViewedDay(), (knot::MonthDay{12, 25})) << "the dialog itself changes nothing";
    }
}

// The main view's commands that open the editor and the day picker, on a started knot.
TEST(MainViewPickers, ViewADifferentDayRebuildsForTheDayAndEditEventsBringsTodayBack) {
    EditorWorld world;  // Monday 8 May 1995, 09:41
    // MakeEvent takes the day before the month, the other way round from SetViewedDay and
    // MonthDay. The order of adding matters too: John becomes record 0 and Ann record 1, and the
    // checks below use those numbers.
    world.AddEvents({viewtest::MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955),
                     viewtest::MakeEvent("Ann", "Birthday", knot::Annual, 25, 12, 1990)});
    world.Start();
    auto header = [&world] { return world.panel().text(knot::HeaderLineControl); };
    struct Case {
        const char* name;
        const char* month;
        const char* day;
        // False closes the picker with Cancel after the boxes were filled.
        bool ok;
        knot::MonthDay viewed;
        const char* header;
    };
    // The cases run on one world and depend on their order: Cancel is expected to keep the 12/25
    // left by the case before it. Values out of range go to the nearest valid one: month 13 to 12,
    // day 40 to 31, day 0 to 1, and 30 February to 28, as 1995 is no leap year.
    const Case cases[] = {
        {"Christmas", "12", "25", true, {12, 25}, "Today is 05/08/1995 09:41am  Now Viewing: Monday, 12/25/1995"},
        {"Cancel changes nothing", "1", "1", false, {12, 25},
         "Today is 05/08/1995 09:41am  Now Viewing: Monday, 12/25/1995"},
        {"a month of 13 and a day of 40 view the last day of the year", "13", "40", true, {12, 31},
         "Today is 05/08/1995 09:41am  Now Viewing: Sunday, 12/31/1995"},
        {"30 February is its last day", "2", "30", true, {2, 28},
         "Today is 05/08/1995 09:41am  Now Viewing: Tuesday, 02/28/1995"},
        {"day 0 is the first", "7", "0", true, {7, 1}, "Today is 05/08/1995 09:41am  Now Viewing: Saturday, 07/01/1995"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedModalDialogHook hook([&](DialogWindow& d) {
            // Makes sure the command opened the day picker before its boxes are used. A failure
            // here leaves only the lambda, not the whole test.
            ASSERT_EQ(d.templateId(), 112);
            d.panel().typeText(1013, c.month);
            d.panel().typeText(1014, c.day);
            d.panel().click(c.ok ? platform::IdOk : platform::IdCancel);
        });
        // The command counts as handled after Cancel too.
        EXPECT_TRUE(world.Command(32793));
        EXPECT_EQ(knot::ViewedDay(), c.viewed);
        // The header is compared along with the viewed day, so a day that was changed without
        // refreshing the display is caught.
        EXPECT_EQ(header(), c.header);
    }
    // Christmas again: Ann's birthday is the day's event.
    {
        // The table above ended on 1 July, so the view has to be moved back to Christmas before
        // Ann's line can be chosen.
        platform::ScopedModalDialogHook hook([](DialogWindow& d) {
            d.panel().typeText(1013, "12");
            d.panel().typeText(1014, "25");
            d.panel().click(platform::IdOk);
        });
        world.Command(32793);
    }
    // Two lines are needed before they are indexed: the heading, then Ann's birthday.
    ASSERT_GE(world.view().LineCount(), 2);
    EXPECT_EQ(world.view().Lines()[0].code, knot::TodayHeading);
    // The code of an event line is the number of its record, so 1 is Ann. Headings use codes of
    // their own.
    EXPECT_EQ(world.view().Lines()[1].code, 1);

    // Edit Events List on Ann's line: the editor opens on her, the list comes back to today,
    // and the change made in the editor is listed.
    world.panel().chooseItem(knot::EventListControl, 1);
    std::string opened;
    {
        platform::ScopedModalDialogHook hook([&opened](DialogWindow& d) {
            // The hook is called for whichever modal dialog opens; only the editor, template 103,
            // has the controls used below.
            if (d.templateId() != 103) return;
            opened = d.panel().text(knot::editorctl::NameBox) + " " + d.panel().text(knot::editorctl::PositionText);
            // Moves Ann from 25 December to 8 May, which is today. Her line can therefore appear
            // in the day's list only if the change was saved and the list rebuilt for today.
            d.panel().typeText(knot::editorctl::MonthBox, "5");
            d.panel().typeText(knot::editorctl::DayBox, "8");
            d.panel().click(platform::IdOk);
        });
        // Clears the sounds of the earlier commands, so that the count at the end belongs to this
        // one alone.
        platform::ClearSoundLog();
        EXPECT_TRUE(world.Command(32774));
    }
    // The editor counts from 1 where the line codes count from 0: record 1 is "2 of 2".
    EXPECT_EQ(opened, "Ann 2 of 2");
    EXPECT_TRUE(knot::ViewedDayIsToday());
    // The short form of the header, without "Now Viewing", is used when the viewed day is today.
    EXPECT_EQ(header(), "Monday, 05/08/1995  09:41am");
    // TODAY, John, Ann (both on 8 May now).
    EXPECT_EQ(world.view().Lines()[2].code, 1);
    // Exactly one sound for the whole command, even though it both returns to today and lists the
    // change.
    EXPECT_EQ(platform::RequestedSounds().size(), 1u);
}

TEST(MainViewPickers, EventsWithAMonthOf13OrADayOf40GiveNoLineAndNoCrash) {
    EditorWorld world;
    // John is the only event with a real date and becomes record 0; the odd ones follow as 1 to 5.
    // They differ in kind because each kind works out its days in its own way.
    world.AddEvents({viewtest::MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955),
                     viewtest::MakeEvent("X", "Odd", knot::Annual, 40, 13, 1990),
                     viewtest::MakeEvent("Y", "Odd", knot::Annual, 40, 5),
                     viewtest::MakeEvent("Z", "Odd", knot::EveryOtherWeek, 40, 13, 1995),
                     viewtest::MakeEvent("W", "Odd", knot::Monthly, 40, 0)});
    knot::EventRecord appointment = viewtest::MakeEvent("V", "Odd", knot::Appointment, 40, 13, 1995);
    world.AddEvents({appointment});
    world.Start();
    // John's birthday can be listed in May only. In December and January there should be no event
    // line at all, and the loop then finds nothing to object to.
    for (int month : {5, 12, 1}) {
        SCOPED_TRACE(month);
        knot::SetViewedDay(month, 8);
        // Setting the viewed day does not rebuild the list, so the build is asked for here.
        world.view().BuildComingList();
        for (int i = 0; i < world.view().LineCount(); ++i) {
            const knot::ListItem& line = world.view().Lines()[i];
            // Headings are skipped, as their codes are not record numbers.
            if (knot::IsEventLine(line)) {
                EXPECT_EQ(line.code, 0) << "only John is listed";
            }
        }
        // Drawing is exercised apart from building, since a strange date could pass one and fail
        // in the other.
        world.ListImage();  // every line drawn
    }
}

// A main view that notes the calendar command instead of opening a calendar.
class CalendarWatchingView : public knot::CMainView {
public:
    // The view is made inside the world's Start, so it reports through a pointer to a counter that
    // the test holds.
    explicit CalendarWatchingView(int* calendars) : calendars_(calendars) {}
    // Both ways to the calendar are counted, the plain command and the one that carries the
    // editor's form. Neither calls the base class, so no calendar window opens and the editor's
    // hook is not entered for one.
    void OnViewCalendar() override { ++*calendars_; }
    void ShowCalendarWithForm(int, const std::optional<knot::EventRecord>&) override { ++*calendars_; }

private:
    int* calendars_;
};

TEST(MainViewPickers, TheEditorsViewCalendarAsksTheMainViewAndChangesNothing) {
    EditorWorld world;
    world.AddEvents({viewtest::MakeEvent("Ann", "Birthday", knot::Annual, 8, 5)});
    int calendars = 0;
    // Start takes a function that makes the view, which lets the test put its own class in place
    // of the usual one.
    world.Start([&calendars] { return std::make_unique<CalendarWatchingView>(&calendars); });
    platform::ScopedModalDialogHook hook([&world](DialogWindow& d) {
        // Changed before the calendar is asked for, so that there is unsaved text which the
        // request could lose or save by mistake.
        d.panel().typeText(knot::editorctl::NameBox, "Changed");
        d.panel().click(knot::editorctl::CalendarButton);
        EXPECT_EQ(d.panel().text(knot::editorctl::NameBox), "Changed");
        EXPECT_TRUE(d.isVisible());
        // The answer has to be set before the Cancel below, which raises the question about
        // saving.
        world.answer = platform::IdNo;  // the change is not saved
        d.panel().notify(platform::IdCancel, platform::Notify::Command);
    });
    world.Command(32774);
    // One and not two: the button may take either way to the calendar, but not both.
    EXPECT_EQ(calendars, 1);
    // Read from the table on disk. The numbers begin with the kind, the day and the month, so this
    // is Ann as she was added, annual on 8 May.
    EXPECT_EQ(editortest::RowsByDbfread(world.programDir()), "Ann|Birthday|0 8 5 0 0 0|\n");
}

// Today is Monday 8 May 1995 and the list looks 21 days ahead, to 29 May.
TEST(MainViewPickers, TheEditorsCalendarMarksTheEventAsTypedWithTheStoredOnes) {
    EditorWorld world;
    // Day 3 of a weekly event is Wednesday, counted from Sunday as 0, and the month is not used.
    // From Monday 8 May the next ones are the 10th, 17th and 24th.
    world.AddEvents({viewtest::MakeEvent("Trash", "Pick-up", knot::Weekly, 3, 0)});  // Wednesdays
    world.Start();
    struct Marks {
        bool typedDay = false;      // 20 May, the typed annual event
        bool storedDays = false;    // 10, 17 and 24 May, the stored weekly one
        bool anySunday = false;     // 14, 21 or 28 May, the blank weekly row New stored
    };
    // Stays empty if the calendar never opens, which is then reported apart from a calendar that
    // opened with no marks.
    std::optional<Marks> seen;
    std::string rowsWhileOpen;
    platform::ScopedModalDialogHook hook([&](DialogWindow& d) {
        // The calendar opens from inside the editor's button click, so this hook is entered a
        // second time while its first call is still waiting at that click. The template tells the
        // two calls apart.
        if (d.templateId() == knot::CalendarTemplate) {
            // The marks must be read while the calendar is up, because they go back to the stored
            // events once the editor closes. Each Wednesday has to be marked, while a single
            // marked Sunday is enough to fail.
            seen = Marks{knot::IsDayMarked(5, 20, 1995),
                         knot::IsDayMarked(5, 10, 1995) && knot::IsDayMarked(5, 17, 1995) &&
                             knot::IsDayMarked(5, 24, 1995),
                         knot::IsDayMarked(5, 14, 1995) || knot::IsDayMarked(5, 21, 1995) ||
                             knot::IsDayMarked(5, 28, 1995)};
            // Read before the calendar closes, to catch a typed event that was written only for
            // the time it is shown.
            rowsWhileOpen = editortest::RowsByDbfread(world.programDir());
            d.panel().notify(platform::IdCancel, platform::Notify::Command);
            return;
        }
        // New stores a blank weekly row at once, on day 0, Sunday. What is typed after it exists
        // in the form only.
        d.panel().click(knot::editorctl::NewButton);
        d.panel().typeText(knot::editorctl::NameBox, "Bea");
        d.panel().typeText(knot::editorctl::EventBox, "Party");
        d.panel().click(knot::editorctl::AnnualButton);
        d.panel().typeText(knot::editorctl::MonthBox, "5");
        // 20 May 1995 is a Saturday, so its mark can come neither from the Wednesday event nor
        // from the blank Sunday row. It lies 12 days ahead, inside the 21.
        d.panel().typeText(knot::editorctl::DayBox, "20");
        d.panel().click(knot::editorctl::CalendarButton);
        EXPECT_TRUE(d.isVisible()) << "the editor stays open under the calendar";
        EXPECT_EQ(d.panel().text(knot::editorctl::DayBox), "20");
        world.answer = platform::IdNo;  // the typed event is not saved
        d.panel().notify(platform::IdCancel, platform::Notify::Command);
    });
    world.Command(knot::viewcmd::EditEvents);
    // Must come before the optional is used below.
    ASSERT_TRUE(seen.has_value()) << "the calendar did not open";
    EXPECT_TRUE(seen->typedDay) << "the typed, unsaved day is marked";
    EXPECT_TRUE(seen->storedDays) << "the stored event's days are marked with it";
    EXPECT_FALSE(seen->anySunday) << "the row as New stored it is not marked";
    EXPECT_EQ(rowsWhileOpen.find("Bea"), std::string::npos) << "the calendar wrote the typed event: " << rowsWhileOpen;
    // With the answer No, the blank row that New stored is gone as well, not just the typed text.
    EXPECT_EQ(editortest::RowsByDbfread(world.programDir()), "Trash|Pick-up|4 3 0 0 0 0|\n");
    // The marks are state shared outside the dialogs, so it matters that the unsaved event leaves
    // them again.
    EXPECT_FALSE(knot::IsDayMarked(5, 20, 1995)) << "after the editor, the list is the table's again";
}

TEST(EditorHelp, EachHelpButtonOpensItsTopicOfTheHelpFile) {
    EditorWorld world;
    world.AddEvents({viewtest::MakeEvent("Ann", "Birthday", knot::Annual, 8, 5)});
    // Entries are keyed by template id and drive the dialogs that the editor itself opens. Each
    // asks for help and then cancels, so the editor gets control back.
    world.pickers[105] = [](DialogWindow& d) { d.panel().click(1021); d.panel().click(platform::IdCancel); };
    world.pickers[107] = [](DialogWindow& d) { d.panel().click(1005); d.panel().click(platform::IdCancel); };
    // The clicks are in the order the topics are expected: the editor's own help, then the two
    // dialogs behind Choose and Age.
    world.RunEditor(0, [](editortest::Editor& e) {
        e.Click(knot::editorctl::HelpButton);
        e.Click(knot::editorctl::ChooseButton);
        e.Click(knot::editorctl::AgeButton);
        e.Click(platform::IdOk);
    });
    knot::CDayToViewDlg day;
    RunDriven(day, [](platform::ControlPanel& p) { p.click(1005); p.click(platform::IdCancel); });
    std::string contexts;
    // Joined into one text, so that a single comparison checks the number of requests, their order
    // and their topics. The last one, 11, is the day picker's.
    for (const platform::HelpRequest& r : platform::RequestedHelp()) contexts += std::to_string(r.context) + " ";
    EXPECT_EQ(contexts, "9 9 9 11 ");
    // Each of them is a topic of the help file laid beside the program.
    const auto help = platform::LoadHelpFile(KNOT_PROGRAM_DIR "KNOT.HLP");
    ASSERT_TRUE(help.has_value());
    // 10 is the search dialog's topic, which is asked for in its own test and looked up here with
    // the others.
    for (int context : {9, 10, 11}) {
        SCOPED_TRACE(context);
        EXPECT_NE(help->find(context), nullptr);
    }
}

}  // namespace
