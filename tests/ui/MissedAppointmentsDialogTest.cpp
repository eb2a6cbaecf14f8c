// Tests of the missed-appointments dialog at start-up and of the purge with its report at the end of the run.
#include "MainViewTestSupport.h"

#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/HelpViewer.h"
#include "ui/dialogs/CMissedAppointmentsDlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <string>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;

knot::EventRecord Appointment(const std::string& name, const std::string& event, int day, int month, int year,
                              double type = knot::Appointment) {
    knot::EventRecord r = MakeEvent(name, event, type, day, month, year);
    r.MINUTES = 14;  // 2 pm
    return r;
}

// TYPE of every row of the current events table, by NAME or EVENT.
std::string Types() {
    // Rows are numbered from 1 up to and including EventCount(). The text comes from the stored
    // table and not from the list on screen, so it shows what a dialog or a purge really wrote.
    std::string out;
    for (int n = 1; n <= knot::EventCount(); ++n) {
        knot::EventRecord r;
        knot::ReadEvent(n, r, nullptr);
        out += (out.empty() ? "" : ", ") + std::string(*r.NAME ? r.NAME : r.EVENT) + " " +
               std::to_string(static_cast<int>(r.TYPE));
    }
    return out;
}

// Monday 8 May 1995; the last run was on 5 May.
struct MissedWorld {
    // The date of the last run and the events have to be in place before Start(), because the
    // missed appointments are worked out from them when the splash phase ends.
    explicit MissedWorld(const std::vector<knot::EventRecord>& events) {
        world.Ini("LstMo", "5");
        world.Ini("LstDa", "5");
        world.Ini("LstYe", "1995");
        world.AddEvents(events);
        platform::SetHelpHook([](const platform::HelpRequest&) { return true; });
    }
    // Starts knot and ends the splash phase with act driving the dialog; returns the lines it listed.
    std::vector<std::string> StartWith(const std::function<void(platform::ControlPanel&)>& act) {
        // The scoped hook stands in for the one MainViewWorld installed, which would have
        // cancelled the dialog, so act has to close it. It stays in force through EndSplash(),
        // where the dialog comes up. The caption and lines are copied before act runs, since act
        // may close the dialog or change what it lists.
        std::vector<std::string> listed;
        platform::ClearModalDialogLog();
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
            if (dialog.templateId() != knot::MissedAppointmentsTemplate) return;
            platform::ControlPanel& p = dialog.panel();
            caption = dialog.windowTitle().toStdString();
            for (int i = 0; i < p.itemCount(knot::missedctl::List); ++i)
                listed.push_back(p.itemText(knot::missedctl::List, i));
            act(p);
        });
        world.Start();
        world.EndSplash();
        return listed;
    }
    // Its destructor calls Close(), so a test that never closes knot still goes through the end of
    // the run, after its own checks.
    MainViewWorld world;
    std::string caption;
};

