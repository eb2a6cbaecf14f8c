// Tests of knot's application object: the once-a-day rule, start-up, the splash phase, idle clock, switches, day sound.
#include "AppTestSupport.h"

#include "framework/FrameWindow.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include <optional>
#include <string>
#include <vector>

namespace {

using apptest::StartedKnot;
using testsupport::ScopedConfigHome;

// Drives the application object with a fixed clock and tick count and checks what it leaves
// behind: KNOT.INI keys, menu check marks, recorded commands and sound requests. Most tests build
// a StartedKnot, whose view notes "init" and the command numbers it receives. TakeTrace runs the
// queued events, returns that record and clears it, so a test calls it once after the start to
// drop "init" and then once per step. Time only passes when a test sets it, and a following OnIdle
// lets the application notice. The once-a-day and day-sound tests call their functions directly,
// with a configuration of their own.
platform::LocalTime Time(int month, int day, int hour = 9, int minute = 41) {
    platform::LocalTime t;
    t.year = 2024;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    return t;
}

// --------------------------------------------------------------------------------------------
// The once-a-day rule

struct OnceCase {
    const char* name;
    const char* commandLine;
    // With nullopt neither key is written, which differs from keys that are present but hold
    // unusable text.
    std::optional<std::pair<const char*, const char*>> stored;  // TodaysMonth, TodaysDay
    bool goesOn;
    // Shows who writes the date: a start with ONCE stores today, while a start without it leaves
    // the old 8/4 as it was.
    const char* keysAfter;  // "month/day" as stored afterwards, "<none>" when absent
};

// OnceMode looks for the word in any letter case and anywhere in the line, as "-x OnCe" shows. It
// refuses only when both month and day match today: 7/5 has the right day but the wrong month, so
// the program goes on. Damaged keys count as another day.
TEST(AppOnceMode, DecidesWhetherTheProgramRunsAndKeepsTheDate) {
    // Today is 5 August.
    const OnceCase cases[] = {
        {"once, already started today", "ONCE", std::pair{"8", "5"}, false, "8/5"},
        {"lower case once, already started today", "once", std::pair{"8", "5"}, false, "8/5"},
        {"mixed case inside a longer line", "-x OnCe", std::pair{"8", "5"}, false, "8/5"},
        {"once on a new day", "ONCE", std::pair{"8", "4"}, true, "8/5"},
        {"once, same day of another month", "ONCE", std::pair{"7", "5"}, true, "8/5"},
        {"once, first start ever", "ONCE", std::nullopt, true, "8/5"},
        {"once, keys damaged", "ONCE", std::pair{"x", ""}, true, "8/5"},
        {"no argument, first start of the day", "", std::pair{"8", "4"}, true, "8/4"},
        {"no argument, no keys", "", std::nullopt, true, "<none>/<none>"},
        {"another argument", "--quiet", std::pair{"7", "1"}, true, "7/1"},
    };
    for (const OnceCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedConfigHome config;
        platform::SetClockForTesting(Time(8, 5));
        if (c.stored) {
            platform::WriteProfileText(platform::KnotSection, "TodaysMonth", c.stored->first);
            platform::WriteProfileText(platform::KnotSection, "TodaysDay", c.stored->second);
        }
        // This call has to come before the keys are read back, since it is the one that may store
        // the date.
        EXPECT_EQ(knot::OnceMode(c.commandLine), c.goesOn);
        EXPECT_EQ(platform::ReadProfileText(platform::KnotSection, "TodaysMonth", "<none>") + "/" +
                      platform::ReadProfileText(platform::KnotSection, "TodaysDay", "<none>"),
                  c.keysAfter);
        // No ScopedProcessState guards this test, so the clock is released by hand. The EXPECT
        // checks above do not return on failure, so this line is still reached.
        platform::SetClockForTesting(std::nullopt);
    }
}

TEST(AppOnceMode, SecondAutomaticStartOfTheDayShowsNothing) {
    {
        // The inner block ends this application before the second one is made, so the two never
        // share the process.
        StartedKnot first({}, "ONCE", 1000, Time(8, 5));
        ASSERT_TRUE(first.started());
        EXPECT_NE(first.frame(), nullptr);
        EXPECT_EQ(first.ini("TodaysMonth") + "/" + first.ini("TodaysDay"), "8/5");
    }
    // This start has its own new KNOT.INI, so the date that the first start stored is handed over
    // as lines to write.
    StartedKnot second(apptest::Ini{{"TodaysMonth", "8"}, {"TodaysDay", "5"}}, "once", 1000, Time(8, 5));
    EXPECT_FALSE(second.started());
    EXPECT_EQ(second.frame(), nullptr);
    // Not even "init" is recorded, because a refused start makes no frame and no view.
    EXPECT_EQ(second.TakeTrace(), "");
    EXPECT_FALSE(second.app().SplashPhase());
}

// --------------------------------------------------------------------------------------------
// Start-up

TEST(AppStart, MakesTheMainWindowWithItsTitleSplashAndSwitches) {
    // Tick 5000 and the time 10:07 are picked so that they can be recognised below, as the splash
    // start and as the last minute, 7.
    StartedKnot knot({}, {}, 5000, Time(3, 1, 10, 7));
    ASSERT_TRUE(knot.started());
    ASSERT_NE(knot.mainFrame(), nullptr);
    EXPECT_EQ(knot.frame()->windowTitle().toStdString(), "Knot! Keepmind! for Windows");
    // TakeTrace also runs posted commands, so a bare "init" proves that the start-up actions,
    // 32791, have not been sent yet.
    EXPECT_EQ(knot.TakeTrace(), "init");   // the view's initial update ran once
    EXPECT_TRUE(knot.app().SplashPhase());
    EXPECT_TRUE(knot.app().Splash().Window()->isVisible());
    EXPECT_EQ(knot.app().SplashStart(), 5000u);
    EXPECT_EQ(knot.app().LastMinute(), 7);
    EXPECT_EQ(knot::HelpTopic(), 3);
    EXPECT_EQ(knot::ProgramDirectory(), knot.programDir());
    EXPECT_EQ(knot.app().HelpFilePath(), knot.programDir() + "KNOT.HLP");
    // Both switches carry their check marks until the splash phase ends.
    EXPECT_TRUE(knot.frame()->IsMenuItemChecked(32777));
    EXPECT_TRUE(knot.frame()->IsMenuItemChecked(32792));
}

// A missing key means on, but a key that exists has to hold exactly "ON". An empty value therefore
// counts as off and not as missing.
TEST(AppStart, QuotationsAreOnOnlyForExactlyOn) {
    struct Case {
        const char* name;
        std::optional<const char*> quoteOn;
        bool quotesOn;
    } cases[] = {
        {"missing key", std::nullopt, true},
        {"ON", "ON", true},
        {"lower case on", "on", false},
        {"OFF", "OFF", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> ini;
        // The line is left out altogether for nullopt. Writing an empty string instead would test
        // the "empty" case twice.
        if (c.quoteOn) ini.push_back({"QuoteOn", *c.quoteOn});
        StartedKnot knot(ini);
        ASSERT_TRUE(knot.started());
        EXPECT_EQ(knot::QuotesOn(), c.quotesOn);
    }
}

// --------------------------------------------------------------------------------------------
// The splash phase

TEST(AppSplash, EndsAfterThreeSecondsOnce) {
    StartedKnot knot({}, {}, 1000);
    ASSERT_TRUE(knot.started());
    // Drops the "init" of the start, so that the first step can expect an empty trace.
    knot.TakeTrace();
    struct Step {
        // Absolute tick counts, with the start at 1000. At 4000 exactly 3000 ms have passed and
        // the splash stays; at 4001 it is 3001 ms and the phase ends.
        std::uint32_t tick;
        const char* trace;
        bool splashUp;
    } steps[] = {
        {1000, "", true},
        {3999, "", true},
        {4000, "", true},       // 3000 ms passed: not more than 3000
        {4001, "32791", false}, // the start-up actions, once
        {9000, "", false},
        {20000, "", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.tick));
        // The tick has to be set before OnIdle, which compares it with the splash start. The two
        // later steps, at 9000 and 20000, show that the actions are not repeated.
        platform::SetTickCountForTesting(s.tick);
        EXPECT_TRUE(knot.app().OnIdle(0));
        EXPECT_EQ(knot.TakeTrace(), s.trace);
        EXPECT_EQ(knot.app().SplashPhase(), s.splashUp);
    }
}

TEST(AppSplash, LeavingWhileItIsUpEndsTheProgramCleanly) {
    StartedKnot knot({}, {}, 1000);
    ASSERT_TRUE(knot.started());
    knot.TakeTrace();
    ASSERT_TRUE(knot.app().SplashPhase());
    knot.frame()->SendCommand(57665);  // File, Exit: the frame goes, and the splash window with it
    // Lets queued events finish the closing before SplashPhase is read; TakeTrace would run them
    // only after that check.
    apptest::ProcessEvents();
    EXPECT_FALSE(knot.app().SplashPhase());
    EXPECT_EQ(knot.TakeTrace(), "");  // no start-up actions for a program that is ending
}

TEST(AppSplash, CountsAcrossTheWrapOfTheTickCount) {
    // The start lies 4096 ms before the 32-bit count wraps to zero. With 256 ms after it, the
    // unsigned difference is 0x1100, or 4352, which is more than 3000. Comparing the two ticks
    // directly would make now look earlier than the start.
    StartedKnot knot({}, {}, 0xFFFFF000u);
    ASSERT_TRUE(knot.started());
    knot.TakeTrace();
    platform::SetTickCountForTesting(0x00000100u);  // 4352 ms later
    knot.app().OnIdle(0);
    EXPECT_EQ(knot.TakeTrace(), "32791");
}

// Presses end the phase through PreTranslateMessage without any time passing, while releases and
// mouse moves leave it running.
TEST(AppSplash, KeyOrButtonPressEndsItAtOnce) {
    struct Case {
        const char* name;
        fw::InputKind kind;
        bool ends;
    } cases[] = {
        {"key", fw::InputKind::KeyDown, true},
        {"key with Alt", fw::InputKind::SysKeyDown, true},
        {"left button", fw::InputKind::LeftButtonDown, true},
        {"right button", fw::InputKind::RightButtonDown, true},
        {"middle button", fw::InputKind::MiddleButtonDown, true},
        {"key released", fw::InputKind::KeyUp, false},
        {"mouse moved", fw::InputKind::MouseMove, false},
        {"button released", fw::InputKind::ButtonUp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedKnot knot({}, {}, 1000);
        ASSERT_TRUE(knot.started());
        knot.TakeTrace();
        fw::InputMessage message;
        message.kind = c.kind;
        message.key = Qt::Key_Space;
        // The message is addressed to the main window, not to the splash window, so the press need
        // not land on the splash itself.
        message.target = knot.frame();
        message.window = knot.frame();
        knot.app().PreTranslateMessage(message);
        EXPECT_EQ(knot.TakeTrace(), c.ends ? "32791" : "");
        EXPECT_EQ(knot.app().SplashPhase(), !c.ends);
        // A second press, and the time running out later, start nothing more.
        message.kind = fw::InputKind::KeyDown;
        // This press comes after every kind. For a kind that already ended the phase it must do
        // nothing; for the others it is the press that ends it.
        knot.app().PreTranslateMessage(message);
        platform::SetTickCountForTesting(10000);
        knot.app().OnIdle(0);
        // The trace covers both the second press and the idle call at 10000. A single "32791" for
        // the kinds that left the splash up shows that the press started the actions and the
        // elapsed time did not start them again.
        EXPECT_EQ(knot.TakeTrace(), c.ends ? "" : "32791");
    }
}

// Unlike the test above, this one sends Qt events to the widgets, so the translation from a Qt
// event to an input message is tested too.
TEST(AppSplash, RealInputThroughTheEventQueueEndsIt) {
    struct Case {
        const char* name;
        bool onSplash;  // delivered to the splash window, else to the main window
        bool key;       // a key press, else a left button press
    } cases[] = {
        {"key on the splash window", true, true},
        {"click on the splash window", true, false},
        {"key on the main window", false, true},
        {"click on the main window", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedKnot knot({}, {}, 1000);
        ASSERT_TRUE(knot.started());
        knot.TakeTrace();
        // The cast gives both branches of the conditional a common type, since the splash window
        // and the frame have different pointer types.
        QWidget* target = c.onSplash ? static_cast<QWidget*>(knot.app().Splash().Window()) : knot.frame();
        ASSERT_NE(target, nullptr);
        if (c.key) {
            // Shift alone is enough: a modifier key counts as a key press here.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            // sendEvent delivers before it returns, so the event can live on the stack. The
            // command that follows from it is collected by TakeTrace.
            QCoreApplication::sendEvent(target, &press);
        } else {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
        }
        EXPECT_EQ(knot.TakeTrace(), "32791");
        EXPECT_FALSE(knot.app().SplashPhase());
    }
}

// Both marks are on while the splash is up, whatever the settings say, and the end of the phase
// brings them in line. Values that are not exact, such as "on" for quotations and "yes" for
// sounds, count as off.
TEST(AppSplash, TakesTheCheckMarksOffTheSwitchesThatAreOff) {
    struct Case {
        const char* quoteOn;
        const char* soundOn;
        const char* marks;  // 32777 and 32792 checked after the splash phase
    } cases[] = {
        {"ON", "1", "quotes sounds"},
        {"OFF", "1", "sounds"},
        {"ON", "0", "quotes"},
        {"on", "yes", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.quoteOn) + "/" + c.soundOn);
        StartedKnot knot(apptest::Ini{{"QuoteOn", c.quoteOn}, {"SoundOn", c.soundOn}});
        ASSERT_TRUE(knot.started());
        // StartedKnot starts at tick 1000 by default, so 4000 ms have passed and the next OnIdle
        // ends the phase.
        platform::SetTickCountForTesting(5000);
        knot.app().OnIdle(0);
        std::string marks;
        if (knot.frame()->IsMenuItemChecked(32777)) marks += "quotes";
        // The space is added only after "quotes", which yields "quotes sounds", "sounds" or
        // "quotes", as the table spells them.
        if (knot.frame()->IsMenuItemChecked(32792)) marks += marks.empty() ? "sounds" : " sounds";
        EXPECT_EQ(marks, c.marks);
    }
}

// --------------------------------------------------------------------------------------------
// Idle: the header clock

TEST(AppIdle, RefreshesTheHeaderWhenTheMinuteChanges) {
    StartedKnot knot({}, {}, 1000, Time(8, 5, 9, 41));
    ASSERT_TRUE(knot.started());
    platform::SetTickCountForTesting(5000);
    knot.app().OnIdle(0);  // ends the splash phase
    // Throws away "init" and the 32791 of the ended splash phase, so that only header refreshes,
    // 202, can appear in the steps.
    knot.TakeTrace();
    struct Step {
        int hour, minute;
        // Only the minute is compared. Going from 9:42 to 10:42 refreshes nothing although the
        // hour changed, while 10:0 and 10:1 each send one 202. The first 9:41 equals the minute of
        // the start and is silent.
        const char* trace;
    } steps[] = {
        {9, 41, ""}, {9, 41, ""}, {9, 42, "202"}, {9, 42, ""}, {10, 42, ""}, {10, 0, "202"}, {10, 1, "202"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.hour) + ":" + std::to_string(s.minute));
        platform::SetClockForTesting(Time(8, 5, s.hour, s.minute));
        EXPECT_TRUE(knot.app().OnIdle(1));
        EXPECT_EQ(knot.TakeTrace(), s.trace);
        EXPECT_EQ(knot.app().LastMinute(), s.minute);
    }
}

// --------------------------------------------------------------------------------------------
// The menu switches

TEST(AppSwitches, ShowQuotesTogglesMarkSettingAndQuotationLine) {
    // QuoteOn is missing, so quotations begin switched on and the first choice turns them off. The
    // tick count stays at its start value, so no 32791 gets mixed into the traces.
    StartedKnot knot;
    ASSERT_TRUE(knot.started());
    knot.TakeTrace();
    struct Step {
        bool checked;
        const char* setting;
        bool quotesOn;
        // Command 200 goes with switching the quotations on and 201 with switching them off.
        const char* trace;
    } steps[] = {
        {false, "OFF", false, "201"},
        {true, "ON", true, "200"},
        {false, "OFF", false, "201"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.setting);
        ASSERT_TRUE(knot.frame()->ChooseMenuItem(32777));
        EXPECT_EQ(knot.frame()->IsMenuItemChecked(32777), s.checked);
        // The setting is read back from KNOT.INI, which shows that the choice is stored at once
        // and not when the program ends.
        EXPECT_EQ(knot.ini("QuoteOn"), s.setting);
        EXPECT_EQ(knot::QuotesOn(), s.quotesOn);
        EXPECT_EQ(knot.TakeTrace(), s.trace);
    }
}

TEST(AppSwitches, SoundsOnTogglesMarkAndSetting) {
    // The key is given, so the test does not depend on what a missing SoundOn means.
    StartedKnot knot(apptest::Ini{{"SoundOn", "1"}});
    ASSERT_TRUE(knot.started());
    struct Step {
        bool checked;
        const char* setting;
        bool enabled;
    } steps[] = {{false, "0", false}, {true, "1", true}, {false, "0", false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.setting);
        ASSERT_TRUE(knot.frame()->ChooseMenuItem(32792));
        EXPECT_EQ(knot.frame()->IsMenuItemChecked(32792), s.checked);
        EXPECT_EQ(knot.ini("SoundOn"), s.setting);
        EXPECT_EQ(knot::SoundEnabled(), s.enabled);
    }
}

// --------------------------------------------------------------------------------------------
// The day sound

std::string Joined(const std::vector<std::string>& items) {
    // Puts one space between items and none at the ends; an empty log gives "", which the tests
    // compare with to say that nothing happened.
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
    return text;
}

std::string BeepNames() {
    std::vector<std::string> names;
    for (platform::BeepKind kind : platform::Beeps()) names.push_back(platform::BeepName(kind));
    return Joined(names);
}

// The sound setting is decisive first, then the list: the archives and the holiday list are silent
// even when today has events. For other lists todayHasEvents picks KNOTDO.WAV or NOKNOT.WAV.
TEST(AppDaySound, ChoosesTheFileOrNothing) {
    struct Case {
        const char* name;
        bool soundEnabled;
        const char* list;
        bool todayHasEvents;
        const char* sound;  // file asked for, relative to the program directory
    } cases[] = {
        {"events today", true, "KNOTAN", true, "KNOTDO.WAV"},
        {"nothing today", true, "KNOTAN", false, "NOKNOT.WAV"},
        {"another events list", true, "FAMILY", true, "KNOTDO.WAV"},
        {"sound off", false, "KNOTAN", true, ""},
        {"sound off, nothing today", false, "KNOTAN", false, ""},
        {"the archive", true, "KNOTARCH", true, ""},
        {"an older archive", true, "KNOTARCH2", false, ""},
        {"the holiday list", true, "HOLIDAY", true, ""},
        {"the holiday list in lower case", true, "holiday", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared first and so destroyed last, after the configuration and the temporary
        // directory.
        testsupport::ScopedProcessState state;
        ScopedConfigHome config;
        testsupport::TempDir dir;
        knot::SetProgramDirectory(dir.path());
        // The name of the list has to be in KNOT.INI before the calls below, as it is the only way
        // the case passes it on.
        platform::WriteProfileText(platform::KnotSection, "LastDataAn", c.list);
        knot::EnsureEventsFile();
        // The logs belong to the process, so entries of earlier cases, or of the set-up just done,
        // would otherwise be counted in the comparison.
        platform::ClearSoundLog();
        platform::ClearMessageLog();
        // Reports each sound as played, so no wave file is needed and no beep takes its place.
        platform::SetSoundHook([](const std::string&) { return true; });
        knot::SetSoundEnabled(c.soundEnabled);
        knot::PlayDaySound(c.todayHasEvents);
        // An empty name means that no request may be logged at all. Otherwise the request must
        // hold the full path, with the file name appended directly to the directory.
        EXPECT_EQ(Joined(platform::RequestedSounds()), *c.sound ? dir.path() + c.sound : "");
        EXPECT_EQ(BeepNames(), "");
        platform::SetSoundHook(nullptr);
    }
}

TEST(AppDaySound, BeepsWhenTheSoundCannotBePlayed) {
    // No wave file in the program directory: the player fails, and the exclamation beep sounds.
    testsupport::ScopedProcessState state;
    ScopedConfigHome config;
    testsupport::TempDir dir;
    knot::SetProgramDirectory(dir.path());
    knot::EnsureEventsFile();
    // Without a hook the request goes to the real player, which is what makes it fail here.
    platform::SetSoundHook(nullptr);
    platform::ClearSoundLog();
    platform::ClearMessageLog();
    knot::SetSoundEnabled(true);
    knot::PlayDaySound(false);
    // The request is logged even though playing fails, so the log tells which file was tried and
    // the beep tells how it ended.
    EXPECT_EQ(Joined(platform::RequestedSounds()), dir.path() + "NOKNOT.WAV");
    EXPECT_EQ(BeepNames(), "exclamation");
    EXPECT_TRUE(platform::ShownMessages().empty());
}

}  // namespace
