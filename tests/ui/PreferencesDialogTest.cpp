// Tests of the Preferences dialog: what it shows, what OK writes and refuses, Cancel, and how the main view applies it.
#include "MainViewTestSupport.h"

#include "core/HeaderLine.h"
#include "core/Settings.h"
#include "core/Preferences.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/HelpViewer.h"
#include "platform/Autostart.h"
#include "support/TestSupport.h"
#include "ui/dialogs/CPreferencesDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;
namespace ctl = knot::prefctl;

// The dialog's controls in one line: look-ahead | heading | purge days | date order | separator,
// then the four boxes as B(ig pictures) T(oday only) A(rchive) R(eport), upper case when checked.
std::string Shown(platform::ControlPanel& p) {
    // Filled in the order big pictures, today only, archive, report, which is the order the
    // expected texts rely on.
    std::string boxes;
    // A checked box turns its letter into upper case by the distance from 'a': 'b' - 'a' + 'A' is
    // 'B'. The cast is needed because the sum is an int. Naming std::pair in the first entry gives
    // the others their type.
    for (auto [id, letter] : {std::pair{ctl::BigPictures, 'b'}, {ctl::TodayOnly, 't'}, {ctl::Archive, 'a'},
                              {ctl::PurgeWarn, 'r'}})
        boxes += p.checked(id) ? static_cast<char>(letter - 'a' + 'A') : letter;
    // The two ids are the ends of the radio group. When neither button is checked, the line says
    // "none" and does not pass for one of the orders.
    const int order = p.checkedRadioButton(ctl::MonthDay, ctl::DayMonth);
    return p.text(ctl::DaysAhead) + " | " + p.text(ctl::PrintHead) + " | " + p.text(ctl::PurgeDays) + " | " +
           (order == ctl::MonthDay ? "Month/Day" : order == ctl::DayMonth ? "Day/Month" : "none") + " | " +
           p.text(ctl::Separator) + " | " + boxes;
}

// A main view that counts its builds.
class CountingView : public knot::CMainView {
public:
    // The count is kept by the owner of the pointer, because the view itself is made inside Start.
    explicit CountingView(int* builds) : builds_(builds) {}
    // The base class still builds the real list, so tests can read its lines as well as the count.
    void BuildComingList() override {
        ++*builds_;
        knot::CMainView::BuildComingList();
    }
private:
    int* builds_;
};

// Knot started on an events table, with the settings given; Preferences is opened by its
// command and driven by act.
struct PreferencesWorld {
    explicit PreferencesWorld(const std::map<std::string, std::string>& ini = {}) {
        // The settings and events are in place before Start, so the first list is already made
        // from them.
        for (const auto& [key, value] : ini) world.Ini(key, value);
        // With today at 8 May 1995, John's birthday is today and Ann's, on 3 June, is 26 days
        // away: outside the default look-ahead of 21 and inside one of 30.
        world.AddEvents({MakeEvent("John", "Birthday", knot::Annual, 8, 5, 1955),
                         MakeEvent("Ann", "Birthday", knot::Annual, 3, 6, 1960)});
        world.Start([this] { return std::make_unique<CountingView>(&builds); });
        world.EndSplash();
        // The hook is global to the process, so the destructor has to take it off again or it
        // would reach into the next test.
        platform::SetHelpHook([](const platform::HelpRequest&) { return true; });
    }
    ~PreferencesWorld() { platform::SetHelpHook(nullptr); }
    // Opens Preferences, runs act on its controls; returns what the dialog showed on opening.
    std::string Open(const std::function<void(platform::ControlPanel&)>& act) {
        // Returned unchanged if the command opens no Preferences dialog, so that the comparison
        // fails with a readable text.
        std::string shown = "<not shown>";
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
            // Other modal dialogs pass through here too and do not have these controls.
            if (dialog.templateId() != knot::PreferencesTemplate) return;
            // Read before act, which may change the controls or close the dialog.
            shown = Shown(dialog.panel());
            act(dialog.panel());
            // Covers an act that only looks and an OK that was refused: the dialog would otherwise
            // stay open and the command would not return. A test that wants to know whether it
            // stayed open must therefore ask inside act.
            if (dialog.isVisible()) dialog.panel().click(platform::IdCancel);
        });
        // Start has already built the list, so the count is set back to cover this opening alone.
        builds = 0;
        world.Command(knot::viewcmd::Preferences);
        return shown;
    }
    MainViewWorld world;
    int builds = 0;
};

