// Tests of "Open an Events List.": the chooser's list, its choices and typed names, the import of version-3 files.
#include "MainViewTestSupport.h"

#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/HelpViewer.h"
#include "storage/OldEventsImport.h"
#include "ui/dialogs/CLoadEventsListDlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;
namespace ctl = knot::loadlistctl;

// A version-3 record: month, day and year bytes, then the name and the event in their fields.
std::string OldRecord(const std::string& date, const std::string& name, const std::string& event) {
    // Each resize pads with NUL bytes, so the name starts at offset 9 and the event at offset 34
    // whatever the length of the text before. "05/08995" fills 8 bytes and leaves one NUL in front
    // of the name. A text too long for its field would be cut by the same call.
    std::string r = date;
    r.resize(9, '\0');
    r += name;
    r.resize(34, '\0');
    r += event;
    r.resize(knot::OldEventRecordSize, '\0');
    return r;
}

// The items of a list control, "|"-separated.
std::string Items(platform::ControlPanel& p, int id) {
    std::string out;
    // The separator goes in front of every item but the first, so an empty list gives an empty
    // string and there is no trailing bar.
    for (int i = 0; i < p.itemCount(id); ++i) out += (i ? "|" : "") + p.itemText(id, i);
    return out;
}

// Directories are named as well as files, without descending into them. The order of a directory
// iterator is unspecified, hence the sort; a test that adds names to such a list has to sort it
// again before comparing.
std::vector<std::string> FilesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(directory)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// knot on Monday 8 May 1995 with the events table KNOTAN and, beside it, the holiday table, the
// quotations table, two version-3 files and files the chooser does not list.
class OpenEventsList : public ::testing::Test {
public:
    MainViewWorld w;
    OpenEventsList() {
        platform::SetHelpHook([](const platform::HelpRequest&) { return true; });
        w.AddEvents({MakeEvent("Ann", "Birthday", knot::Annual, 8, 5)});  // today
        w.AddQuotes({"A stitch in time saves nine."});
        (void)knot::Table::Create(w.programDir() + "HOLIDAY", {knot::FieldSpec{"NAME", 'C', 80, 0},
                                                               knot::FieldSpec{"EVENT", 'C', 80, 0},
                                                               knot::FieldSpec{"TYPE", 'N', 8, 0},
                                                               knot::FieldSpec{"DAY", 'N', 8, 0},
                                                               knot::FieldSpec{"MONTH", 'N', 8, 0}});
        // Found whatever the case of their names.
        testsupport::WriteFile(w.programDir() + "old.knt", OldRecord("05/08995", "Kim", "Wedding") +
                                                               OldRecord("12/25995", "Mom", "Birthday") +
                                                               OldRecord("07/04005", "Town", "Parade"));
        testsupport::WriteFile(w.programDir() + "Other.Knt", "");
        // The contents are no table, yet the chooser is expected to list this file: the extension
        // counts there, not what is inside.
        testsupport::WriteFile(w.programDir() + "Mixed.Dbf", "not a table");
        testsupport::WriteFile(w.programDir() + "notes.txt", "");
        // A directory with a table's extension, which must not appear in the chooser.
        std::filesystem::create_directory(w.programDir() + "folder.dbf");
    }

    // Opens the chooser from the menu command and lets drive act on it.
    void Open(const std::function<void(platform::ControlPanel&)>& drive) {
        // The checks depend on drive having run. Without this flag, a command that opened no
        // chooser could pass for one that changed nothing.
        bool seen = false;
        // The hook lasts until Open returns and lets dialogs of other templates pass. The chooser
        // is modal, so the drives in these tests end by confirming or cancelling it; what they
        // read from its controls is copied to variables of the test and compared afterwards.
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
            if (dialog.templateId() != knot::LoadEventsListTemplate) return;
            seen = true;
            drive(dialog.panel());
        });
        // The logs are emptied after start-up and just before the command, so that Messages() and
        // Sounds() tell of this opening alone.
        platform::ClearMessageLog();
        platform::ClearSoundLog();
        w.Command(knot::viewcmd::OpenEventsList);
        EXPECT_TRUE(seen) << "the chooser did not open";
    }
    // Reduces the requested paths to file names, separated by blanks, so that the expected text
    // does not depend on the program directory.
    std::string Sounds() const {
        std::string out;
        for (const std::string& s : platform::RequestedSounds())
            out += (out.empty() ? "" : " ") + std::filesystem::path(s).filename().string();
        return out;
    }
    // Gives the code as text, and "none" for a list without lines, so that element 0 of an empty
    // list is not read.
    std::string FirstLine() { return w.view().LineCount() > 0 ? std::to_string(w.view().Lines()[0].code) : "none"; }
};