TEST(MissedAppointmentsDialog, PurgeAllNowMarksTheListedAppointmentsOfTheirDay) {
    // With the last run on 5 May and today 8 May, the appointments of 6 and 7 May 1995 count as
    // missed. The 1996 row shares its day and month with two of them, so it would be listed if the
    // year were ignored.
    MissedWorld knot({Appointment("Dr. Lee", "Dentist Appointment", 7, 5, 1995),
                      Appointment("", "Haircut", 7, 5, 1995),
                      Appointment("", "Accountant", 6, 5, 1995),
                      Appointment("", "Dentist Appointment", 7, 5, 1996),  // next year's: still to come
                      Appointment("", "Coming", 20, 5, 1995)});
    // Button 1 is Purge All Now. It changes the listed rows from type 3 to type 6 and leaves them
    // in the table; taking them out is the work of the purge at the end of a run.
    const std::vector<std::string> listed = knot.StartWith([](platform::ControlPanel& p) { p.click(1); });
    EXPECT_EQ(knot.caption, "Oh Knot!");
    // The table holds Dr. Lee, Haircut, Accountant. The Accountant moves to the front because 6
    // May precedes 7 May, while the two of 7 May keep their table order.
    EXPECT_EQ(listed, (std::vector<std::string>{"05/06 02:00pm  Accountant", "05/07 02:00pm  Dr. Lee Dentist Appointment",
                                                "05/07 02:00pm  Haircut"}))
        << "in date order, each day's in the order of the table";
    EXPECT_EQ(Types(), "Dr. Lee 6, Haircut 6, Accountant 6, Dentist Appointment 3, Coming 3");
    EXPECT_TRUE(knot::MissedOffered());
    EXPECT_TRUE(knot::MissedAppointments().empty()) << "the list is released";

    // Not again in this run, whatever is rebuilt.
    platform::ClearModalDialogLog();
    // Rebuilding the list and repeating the command that ends the splash phase are both tried. The
    // log was emptied just before, so a single dialog shown by either would be seen.
    knot.world.view().BuildComingList();
    knot.world.Command(32791);
    EXPECT_TRUE(platform::ModalDialogsShown().empty());
}