// KNOT.INI of the world (in the XDG_CONFIG_HOME it set).
std::string IniFile() {
    // A std::string must not be made from a null pointer, so an unset variable is turned into the
    // empty text.
    const char* home = std::getenv("XDG_CONFIG_HOME");
    return testsupport::ReadFile(std::string(home ? home : "") + "/knot/KNOT.INI");
}

TEST(PreferencesDialog, ShowsTheSettingsWithTheirTwoFlagReadings) {
    // The flags are read in two ways, which "01" brings out: big pictures, archive and report read
    // it as the number 1 and are checked, while today only looks at the first character, '0', and
    // is not. Hence "BtAR". Missing keys show their defaults.
    struct Case {
        const char* name;
        std::map<std::string, std::string> ini;
        const char* shown;
    } cases[] = {
        {"no keys at all", {}, "21 | Knot! Keepmind! Things to remember... | 14 | Month/Day | / | BTAR"},
        {"stored values",
         {{"DaysAhead", "30"}, {"PrintHead", "Our week"}, {"PurgeDays", "7"}, {"Datetyp", "2"}, {"Datesep", "-"},
          {"PicSz", "0"}, {"TodayOnly", "0"}, {"Archive", "0"}, {"PurgeWarn", "0"}},
         "30 | Our week | 7 | Day/Month | - | btar"},
        {"01: read as a number it is 1, its first character is not", {{"PicSz", "01"}, {"TodayOnly", "01"},
                                                                      {"Archive", "01"}, {"PurgeWarn", "01"}},
         "21 | Knot! Keepmind! Things to remember... | 14 | Month/Day | / | BtAR"},
        {"a two-character separator shows its first", {{"Datesep", ".-"}},
         "21 | Knot! Keepmind! Things to remember... | 14 | Month/Day | . | BTAR"},
        {"longer texts are cut to what the boxes take",
         {{"DaysAhead", "12345678901234567"}, {"PrintHead", std::string(80, 'h')}},
         "1234567890123 | hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh | 14 | Month/Day | "
         "/ | BTAR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesWorld knot(c.ini);
        // Taken after the start, so that anything the start writes is not mistaken for a change
        // made by the dialog.
        const std::string before = IniFile();
        EXPECT_EQ(knot.Open([](platform::ControlPanel& p) {
                      // Two controls are changed first, so that Cancel has something to throw
                      // away.
                      p.typeText(ctl::DaysAhead, "99");
                      p.setChecked(ctl::Archive, 0);
                      p.click(platform::IdCancel);
                  }),
                  c.shown);
        EXPECT_EQ(IniFile(), before) << "Cancel writes nothing";
        EXPECT_EQ(knot.builds, 0) << "Cancel rebuilds nothing";
    }
}

TEST(PreferencesDialog, OkWritesTheNineKeysInOrderAndRefusesWhatCannotBeStored) {
    struct Case {
        const char* name;
        std::function<void(platform::ControlPanel&)> type;
        const char* message;   // the refusal shown, or "" when OK was taken
        // Empty after a refusal, since none of the nine keys may be written, not even the valid
        // ones.
        const char* written;   // the keys of section KNOT after OK, in file order
    };
    // An OK without changes writes the default values out, although the keys were not in the file
    // before.
    const char* defaults =
        "DaysAhead=21\nDatetyp=1\nDatesep=/\nPrintHead=Knot! Keepmind! Things to remember...\nPurgeDays=14\n"
        "PicSz=1\nTodayOnly=1\nArchive=1\nPurgeWarn=1\n";
    // Texts are stored as typed, "030" and "7 days" included; they are not turned into numbers
    // first. The look-ahead is limited by value: 365 is the last one taken, 366 is refused, and
    // "soon", which is no number, goes through.
    const Case cases[] = {
        {"nothing changed: the shown values", [](platform::ControlPanel&) {}, "", defaults},
        {"everything changed",
         [](platform::ControlPanel& p) {
             p.typeText(ctl::DaysAhead, "030");
             p.typeText(ctl::PrintHead, "Things");
             p.typeText(ctl::PurgeDays, "7 days");
             p.click(ctl::DayMonth);
             p.typeText(ctl::Separator, ".-");
             // A click toggles, and all four boxes start checked by default, so each ends at 0.
             for (int id : {ctl::BigPictures, ctl::TodayOnly, ctl::Archive, ctl::PurgeWarn}) p.click(id);
         },
         "",
         "DaysAhead=030\nDatetyp=2\nDatesep=.-\nPrintHead=Things\nPurgeDays=7 days\nPicSz=0\nTodayOnly=0\n"
         "Archive=0\nPurgeWarn=0\n"},
        {"365 days is taken", [](platform::ControlPanel& p) { p.typeText(ctl::DaysAhead, "365"); }, "",
         "DaysAhead=365\nDatetyp=1\nDatesep=/\nPrintHead=Knot! Keepmind! Things to remember...\nPurgeDays=14\n"
         "PicSz=1\nTodayOnly=1\nArchive=1\nPurgeWarn=1\n"},
        {"a look-ahead that is no number is taken as typed",
         [](platform::ControlPanel& p) { p.typeText(ctl::DaysAhead, "soon"); }, "",
         "DaysAhead=soon\nDatetyp=1\nDatesep=/\nPrintHead=Knot! Keepmind! Things to remember...\nPurgeDays=14\n"
         "PicSz=1\nTodayOnly=1\nArchive=1\nPurgeWarn=1\n"},
        {"366 days is refused", [](platform::ControlPanel& p) { p.typeText(ctl::DaysAhead, "366"); },
         "Oh Knot! | stop | OK | You can't look ahead more than 365 days! -> OK", ""},
        {"a line break as separator is refused",
         [](platform::ControlPanel& p) { p.typeText(ctl::Separator, "\n"); },
         "Oh Knot! | stop | OK | The date separator can't be a line break or \"=\". -> OK", ""},
        {"= as separator is refused", [](platform::ControlPanel& p) { p.typeText(ctl::Separator, "="); },
         "Oh Knot! | stop | OK | The date separator can't be a line break or \"=\". -> OK", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreferencesWorld knot;
        // Messages from the start are dropped, so the comparison sees those of the dialog only.
        platform::ClearMessageLog();
        bool stayedOpen = false;
        knot.Open([&](platform::ControlPanel& p) {
            c.type(p);
            p.click(platform::IdOk);
            // Has to be asked here, because Open cancels a dialog that is still showing when this
            // function returns.
            stayedOpen = p.isVisible();
        });
        std::string messages;
        for (const auto& m : platform::ShownMessages()) messages += platform::DescribeMessage(m);
        EXPECT_EQ(messages, c.message);
        // An expected message means a refusal, and a refused dialog must stay open so that the
        // entry can be corrected.
        EXPECT_EQ(stayedOpen, *c.message != '\0');
        // The nine keys in the order of the file: the start wrote none of them.
        std::string section = IniFile();
        // "[KNOT]" has six characters; the seventh skipped is the line break after it.
        section = section.substr(section.find("[KNOT]") + 7);
        std::string written;
        for (std::size_t at = 0; at < section.size();) {
            // The last line may lack a line break. It then ends at the end of the text, and the
            // step past it ends the loop.
            std::size_t end = section.find('\n', at);
            if (end == std::string::npos) end = section.size();
            const std::string line = section.substr(at, end - at);
            // Lines are collected in the order they stand in the file, not in the order of this
            // array, so a wrong order shows. The key must stand at the start of the line, and
            // other keys of the section are passed over.
            for (const char* key : {"DaysAhead=", "Datetyp=", "Datesep=", "PrintHead=", "PurgeDays=", "PicSz=",
                                    "TodayOnly=", "Archive=", "PurgeWarn="})
                if (line.rfind(key, 0) == 0) written += line + "\n";
            at = end + 1;
        }
        EXPECT_EQ(written, c.written);
        // One rebuild for an accepted OK, even when nothing was changed, and none for a refusal.
        EXPECT_EQ(knot.builds, *c.message == '\0' ? 1 : 0) << "the list is rebuilt after OK only";
    }
}

TEST(PreferencesDialog, ASettingsFileThatCannotBeWrittenIsSaidAndKeptAsItWas) {
    PreferencesWorld knot;
    const std::string path = std::string(std::getenv("XDG_CONFIG_HOME")) + "/knot/KNOT.INI";
    // Kept whole, so that the comparison after the failed save covers every key and not only the
    // two changed below.
    const std::string before = IniFile();
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);  // a read-only settings file is never replaced
    platform::ClearMessageLog();
    bool stayedOpen = false;
    knot.Open([&](platform::ControlPanel& p) {
        // More than one setting is changed, so a save that kept only part of them would show.
        p.typeText(ctl::DaysAhead, "30");
        p.click(ctl::DayMonth);
        p.click(platform::IdOk);
        stayedOpen = p.isVisible();
    });
    // Exactly one message for the whole save, not one for each key; it must also be there before
    // it is indexed.
    ASSERT_EQ(platform::ShownMessages().size(), 1u);
    EXPECT_NE(platform::ShownMessages()[0].text.find("could not be saved"), std::string::npos)
        << platform::DescribeMessage(platform::ShownMessages()[0]);
    EXPECT_TRUE(stayedOpen) << "the form stays for another try or Cancel";
    EXPECT_EQ(IniFile(), before);
    // Settings that were not saved must not be applied to the list either.
    EXPECT_EQ(knot.builds, 0);
}

TEST(PreferencesDialog, TheMainViewAppliesTheNewSettingsAfterOk) {
    // The variable has the name of the namespace. This works because a name before :: is looked up
    // among namespaces and types only, so knot:: still means the namespace.
    PreferencesWorld knot(std::map<std::string, std::string>{{"QuoteOn", "ON"}});
    knot.world.AddQuotes({"A stitch in time saves nine."});
    ASSERT_EQ(knot.world.view().Lines()[3].code, knot::NothingComingHeading) << "nothing within 21 days";
    platform::ClearSoundLog();
    platform::ClearMessageLog();
    // Whether quotes are shown in this run is a state apart from the stored QuoteOn. It is set
    // here so that the later checks can see it being switched off.
    knot::SetQuotesOn(true);
    knot.Open([](platform::ControlPanel& p) {
        // 30 days reach past the 26 to Ann's birthday, so the list must gain her line.
        p.typeText(ctl::DaysAhead, "30");
        p.typeText(ctl::Separator, "-");
        p.click(ctl::DayMonth);
        p.click(platform::IdOk);
    });
    // The look-ahead: Ann's birthday on 3 June is 26 days away.
    const knot::CMainView& view = knot.world.view();
    // The line holds only a code; the number of days is put in when its text is made. The text is
    // therefore built from the setting as it now stands.
    EXPECT_EQ(knot::HeadingText(view.Lines()[3].code, settings::DaysAhead.Number()),
              "***   Coming In The Next 30 days... ***");
    // Ann's line is the fifth, after the heading at index 3.
    EXPECT_EQ(view.LineCount(), 5);
    // The view keeps its own copy of the separator, so storing the setting is not enough: the copy
    // must be renewed after OK.
    EXPECT_EQ(view.CachedDateSeparator(), '-');
    // Shows both changes at once: the day now stands before the month, with dashes between.
    EXPECT_EQ(knot.world.panel().text(knot::HeaderLineControl), "Monday, 08-05-1995  09:41am");
    EXPECT_EQ(platform::RequestedSounds().size(), 1u) << "the day sound";
    EXPECT_EQ(knot.world.Messages(), "") << "the quotes are there";

    // The quotes gone while they are shown: told once, and switched off for the run.
    ::unlink((knot.world.programDir() + "KNOTQ.DBF").c_str());
    // Nothing is changed, yet OK applies the settings again and so looks for the quotes, whose
    // table has just been removed.
    knot.Open([](platform::ControlPanel& p) { p.click(platform::IdOk); });
    EXPECT_EQ(knot.world.Messages(), "Oh Knot! | stop | OK | Can't find quotes data base! -> OK\n");
    EXPECT_FALSE(knot::QuotesOn());
    // Cleared so that the next OK has to prove that the message does not come a second time.
    platform::ClearMessageLog();
    knot.Open([](platform::ControlPanel& p) { p.click(platform::IdOk); });
    EXPECT_EQ(knot.world.Messages(), "") << "no message while quotations are off";
    // Only the state of this run was switched off. The stored setting is the user's and is not
    // rewritten because a file is missing.
    EXPECT_EQ(settings::QuoteOn.Text(), "ON") << "the setting stays";

    // A negative look-ahead reads as 0 days.
    knot.Open([](platform::ControlPanel& p) {
        p.typeText(ctl::DaysAhead, "-5");
        p.click(platform::IdOk);
    });
    // The stored text keeps the sign while reading it as a number gives 0, so the heading says 0
    // days.
    EXPECT_EQ(settings::DaysAhead.Text(), "-5");
    EXPECT_EQ(knot::HeadingText(view.Lines()[3].code, settings::DaysAhead.Number()),
              "***   Nothing Coming In The Next 0 Days... ***");
}

TEST(PreferencesDialog, HelpOpensItsTopicAndTheDialogStaysOpen) {
    PreferencesWorld knot;
    platform::ClearHelpLog();
    bool open = false;
    knot.Open([&](platform::ControlPanel& p) {
        p.click(ctl::Help);
        // Asked inside the act, as Open closes the dialog afterwards.
        open = p.isVisible();
    });
    EXPECT_TRUE(open);
    ASSERT_EQ(platform::RequestedHelp().size(), 1u);
    EXPECT_EQ(platform::RequestedHelp()[0].context, 7);
    // Only the end of the name is looked for, since the directory before it depends on where the
    // test runs.
    EXPECT_NE(platform::RequestedHelp()[0].file.find("KNOT.HLP"), std::string::npos);
}

// "Remind me at appointment times": the notifier's start with the session, as the package's
// autostart entry gives it and the user's own entry turns it off and on; the lead time beside it.
TEST(PreferencesDialog, RemindMeAtAppointmentTimesTurnsTheNotifiersAutostartOffAndOn) {
    testsupport::TempDir system;
    // Puts a directory of the test in place of the system's configuration directories, so that an
    // entry installed on the machine cannot affect the result.
    testsupport::ScopedEnv dirs("XDG_CONFIG_DIRS", system.path());
    const std::string packaged = system.path() + "/autostart/" + std::string(platform::NotifierAutostartName);
    std::filesystem::create_directories(system.path() + "/autostart");
    // Plays the part of the entry a package installs. It must exist before the dialog opens, which
    // reads the state of the box from the entries.
    testsupport::WriteFile(packaged, platform::NotifierAutostartEntry("knot"));
    PreferencesWorld knot;
    // Asked for after the world is made, because the world sets XDG_CONFIG_HOME, where the user's
    // own entries lie. A user's entry takes the place of a system entry of the same file name.
    const std::string own = platform::UserAutostartDirectory() + "/" + std::string(platform::NotifierAutostartName);
    const auto shownChecked = [&] {
        // Stays -1 if the dialog did not open, which is thus not taken for an unchecked box.
        // Nothing is clicked, so Open ends with Cancel.
        int checked = -1;
        knot.Open([&](platform::ControlPanel& p) { checked = p.checked(ctl::RemindAtTimes) ? 1 : 0; });
        return checked;
    };
    // A null lead leaves the lead time box alone, which the later check that the stored value
    // stays depends on.
    const auto setTo = [&](bool on, const char* lead) {
        knot.Open([&](platform::ControlPanel& p) {
            p.setChecked(ctl::RemindAtTimes, on ? 1 : 0);
            if (lead) p.typeText(ctl::LeadTime, lead);
            p.click(platform::IdOk);
        });
    };
    const auto validate = [](const std::string& file) {
        const testsupport::CommandResult r = testsupport::RunCommand("desktop-file-validate " + testsupport::ShellQuote(file));
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        // Even a mere warning fails the check: the validator must print nothing at all.
        EXPECT_EQ(r.out + r.err, "");
    };

    EXPECT_EQ(shownChecked(), 1) << "the package's entry starts the notifier";
    EXPECT_FALSE(testsupport::Exists(own)) << "opening writes nothing";
    setTo(true, nullptr);
    // The box already agrees with the package's entry, so an entry of the user's would change
    // nothing and is not made.
    EXPECT_FALSE(testsupport::Exists(own)) << "on, as the package has it: no entry of the user's";

    // Turning it off cannot touch the package's file, so it takes an entry of the user's that
    // hides it.
    setTo(false, "0");
    EXPECT_EQ(settings::LeadTime.Text(), "0");
    ASSERT_TRUE(testsupport::Exists(own));
    const std::string off = testsupport::ReadFile(own);
    // The line breaks on both sides make this match a whole line and not part of a longer one. The
    // GNOME key below has to say the same, or desktops reading one or the other would disagree.
    EXPECT_NE(off.find("\nHidden=true\n"), std::string::npos) << off;
    EXPECT_NE(off.find("\nX-GNOME-Autostart-enabled=false\n"), std::string::npos) << off;
    // The command is kept although the entry is hidden, so that turning it on again needs no more
    // than the two switches.
    EXPECT_NE(off.find("\nExec=knot --notify\n"), std::string::npos) << off;
    EXPECT_FALSE(platform::NotifierStartsWithSession());
    validate(own);
    // The whole file is compared: the package's entry is only read.
    EXPECT_EQ(testsupport::ReadFile(packaged), platform::NotifierAutostartEntry("knot")) << "the package's entry stays";
    EXPECT_EQ(shownChecked(), 0);

    // The user's entry is kept and switched, not deleted, so both keys are now written with their
    // opposite values.
    setTo(true, nullptr);
    const std::string on = testsupport::ReadFile(own);
    EXPECT_NE(on.find("\nHidden=false\n"), std::string::npos) << on;
    EXPECT_NE(on.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << on;
    EXPECT_TRUE(platform::NotifierStartsWithSession());
    EXPECT_EQ(shownChecked(), 1);
    EXPECT_EQ(settings::LeadTime.Text(), "0") << "the lead time stays";

    // Without the package's entry (a program run from where it was built or set up): an entry of
    // the user's own runs this program.
    std::filesystem::remove(packaged);
    // Both entries have to go: the user's own, still switched on from the step before, would
    // otherwise start the notifier and hide the case meant here.
    std::filesystem::remove(own);
    // With no entry anywhere the box is unchecked, unlike the first opening, where the package's
    // entry checked it.
    EXPECT_EQ(shownChecked(), 0);
    setTo(true, nullptr);
    ASSERT_TRUE(testsupport::Exists(own));
    const std::string made = testsupport::ReadFile(own);
    // Only the end of the command is checked, as the program's path depends on where the test
    // runs.
    EXPECT_NE(made.find(" --notify\n"), std::string::npos) << made;
    EXPECT_TRUE(platform::NotifierStartsWithSession());
    validate(own);

    // Setup's entry is switched where it lies, keeping the program it names.
    std::filesystem::remove(own);
    const std::string setupEntry =
        platform::UserAutostartDirectory() + "/" + std::string(platform::SetupNotifierAutostartName);
    // The added last line is no part of the usual entry. It is there to show that switching keeps
    // lines it does not itself write.
    testsupport::WriteFile(setupEntry, platform::NotifierAutostartEntry("/home/u/KNOT4W/KNOT.EXE") + "X-Fernware-Setup-Item=Knot! Reminders\n");
    EXPECT_EQ(shownChecked(), 1);
    setTo(false, nullptr);
    const std::string switched = testsupport::ReadFile(setupEntry);
    EXPECT_NE(switched.find("\nHidden=true\n"), std::string::npos) << switched;
    // The program named by the setup stays; it is not replaced by the one now running, as happens
    // when a new entry is made.
    EXPECT_NE(switched.find("\nExec=/home/u/KNOT4W/KNOT.EXE --notify\n"), std::string::npos) << switched;
    EXPECT_NE(switched.find("\nX-Fernware-Setup-Item=Knot! Reminders\n"), std::string::npos) << switched;
    // Under its different name a second entry would not take the place of the first: both would
    // count, and the notifier could be started by one while the other is off.
    EXPECT_FALSE(testsupport::Exists(own)) << "no second entry";
    // Opening the dialog again confirms that the box is read from the setup's entry too, not only
    // written to it.
    EXPECT_EQ(shownChecked(), 0);
}

}  // namespace
