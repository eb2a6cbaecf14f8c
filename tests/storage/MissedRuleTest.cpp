// Tests of the one rule of missed appointments: what the list build offers is what "Purge All Now" marks.
#include "core/ComingListTestSupport.h"
#include "storage/Purge.h"

#include <gtest/gtest.h>

namespace {

using namespace knot;
using knottest::ComingListTest;
using knottest::Day;
using knottest::Event;
using knottest::MemoryEventRows;

// Appointments of several years on and around the days of each run. Each case gives the last
// run, today and the rows (by EVENT) the dialog offers; "Purge All Now" must mark exactly those.
TEST_F(ComingListTest, TheMissedListAndTheMarkingFollowOneRule) {
    struct Case {
        const char* name;
        Day lastRun;  // {0, 0, 0}: no last run
        Day today;
        std::vector<std::string> missed;
    };
    const std::vector<Case> cases = {
        {"2025-01-05 after 2024-12-30", {2024, 12, 30}, {2025, 1, 5},
         {"Jan 2 2025", "Jan 4 2025", "Dec 31 2024"}},
        {"2025-01-05 after 2024-12-20", {2024, 12, 20}, {2025, 1, 5},
         {"Jan 2 2025", "Jan 4 2025", "Dec 24 2024", "Dec 31 2024"}},
        {"2025-01-05 after 2025-01-03", {2025, 1, 3}, {2025, 1, 5}, {"Jan 4 2025"}},
        {"2025-01-05 after 2020-01-01", {2020, 1, 1}, {2025, 1, 5},
         {"Jan 2 2020", "Jan 2 2025", "Jan 4 2025", "Dec 24 2024", "Dec 31 2024", "Mar 1 2024", "Feb 29 2024"}},
        {"2025-01-05 without a last run", {0, 0, 0}, {2025, 1, 5}, {"Jan 2 2025", "Jan 4 2025"}},
        {"2025-03-02 after 2025-02-27", {2025, 2, 27}, {2025, 3, 2}, {"Mar 1 2025"}},
        {"2024-03-02 after 2024-02-27", {2024, 2, 27}, {2024, 3, 2}, {"Mar 1 2024", "Feb 29 2024"}},
        {"2025-01-05 after a last run of today", {2025, 1, 5}, {2025, 1, 5}, {}},
        {"2025-01-05 after a last run to come (the clock went back)", {2025, 2, 1}, {2025, 1, 5}, {}},
    };
    const std::vector<EventRecord> table = {
        Event("", "Jan 2 2020", Appointment, 1, 2, 2020, 9, 0),
        Event("", "Jan 2 2025", Appointment, 1, 2, 2025, 9, 0),
        Event("", "Jan 4 2025", Appointment, 1, 4, 2025, 9, 0),
        Event("", "Jan 5 2025", Appointment, 1, 5, 2025, 9, 0),   // today: listed, not missed
        Event("", "Jan 2 2026", Appointment, 1, 2, 2026, 9, 0),   // a later year
        Event("", "Dec 24 2024", Appointment, 12, 24, 2024, 9, 0),
        Event("", "Dec 31 2024", Appointment, 12, 31, 2024, 9, 0),
        Event("", "Dec 31 2025", Appointment, 12, 31, 2025, 9, 0),
        Event("", "Mar 1 2024", Appointment, 3, 1, 2024, 9, 0),
        Event("", "Mar 1 2025", Appointment, 3, 1, 2025, 9, 0),
        Event("", "Feb 29 2024", Appointment, 2, 29, 2024, 9, 0),
        Event("", "Feb 29 2025", Appointment, 2, 29, 2025, 9, 0),  // no such day
        Event("", "Marked Jan 4 2025", MarkedAppointment, 1, 4, 2025, 9, 0),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetComingListState();
        SetToday(c.today);
        SetSetting("LstMo", c.lastRun.year ? std::to_string(c.lastRun.month) : "");
        SetSetting("LstDa", c.lastRun.year ? std::to_string(c.lastRun.day) : "");
        SetSetting("LstYe", c.lastRun.year ? std::to_string(c.lastRun.year) : "");
        MemoryEventRows rows;
        rows.events = table;
        BuildComingList(rows);
        std::vector<std::string> offered;
        for (const MissedAppointment& entry : MissedAppointments())
            offered.push_back(entry.text.substr(std::string("01/02 09:00am  ").size()));
        std::vector<std::string> expected = c.missed;
        std::sort(offered.begin(), offered.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(offered, expected) << "the dialog's list";

        const std::vector<EventRecord> before = rows.events;  // as the build left them
        const int marked = MarkMissedForPurge(rows, MissedAppointments());
        std::vector<std::string> changed;
        for (std::size_t i = 0; i < rows.events.size(); ++i)
            if (rows.events[i].TYPE != before[i].TYPE) changed.push_back(rows.events[i].EVENT);
        std::sort(changed.begin(), changed.end());
        EXPECT_EQ(changed, expected) << "the rows \"Purge All Now\" marks";
        EXPECT_EQ(marked, static_cast<int>(expected.size()));
    }
}

// A listed row is marked by its own entry even when its line, cut to 79 characters, holds
// neither its whole name nor its whole event.
TEST_F(ComingListTest, AMissedRowWithLongTextsIsMarkedByItsOwnEntry) {
    SetToday({2025, 1, 5});
    SetSetting("LstMo", "1");
    SetSetting("LstDa", "1");
    SetSetting("LstYe", "2025");
    MemoryEventRows rows;
    rows.events = {Event(std::string(80, 'N'), std::string(80, 'E'), Appointment, 1, 3, 2025, 9, 0)};
    BuildComingList(rows);
    ASSERT_EQ(MissedAppointments().size(), 1u);
    EXPECT_EQ(MarkMissedForPurge(rows, MissedAppointments()), 1);
    EXPECT_EQ(rows.events[0].TYPE, MarkedAppointment);
}

}  // namespace