TEST_F(OpenEventsList, ListsTheTablesAndVersion3FilesButNotTheQuotations) {
    w.Start();
    w.EndSplash();
    std::string listed, name, caption;
    Open([&](platform::ControlPanel& p) {
        listed = Items(p, ctl::FileList);
        name = p.text(ctl::Name);
        caption = p.window()->windowTitle().toStdString();
        p.click(platform::IdCancel);
    });
    // The order ignores case: old comes before Other, though a byte comparison would put the
    // capital first. Missing are the quotations table, notes.txt and the directory folder.dbf.
    EXPECT_EQ(listed, "HOLIDAY.DBF|KNOTAN.DBF|Mixed.DBF|old.KNT|Other.KNT");
    EXPECT_EQ(name, "");
    EXPECT_EQ(caption, "Load or Create Events List");
    EXPECT_EQ(w.Ini("LastDataAn"), "KNOTAN") << "Cancel changes nothing";
    EXPECT_EQ(Sounds(), "") << "and starts nothing";
}

TEST_F(OpenEventsList, TheConfirmedNameBecomesTheCurrentList) {
    using Panel = platform::ControlPanel;
    // This helper and the next return a function that runs later, inside Open, and holds just the
    // pointer to its text. String literals and longest live long enough for that; a temporary
    // string would not.
    auto chooseAndOk = [](const char* item) {
        return [item](Panel& p) {
            p.chooseItem(ctl::FileList, p.findItemExact(ctl::FileList, item));
            p.click(platform::IdOk);
        };
    };
    auto type = [](const char* text) {
        return [text](Panel& p) {
            p.typeText(ctl::Name, text);
            p.click(platform::IdOk);
        };
    };
    // The message comes once in a run. Every case below starts and closes the view itself, so each
    // case that makes a table expects it anew.
    const std::string created = "Oh Knot! | stop | OK | Can't Find Annual Events Data!  Making new data file... -> OK\n";
    // The limit of 48 counts the name without its extension, so the typed text is 52 characters
    // long.
    const std::string longest = std::string(48, 'L') + ".DBF";
    struct Case {
        const char* name;
        std::function<void(Panel&)> drive;
        const char* lastDataAn;
        std::string messages;
        // KNOTAN gives 3002 because Ann's birthday is today, a freshly made empty table gives
        // 3001, and the holiday table gives 3007.
        const char* firstLine;    // code of the main list's first line
        const char* newTable;     // a table made in the program directory, or ""
    } cases[] = {
        {"a line chosen and OK", chooseAndOk("KNOTAN.DBF"), "KNOTAN", "", "3002", ""},
        {"a double click confirms the line", [](Panel& p) { p.doubleClickItem(ctl::FileList, 0); }, "HOLIDAY", "",
         "3007", ""},
        {"a new name typed", type("NEWLIST"), "NEWLIST", created, "3001", "NEWLIST"},
        {"nothing typed: the default list", type(""), "KNOTAN", "", "3002", ""},
        {"directories in a typed name are dropped", type("../../x/y\\LIST.DBF"), "LIST", created, "3001", "LIST"},
        {"dots only are no name", type(".."), "KNOTAN", "", "3002", ""},
        {"a name of 16 characters is kept whole", type("FAMILY_BIRTHDAYS.DBF"), "FAMILY_BIRTHDAYS", created,
         "3001", "FAMILY_BIRTHDAYS"},
        {"a name of 48 characters, the most LastDataAn holds", type(longest.c_str()),
         "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL", created, "3001",
         "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL"},
        {"a lower-case .knt is a new table, not an import", type("old.knt"), "old", created, "3001", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewWorld& world = w;
        // The case before leaves its own list in this setting; putting KNOTAN back lets every case
        // start from the same list.
        world.Ini("LastDataAn", "KNOTAN");
        // Taken before the start, so a stray file made by start-up would show up as well as one
        // made by the chooser.
        const std::vector<std::string> before = FilesIn(world.programDir());
        world.Start();
        world.EndSplash();
        Open(c.drive);
        EXPECT_EQ(world.Ini("LastDataAn"), c.lastDataAn);
        EXPECT_EQ(world.Messages(), c.messages);
        EXPECT_EQ(FirstLine(), c.firstLine) << "the list of the new current list";
        std::vector<std::string> expected = before;
        // A new table is a pair of files. They are appended at the end, which breaks the order
        // FilesIn returns, so the list is sorted again. For the typed old.knt the pair old.DBF and
        // old.DBT is expected beside the untouched old.knt.
        if (*c.newTable) {
            expected.push_back(std::string(c.newTable) + ".DBF");
            expected.push_back(std::string(c.newTable) + ".DBT");
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(FilesIn(world.programDir()), expected);
        // The sound follows from the first line: KNOTDO.WAV with an event today, NOKNOT.WAV with
        // none, and no sound for the holiday table's 3007.
        const std::string sound = std::string(c.firstLine) == "3002"   ? "KNOTDO.WAV"
                                  : std::string(c.firstLine) == "3001" ? "NOKNOT.WAV"
                                                                       : "";
        EXPECT_EQ(Sounds(), sound) << "the day sound of the new list (none for the holiday list)";
        // The run ends before the files of its current list are removed. With them gone, the next
        // case finds the directory as this one did.
        world.Close();
        for (const char* ext : {".DBF", ".DBT"})
            if (*c.newTable) std::filesystem::remove(world.programDir() + c.newTable + ext);
    }
}

TEST_F(OpenEventsList, TheNewTableMessageIsShownOncePerRun) {
    w.Start();
    w.EndSplash();
    // Both names are new, so both openings make a table, but within one run. Open empties the
    // message log, so the count is that of one opening: 1 for FIRST and 0 for SECOND.
    for (const char* name : {"FIRST", "SECOND"}) {
        Open([name](platform::ControlPanel& p) {
            p.typeText(ctl::Name, name);
            p.click(platform::IdOk);
        });
        EXPECT_EQ(w.Ini("LastDataAn"), name);
        // name is a plain character pointer; the conversion to std::string makes this a comparison
        // of text rather than of addresses.
        EXPECT_EQ(platform::ShownMessages().size(), std::string(name) == "FIRST" ? 1u : 0u) << name;
    }
}

TEST_F(OpenEventsList, TheListLosingTheFocusTakesItsSelection) {
    w.Start();
    w.EndSplash();
    std::string afterFocusLoss, withNothingSelected;
    Open([&](platform::ControlPanel& p) {
        // The focus moves on from the list (as Tab or a click elsewhere does).
        auto leaveList = [&p] {
            // sendEvent delivers at once and does not take ownership, so an event on the stack
            // will do and the name box can be read as soon as leaveList returns.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(p.control(ctl::FileList), &out);
        };
        // The line is made current by index here, and the name is read after the list has lost the
        // focus.
        p.setCurrentIndex(ctl::FileList, p.findItemExact(ctl::FileList, "HOLIDAY.DBF"));
        leaveList();
        afterFocusLoss = p.text(ctl::Name);
        p.typeText(ctl::Name, "TYPED");
        // Index -1 takes the selection away. Losing the focus in this state must leave the typed
        // name alone, not blank it or bring back HOLIDAY.DBF.
        p.setCurrentIndex(ctl::FileList, -1);
        leaveList();
        withNothingSelected = p.text(ctl::Name);
        p.click(platform::IdOk);
    });
    EXPECT_EQ(afterFocusLoss, "HOLIDAY.DBF");
    EXPECT_EQ(withNothingSelected, "TYPED");
    // OK takes what the name box holds at that moment, not the line that was selected earlier.
    EXPECT_EQ(w.Ini("LastDataAn"), "TYPED");
}

TEST_F(OpenEventsList, AVersion3FileIsImportedIntoTheTableOfItsName) {
    struct Case {
        const char* name;
        bool tableExists;
        // The first case asks no question, but its IdYes still counts: further down it decides
        // whether the question beep is expected.
        int answer;  // to "Add to existing Data Base?"
        std::string messages;
        // The file has three records. A new table ends with 3 rows, the existing one with Zed's
        // row plus 3, which is 4, and a declined import leaves Zed's 1.
        int rows;    // of the table old afterwards
    } cases[] = {
        {"a new table", false, platform::IdYes,
         "Convert from v3... | exclamation | OK | 3 Events Converted! -> OK\n", 3},
        {"added to the existing table", true, platform::IdYes,
         "Import KNT File... | exclamation | Yes/No | Add to existing Data Base? -> Yes\n"
         "Convert from v3... | exclamation | OK | 3 Events Converted! -> OK\n",
         4},
        {"the existing table left alone, which is no error", true, platform::IdNo,
         "Import KNT File... | exclamation | Yes/No | Add to existing Data Base? -> No\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the table left by the case before, so that tableExists alone decides whether
        // one is there. Removing a file that does not exist is no error.
        for (const char* ext : {".DBF", ".DBT"}) std::filesystem::remove(w.programDir() + "old" + ext);
        w.Ini("LastDataAn", "KNOTAN");
        if (c.tableExists) {
            knot::CreateEventsTable("old");
            // Zed's party is on 1 January, far from today, so this row can be counted without
            // giving the list a line for today.
            knot::EventRecord r = MakeEvent("Zed", "Party", knot::Annual, 1, 1);
            ASSERT_TRUE(knot::EventsTable::Open(w.programDir() + "old").Append({knot::NewRow{r, ""}}));
            // Set again after the table is made, so that the run opens on KNOTAN whatever making
            // the table did to the setting.
            w.Ini("LastDataAn", "KNOTAN");
        }
        w.Start();
        w.EndSplash();
        // Of the messages expected here, just the question about the existing table has Yes and No
        // buttons; the case answers that one, and the conversion report gets OK.
        platform::SetMessageAnswerer([&c](const platform::MessageRecord& m) {
            return m.buttons == platform::MessageButtons::YesNo ? c.answer : platform::IdOk;
        });
        Open([](platform::ControlPanel& p) {
            p.chooseItem(ctl::FileList, p.findItemExact(ctl::FileList, "old.KNT"));
            p.click(platform::IdOk);
        });
        EXPECT_EQ(w.Messages(), c.messages);
        EXPECT_EQ(w.Ini("LastDataAn"), "old") << "the table of that name is shown in any case";
        // The stored setting and the list in use are checked separately, since one could change
        // without the other.
        EXPECT_EQ(knot::CurrentListName(), "old");
        EXPECT_EQ(knot::EventCount(), c.rows);
        // Kim's wedding of 8 May 995 is today's only line when it was imported.
        EXPECT_EQ(FirstLine(), c.rows > 1 ? "3002" : "3001");
        std::string beeps;
        for (platform::BeepKind b : platform::Beeps()) beeps += platform::BeepName(b) + " ";
        // Both cases answered Yes end with a conversion report and its beep. After No there is no
        // report, so no beep is demanded.
        if (c.answer == platform::IdYes) {
            EXPECT_NE(beeps.find("question"), std::string::npos) << "the report comes with the question beep: " << beeps;
        }
        // Ends the run before the next case deletes the table that is now the current list.
        w.Close();
    }
}

// Names of 8, 13, 14 and 40 characters before the extension: each one listed opens its own
// table or imports its own version-3 file, and nothing else is made.
TEST_F(OpenEventsList, EveryListedNameOpensWhateverItsLength) {
    const std::string forty = "ALL_OUR_FRIENDS_AND_RELATIONS_BIRTHDAYS_";
    ASSERT_EQ(forty.size(), 40u);
    // FAMILY_EVENT is FAMILY_EVENTS without its last letter, so a name cut to 12 characters would
    // open the wrong one of the two.
    for (const std::string& base : {std::string("BIRTHDAY"), std::string("FAMILY_EVENT"), std::string("FAMILY_EVENTS"),
                                    std::string("FAMILY_BIRTHDA"), forty})
        ASSERT_TRUE(knot::MakeEventsTable(base));
    testsupport::WriteFile(w.programDir() + "MY_OLD_EVENTS.KNT", OldRecord("05/08995", "Kim", "Wedding"));
    // One character more than the 48 that fit. The file itself has a proper record, so its length
    // alone keeps it out of the list.
    const std::string tooLong = std::string(49, 'X');
    testsupport::WriteFile(w.programDir() + tooLong + ".KNT", OldRecord("05/08995", "Kim", "Wedding"));

    struct Case {
        std::string item;
        std::string lastDataAn;
        int rows;
    } cases[] = {
        {"BIRTHDAY.DBF", "BIRTHDAY", 0},          {"FAMILY_EVENT.DBF", "FAMILY_EVENT", 0},
        {"FAMILY_EVENTS.DBF", "FAMILY_EVENTS", 0}, {"FAMILY_BIRTHDA.DBF", "FAMILY_BIRTHDA", 0},
        {forty + ".DBF", forty, 0},                {"MY_OLD_EVENTS.KNT", "MY_OLD_EVENTS", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        w.Ini("LastDataAn", "KNOTAN");
        std::vector<std::string> expected = FilesIn(w.programDir());
        // The case with a row is the version-3 file, whose import makes a table pair of its name.
        // The tables chosen in the other cases exist already, so nothing may be added for them.
        if (c.rows > 0) {
            for (const char* ext : {".DBF", ".DBT"}) expected.push_back(c.lastDataAn + ext);
            std::sort(expected.begin(), expected.end());
        }
        w.Start();
        w.EndSplash();
        std::string listed;
        Open([&](platform::ControlPanel& p) {
            // Read before the choice is confirmed, while the list control is still there.
            listed = Items(p, ctl::FileList);
            p.chooseItem(ctl::FileList, p.findItemExact(ctl::FileList, c.item.c_str()));
            p.click(platform::IdOk);
        });
        EXPECT_EQ(listed.find(tooLong), std::string::npos) << "a name LastDataAn cannot hold is not listed";
        EXPECT_EQ(w.Ini("LastDataAn"), c.lastDataAn);
        EXPECT_EQ(knot::CurrentListName(), c.lastDataAn);
        EXPECT_EQ(knot::EventCount(), c.rows);
        EXPECT_EQ(FilesIn(w.programDir()), expected) << "no stray table";
        w.Close();
    }
}

// A name longer than LastDataAn holds is refused with a message; the chooser stays open, and
// nothing is made or changed.
TEST_F(OpenEventsList, ANameTooLongToHoldIsRefused) {
    w.Start();
    w.EndSplash();
    const std::vector<std::string> before = FilesIn(w.programDir());
    std::string stillOpen;
    Open([&](platform::ControlPanel& p) {
        p.typeText(ctl::Name, std::string(49, 'X') + ".DBF");
        p.click(platform::IdOk);
        // Visibility has to be read inside the drive, between OK and Cancel; after Cancel the
        // chooser would be closed in any case.
        stillOpen = p.window()->isVisible() ? "open" : "closed";
        // The refusal leaves the modal chooser open, so it is ended here for Open to return.
        p.click(platform::IdCancel);
    });
    EXPECT_EQ(stillOpen, "open");
    EXPECT_EQ(w.Messages(), "Oh Knot! | stop | OK | " + knot::ListNameTooLongText() + " -> OK\n");
    // The check above builds its expectation from the same function and would pass with any
    // wording, so the text is compared here on its own.
    EXPECT_EQ(knot::ListNameTooLongText(), "The name of an events list can have at most 48 characters before its extension.");
    EXPECT_EQ(w.Ini("LastDataAn"), "KNOTAN");
    EXPECT_EQ(FilesIn(w.programDir()), before);
}

TEST_F(OpenEventsList, HelpOpensTheChoosersTopic) {
    w.Start();
    w.EndSplash();
    Open([](platform::ControlPanel& p) {
        p.click(ctl::Help);
        p.click(platform::IdCancel);
    });
    // An assertion that stops the test, because the next line reads element 0.
    ASSERT_EQ(platform::RequestedHelp().size(), 1u);
    EXPECT_EQ(platform::RequestedHelp()[0].context, 6);
}

TEST(ConversionReport, CountsOrTellsEachCauseInItsOwnWords) {
    using knot::OldImportStop;
    using knot::TableFailure;
    struct Case {
        const char* name;
        // The outcome holds the number of events, the cause of the stop and the table's failure.
        // The last is set in the two TableFailed cases; the others pass TableOk.
        knot::OldImportOutcome outcome;
        const char* text;
    } cases[] = {
        {"imported", {3, OldImportStop::None, knot::TableOk}, "3 Events Converted!"},
        {"many", {213995, OldImportStop::None, knot::TableOk}, "213995 Events Converted!"},
        {"left alone", {0, OldImportStop::Declined, knot::TableOk}, ""},
        {"no table", {0, OldImportStop::NoTable, knot::TableOk},
         "Error: nothing converted.  The events list old.DBF could not be made in the program's directory (it may "
         "be read-only, or the disk may be full)."},
        {"no file", {0, OldImportStop::NoFile, knot::TableOk},
         "Error: nothing converted.  old.knt is not in the program's directory."},
        {"own files", {0, OldImportStop::OwnFiles, knot::TableOk},
         "Error: nothing converted.  old.knt is the events list old.DBF itself, not a version-3 file."},
        {"unreadable", {0, OldImportStop::Unreadable, knot::TableOk}, "Error: nothing converted.  old.knt cannot be read."},
        {"empty", {0, OldImportStop::Empty, knot::TableOk}, "Error: nothing converted.  old.knt holds no events."},
        {"disk full", {0, OldImportStop::TableFailed, knot::Failed(TableFailure::DiskFull, 28)},
         "Error: nothing converted.  The events list old.DBF cannot be written: the disk is full.  It is as it was."},
        {"busy", {0, OldImportStop::TableFailed, knot::Failed(TableFailure::Busy)},
         "Error: nothing converted.  The events list old.DBF cannot be written: another program is using it.  It is "
         "as it was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The report takes both file names from its arguments and names the one its cause
        // concerns: old.knt when the source is at fault, old.DBF when the table is. Declined gives
        // an empty text, which fits the import test above, where answering No brings no report.
        EXPECT_EQ(knot::ConversionReportText(c.outcome, "old.knt", "old.DBF"), c.text);
    }
}

TEST(ListedFileName, ShowsTheExtensionInCapitalsAndLeavesOutTheQuotations) {
    // An empty listed name means the chooser leaves the file out. That holds for KNOTQ anywhere in
    // the name and in either case, as in MYKNOTQ2.DBF, and for 49 characters before the extension
    // where 48 still pass. Only what follows the last dot is put in capitals: My.List.dbf becomes
    // My.List.DBF.
    struct Case {
        const char* file;
        const char* listed;
    } cases[] = {
        {"KNOTAN.DBF", "KNOTAN.DBF"}, {"old.knt", "old.KNT"}, {"My.List.dbf", "My.List.DBF"},
        {"KNOTQ.DBF", ""},           {"knotq.dbf", ""},      {"MYKNOTQ2.DBF", ""},
        {"MY_OLD_EVENTS.KNT", "MY_OLD_EVENTS.KNT"},
        {"FORTY_EIGHT_CHARACTERS_OF_A_NAME_FOR_AN_EVENTS_L.DBF", "FORTY_EIGHT_CHARACTERS_OF_A_NAME_FOR_AN_EVENTS_L.DBF"},
        {"FORTY_NINE_CHARACTERS_OF_A_NAME_FOR_AN_EVENTS_LIS.DBF", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(knot::ListedFileName(c.file), c.listed);
    }
}

TEST(ChosenListName, KeepsTheFileNameOnly) {
    // The name is what follows the last slash, backslash or colon, so C:OLD.KNT gives OLD.KNT and
    // ../ gives nothing. Blanks are cut at both ends but kept inside. A rest made of dots alone
    // counts as no name, so a/.. gives an empty text, while .hidden stays because it has other
    // characters.
    struct Case {
        const char* typed;
        const char* chosen;
    } cases[] = {
        {"KNOTAN.DBF", "KNOTAN.DBF"},
        {"", ""},
        {"/etc/passwd", "passwd"},
        {"..\\..\\WINDOWS\\OLD.KNT", "OLD.KNT"},
        {"C:OLD.KNT", "OLD.KNT"},
        {"../", ""},
        {"..", ""},
        {"...", ""},
        {"a/..", ""},
        {".hidden", ".hidden"},
        {"  NEW LIST  ", "NEW LIST"},
        {"   ", ""},
        {"ABCDEFGHIJKLMNOPQ.DBF", "ABCDEFGHIJKLMNOPQ.DBF"},
        {"/very/long/directory/names/before/SHORT.KNT", "SHORT.KNT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(knot::ChosenListNameOf(c.typed), c.chosen);
    }
}

}  // namespace
