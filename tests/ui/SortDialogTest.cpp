// The sort command and dialog on the offscreen platform: the question, the progress, Cancel and the rebuilt list.
#include "MainViewTestSupport.h"
#include "storage/EventsFiles.h"
#include "ui/dialogs/CSortEventsDlg.h"

#include <gtest/gtest.h>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;

// Reads the records by number from 1 to EventCount(), so the result shows the physical order of
// the rows and not an order of dates. A record that cannot be read gives "?". Each name is
// followed by a blank, which is why the expected strings end with one.
std::string Names() {
    std::string out;
    for (int n = 1; n <= knot::EventCount(); ++n) {
        knot::EventRecord r;
        out += (knot::ReadEvent(n, r, nullptr) ? std::string(r.NAME) : std::string("?")) + " ";
    }
    return out;
}

// Day comes before month: 20 December, 15 June, 10 January. The rows are stored as Carol Ben Ann,
// sort to Ann Ben Carol, and are listed from 8 May as Ben Carol Ann. The three orders differ, so
// none can be mistaken for another.
const std::vector<knot::EventRecord> kEvents = {
    MakeEvent("Carol", "Birthday", knot::Annual, 20, 12),
    MakeEvent("Ben", "Birthday", knot::Annual, 15, 6),
    MakeEvent("Ann", "Birthday", knot::Annual, 10, 1),
};

TEST(SortCommand, AsksFirstSortsTheTableAndRebuildsTheList) {
    struct Case { const char* name; int answer; const char* order; const char* lastMessage; const char* sorted; const char* beep; };
    const Case cases[] = {
        {"No leaves the table alone", platform::IdNo, "Carol Ben Ann ",
         "Physically Sort Events List... | question | Yes/No | Physically sorting the Events List may take some "
         "time.  Do you want to continue? -> No",
         "<none>", "question"},
        {"Yes sorts it", platform::IdYes, "Ann Ben Carol ", "Sort... | information | OK | 3  Events Sorted! -> OK", "1",
         "information"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainViewWorld world;
        world.AddEvents(kEvents);
        // From 8 May, Ann's 10 January is 247 days ahead, so the list needs a long reach to hold
        // all three events.
        world.Ini("DaysAhead", "365");
        world.Start();
        world.EndSplash();
        platform::ClearMessageLog();
        const int answer = c.answer;
        // Only the Yes/No question gets the answer of the case; the closing message has just an OK
        // button and is answered with it.
        platform::SetMessageAnswerer([answer](const platform::MessageRecord& m) {
            return m.buttons == platform::MessageButtons::YesNo ? answer : platform::IdOk;
        });
        world.Command(knot::viewcmd::SortEvents);
        EXPECT_EQ(Names(), c.order);
        ASSERT_FALSE(platform::ShownMessages().empty());
        EXPECT_EQ(platform::DescribeMessage(platform::ShownMessages().back()), c.lastMessage);
        EXPECT_EQ(world.Ini("m_Sorted"), c.sorted);
        EXPECT_EQ(platform::BeepName(platform::Beeps().back()), c.beep);
        // The list was rebuilt on the new rows: its lines, read through their row numbers, are
        // in date order from 8 May (a list left from before the sort would name other rows).
        const knot::ComingList& lines = world.view().Lines();
        std::string listed;
        for (int i = 0; i < world.view().LineCount(); ++i) {
            if (!knot::IsEventLine(lines[i])) continue;
            knot::EventRecord r;
            // The code of an event line counts rows from 0 while ReadEvent counts from 1, hence
            // the + 1.
            ASSERT_TRUE(knot::ReadEvent(lines[i].code + 1, r, nullptr));
            listed += std::string(r.NAME) + " ";
        }
        EXPECT_EQ(listed, "Ben Carol Ann ");
    }
}

TEST(SortDialog, CancelKeepsTheExchangesMadeAndSaysSo) {
    MainViewWorld world;
    world.AddEvents({MakeEvent("C", "", knot::Annual, 1, 3), MakeEvent("B", "", knot::Annual, 1, 2),
                     MakeEvent("A", "", knot::Annual, 1, 1)});
    world.Start();
    world.EndSplash();
    platform::ClearMessageLog();
    knot::CSortEventsDlg dialog;
    // One comparison per step lets the click on Cancel take effect after the first comparison. A
    // larger step could finish these three rows before the dialog sees the click.
    dialog.SetComparisonsPerStep(1);
    std::string progress;
    {
        // The hook runs once the dialog is on screen, while the sort hands the window its events
        // after its first comparison.
        platform::ScopedModalDialogHook hook([&progress](platform::DialogWindow& d) {
            progress = d.panel().text(knot::SortProgressControl);
            d.panel().click(platform::IdCancel);
        });
        dialog.DoModal();
    }
    EXPECT_EQ(progress, "Sorting 1 of 3");
    // The first comparison finds C (1 March) after B (1 February) and exchanges them. A has not
    // been reached yet, so it is still last.
    EXPECT_EQ(Names(), "B C A ");
    EXPECT_EQ(dialog.FinalMessage(), "Sort Aborted By User!  Events list is partially sorted.");
    // The setting is written after a cancelled sort as well, not just after a complete one.
    EXPECT_EQ(world.Ini("m_Sorted"), "1");
}

// No hook clicks anything here, so DoModal has to return by itself. An empty table counts as a
// finished sort of 0 events; a missing file ends with the same message as Cancel.
TEST(SortDialog, AnEmptyTableAndAMissingOne) {
    {
        MainViewWorld world;
        world.AddEvents({});
        world.Start();
        world.EndSplash();
        knot::CSortEventsDlg dialog;
        dialog.DoModal();
        EXPECT_EQ(dialog.FinalMessage(), "0  Events Sorted!");
    }
    {
        MainViewWorld world;
        world.Start();
        world.EndSplash();
        std::remove((world.programDir() + "KNOTAN.DBF").c_str());
        knot::CSortEventsDlg dialog;
        dialog.DoModal();
        EXPECT_EQ(dialog.FinalMessage(), "Sort Aborted By User!  Events list is partially sorted.");
    }
}

}  // namespace