TEST(MissedAppointmentsDialog, LookingLaterChangesNothingAndTheyAreOfferedAgainNextTime) {
    // Old falls between the last run and today as well, but it is already marked. It must neither
    // be listed nor change its type.
    const std::vector<knot::EventRecord> events = {Appointment("", "Dentist", 7, 5, 1995),
                                                   Appointment("", "Old", 6, 5, 1995, knot::MarkedAppointment)};
    struct Case {
        const char* name;
        std::function<void(platform::ControlPanel&)> close;
    } cases[] = {
        {"I'll Look At Them Later", [](platform::ControlPanel& p) { p.click(2); }},
        {"Escape", [](platform::ControlPanel& p) { p.notify(platform::IdCancel, platform::Notify::Command); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each way of closing gives both the same table and the same date of the
        // last run. Type 3 afterwards means that Dentist is still unmarked and can be offered
        // again.
        MissedWorld knot(events);
        EXPECT_EQ(knot.StartWith(c.close), std::vector<std::string>{"05/07 02:00pm  Dentist"});
        EXPECT_EQ(Types(), "Dentist 3, Old 6");
    }
}

TEST(MissedAppointmentsDialog, NotShownWithoutMissedAppointmentsAndHelpOpensItsTopic) {
    {
        // The inner block ends this world before the next one starts. Both set the clock, the
        // hooks and the program directory of the whole process, so they must not overlap.
        MissedWorld knot({Appointment("", "Coming", 20, 5, 1995)});
        knot.StartWith([](platform::ControlPanel&) { ADD_FAILURE() << "shown"; });
        EXPECT_TRUE(platform::ModalDialogsShown().empty());
    }
    MissedWorld knot({Appointment("", "Dentist", 7, 5, 1995)});
    platform::ClearHelpLog();
    knot.StartWith([](platform::ControlPanel& p) {
        // Help must leave the dialog open, which is checked before button 2 closes it.
        p.click(knot::missedctl::Help);
        EXPECT_TRUE(p.isVisible());
        p.click(2);
    });
    ASSERT_EQ(platform::RequestedHelp().size(), 1u);
    EXPECT_EQ(platform::RequestedHelp()[0].context, 8);
}

// The end of the run: purge, its report, the next quotation, the date of this run.
TEST(MainViewExit, PurgesAndReportsBeforeTheQuotationAndTheDateOfTheRunMoveOn) {
    // 8 May is day 128 of 1995 (31 + 28 + 31 + 30 + 8). A last purge on day 100 is 28 days back
    // and due, one on day 120 is 8 days back and not. When a purge is done, LstPurge becomes 128.
    // Today's appointment ends as type 6 in all three cases, yet it is not among the two purged.
    struct Case {
        const char* name;
        const char* purgeWarn;
        const char* lstPurge;
        const char* messages;
        const char* types;
    } cases[] = {
        {"due, reported", "1", "100",
         "Appointment Purge... | exclamation | 2 appointments have been purged! "
         "(qtNum <none>, LstDa 5, LstPurge 128)\n",
         "Today 6, Coming 3"},
        {"due, PurgeWarn 0: not reported", "0", "100", "", "Today 6, Coming 3"},
        {"not due: nothing purged, nothing reported", "1", "120", "", "Dentist 6, Vet 6, Today 6, Coming 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MissedWorld knot({Appointment("", "Dentist", 1, 5, 1995, knot::MarkedAppointment),
                          Appointment("", "Vet", 2, 5, 1995, knot::MarkedAppointment),
                          Appointment("", "Today", 8, 5, 1995), Appointment("", "Coming", 20, 5, 1995)});
        knot.world.Ini("PurgeWarn", c.purgeWarn);
        knot.world.Ini("LstPurge", c.lstPurge);
        knot.StartWith([](platform::ControlPanel& p) { p.click(2); });
        // What KNOT.INI holds while the report is up tells the order of the steps.
        std::string messages;
        // During the report LstPurge must already be 128, while LstDa is still 5 and qtNum is not
        // yet written. This fixes the order: purge, report, then quotation and date. The lambda
        // refers to locals that are destroyed before knot, so knot is closed explicitly below; the
        // Close() in its destructor then finds no application and returns at once.
        platform::SetMessageAnswerer([&](const platform::MessageRecord& m) {
            messages += m.caption + " | " + platform::IconName(m.icon) + " | " + m.text + " (qtNum " + knot.world.Ini("qtNum") + ", LstDa " +
                        knot.world.Ini("LstDa") + ", LstPurge " + knot.world.Ini("LstPurge") + ")\n";
            return platform::IdOk;
        });
        platform::ClearMessageLog();
        knot.world.Close();
        EXPECT_EQ(messages, c.messages);
        if (*c.messages) {
            ASSERT_FALSE(platform::Beeps().empty());
            EXPECT_EQ(platform::BeepName(platform::Beeps().front()), "question");
        }
        // These three checks hold for every case: the date and the quotation number move on
        // whether or not a purge was due or reported.
        EXPECT_EQ(Types(), c.types);
        EXPECT_EQ(knot.world.Ini("LstDa"), "8");
        EXPECT_EQ(knot.world.Ini("qtNum"), "1") << "no quotations table: back to 1";
    }
}

// Across the year end the list is in date order: last December's days before this January's.
TEST(MissedAppointmentsDialog, ListsTheDaysInDateOrderAcrossTheYearEnd) {
    // MainViewWorld is used directly, because MissedWorld fixes both the clock and the last run in
    // May. The rows are added out of date order, and sorting by month and day alone would put
    // January before December.
    MainViewWorld world(platform::LocalTime{1995, 1, 8, 9, 41, 0});
    world.Ini("LstMo", "12");
    world.Ini("LstDa", "20");
    world.Ini("LstYe", "1994");
    world.AddEvents({Appointment("", "Dentist", 4, 1, 1995), Appointment("", "Party", 29, 12, 1994),
                     Appointment("", "Concert", 21, 12, 1994), Appointment("", "Barber", 7, 1, 1995)});
    std::vector<std::string> listed;
    platform::ScopedModalDialogHook hook([&](platform::DialogWindow& dialog) {
        if (dialog.templateId() != knot::MissedAppointmentsTemplate) return;
        for (int i = 0; i < dialog.panel().itemCount(knot::missedctl::List); ++i)
            listed.push_back(dialog.panel().itemText(knot::missedctl::List, i));
        // Cancel comes after the lines are copied and leaves the appointments as they were.
        dialog.panel().click(platform::IdCancel);
    });
    world.Start();
    world.EndSplash();
    EXPECT_EQ(listed, (std::vector<std::string>{"12/21 02:00pm  Concert", "12/29 02:00pm  Party", "01/04 02:00pm  Dentist",
                                                "01/07 02:00pm  Barber"}));
}

TEST(MissedAppointmentsDialog, DateOrderCountsBackFromToday) {
    // Mind the order of the numbers: the case gives today as month, day, while a MissedAppointment
    // takes its text, then day, then month.
    struct Case { const char* name; int month, day; std::vector<knot::MissedAppointment> found; std::string expected; };
    // The further back from today, the earlier in the list. On 8 January, 1/8 is 0 days back, 1/4
    // is 4, 12/29 is 10 and 11/30 is 39, which gives 11/30 12/29 1/4 1/8. On 15 June, 6/16 can
    // only be last year's, almost a year back, so it comes before 6/14.
    const Case cases[] = {
        {"one year", 5, 8, {{"5/7", 7, 5}, {"5/1", 1, 5}, {"4/30", 30, 4}}, "4/30 5/1 5/7 "},
        {"across the year end", 1, 8, {{"1/4", 4, 1}, {"12/29", 29, 12}, {"1/8", 8, 1}, {"11/30", 30, 11}},
         "11/30 12/29 1/4 1/8 "},
        {"the same day keeps the order found", 3, 1, {{"b", 28, 2}, {"a", 28, 2}}, "b a "},
        {"a day after today is last year's", 6, 15, {{"6/14", 14, 6}, {"6/16", 16, 6}}, "6/16 6/14 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string order;
        for (const knot::MissedAppointment& m : knot::MissedInDateOrder(c.found, c.month, c.day)) order += m.text + " ";
        EXPECT_EQ(order, c.expected);
    }
}

TEST(MainViewExit, APurgeThatCannotArchiveSaysSoKeepsTheRowsAndIsTriedAgainAtTheNextExit) {
    MissedWorld knot({Appointment("", "Dentist", 1, 5, 1995, knot::MarkedAppointment),
                      Appointment("", "Vet", 2, 5, 1995, knot::MarkedAppointment),
                      Appointment("", "Coming", 20, 5, 1995)});
    // Day 100 makes the purge due, as 28 days have passed by 8 May.
    knot.world.Ini("LstPurge", "100");
    testsupport::WriteFile(knot.world.programDir() + "KNOTARCH.DBF", "not a table");  // a damaged archive
    knot.StartWith([](platform::ControlPanel& p) { p.click(2); });
    platform::ClearMessageLog();
    knot.world.Close();
    EXPECT_EQ(knot.world.Messages(),
              "Appointment Purge... | stop | OK | 2 appointments could not be purged: the archive KNOTARCH.DBF cannot "
              "be written (it is damaged).  They stay in the events list, and the purge is tried again when knot "
              "next ends. -> OK\n");
    // Nothing may be lost when the archive cannot be written: the rows stay, LstPurge stays at 100
    // so that the purge is still due, and the damaged file keeps its bytes.
    EXPECT_EQ(Types(), "Dentist 6, Vet 6, Coming 3");
    EXPECT_EQ(knot.world.Ini("LstPurge"), "100") << "the purge stays due";
    EXPECT_EQ(testsupport::ReadFile(knot.world.programDir() + "KNOTARCH.DBF"), "not a table");

    // With the archive mended the next exit purges.
    std::filesystem::remove(knot.world.programDir() + "KNOTARCH.DBF");
    // Close() dropped the application but not the directory, the table or KNOT.INI, so starting
    // the same world again acts as the next run. The default hook of MainViewWorld is back in
    // force and would cancel a missed-appointments dialog.
    knot.world.Start();
    knot.world.EndSplash();
    platform::ClearMessageLog();
    knot.world.Close();
    // No PurgeWarn was set in this test, and the report appears all the same.
    EXPECT_EQ(knot.world.Messages(), "Appointment Purge... | exclamation | OK | 2 appointments have been purged! -> OK\n");
    EXPECT_EQ(Types(), "Coming 3");
    EXPECT_EQ(knot.world.Ini("LstPurge"), "128");
}

}  // namespace
