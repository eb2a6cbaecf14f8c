// Tests of the purge of marked appointments: its schedule, the rows kept, removed and archived, kills, and the marking of missed appointments.
#include "storage/Purge.h"

#include "StorageTestSupport.h"
#include "core/Dates.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "storage/EventsTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace knot;
using storagetest::MakeEvent;

// 7 May 2025 (the fixture's clock) is day 127 of the count.
constexpr int Today = 127;

// Sets a key in the program's section of the profile; the overload with one argument reads it
// back. The tests use it to place the last purge (LstPurge), the last run (LstMo, LstDa, LstYe)
// and the archive settings.
void Ini(const std::string& key, const std::string& value) {
    platform::WriteProfileText(platform::KnotSection, key, value);
}
std::string Ini(const std::string& key) { return platform::ReadProfileText(platform::KnotSection, key, "<none>"); }

// "NAME[notes]" of every row of a table, joined by ", "; "<no table>" when it cannot be opened.
std::string Rows(const std::string& path) {
    // Opens the table by its path, without the extension, and not as the current list, so it reads
    // the archive and the events table alike.
    EventsTable t = EventsTable::Open(path);
    if (!t.IsOpen()) return "<no table>";
    std::string out;
    for (int n = 1; n <= t.RowCount(); ++n) {
        EventRecord r;
        NotesBuffer notes;
        bool deleted = false;
        // A deleted or unreadable row leaves a mark in the result and is not skipped, so a purge
        // that only flagged its rows as deleted would fail the comparisons below.
        if (!t.ReadRow(n, r, &deleted) || deleted) {
            out += "<unreadable>";
            continue;
        }
        TrimEventTexts(r);
        // NOTES is the number of the row's memo block, and 0 stands for no notes: then nothing is
        // read and the brackets are left out.
        if (r.NOTES != 0) (void)t.ReadMemo(r.NOTES, notes);
        out += (out.empty() ? "" : ", ") + std::string(r.NAME) + (notes.empty() ? "" : "[" + notes + "]");
    }
    return out;
}

// NAME and NOTES of every row as Debian's python3-dbf reads them.
std::string RowsByPythonDbf(const std::string& dbfPath) {
    testsupport::TempDir scripts;
    testsupport::WriteFile(scripts.file("read.py"), R"(
import sys, dbf
def notes(row):
    try:
        return row.notes
    except TypeError:  # python3-dbf takes the memo number 0 (no notes) for a block to read
        return ""
table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
print(", ".join(r.name.strip() + ("[" + notes(r) + "]" if notes(r) else "") for r in table))
table.close()
)");
    auto result = testsupport::RunCommand("/usr/bin/python3 " + testsupport::ShellQuote(scripts.file("read.py")) +
                                          " " + testsupport::ShellQuote(dbfPath));
    // The failure comes back as text: an equality check then shows the reason, and the kill test
    // looks for these first words.
    if (result.exitCode != 0) return "python3-dbf failed: " + result.err;
    // Cuts off the newline that print adds. For a table without rows the output is that newline
    // alone: find_last_not_of returns npos, npos + 1 wraps to 0, and the result is an empty
    // string.
    return result.out.substr(0, result.out.find_last_not_of('\n') + 1);
}

// The current list KNOTAN with these rows (and their notes), made current.
void MakeEvents(const std::vector<std::pair<EventRecord, std::string>>& rows) {
    // Created is demanded because a list left from earlier would bring rows of its own. ASSERT
    // leaves only this function, so a caller that must stop too has to check for the failure.
    ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Created);
    for (const auto& [event, notes] : rows) ASSERT_GT(storagetest::AddEvent(event, notes), 0);
}

// What a purge cut short after copying leaves: the current list KNOTAN with two twins, the
// archive KNOTARCH with a copy of one of them from row 2 on, and the note that says so. The
// archive's Dentist has other notes than the list's, so it is no copy of it.
void MakeCutShortPurge(storagetest::ProgramDirFixture& fx) {
    MakeEvents({
        {MakeEvent("Twin", "Appointment", MarkedAppointment, 1, 5), "same"},
        {MakeEvent("Twin", "Appointment", MarkedAppointment, 1, 5), "same"},
        {MakeEvent("Dentist", "Appointment", MarkedAppointment, 2, 5), "forms"},
        {MakeEvent("Coming", "Appointment", Appointment, 20, 5), ""},
    });
    // Creating a table also makes it the current list, so the AddEvent calls that follow fill
    // KNOTARCH.
    ASSERT_TRUE(CreateEventsTable("KNOTARCH"));
    storagetest::AddEvent(MakeEvent("Old", "Appointment", MarkedAppointment, 1, 1), "");
    storagetest::AddEvent(MakeEvent("Twin", "Appointment", MarkedAppointment, 1, 5), "same");
    storagetest::AddEvent(MakeEvent("Dentist", "Appointment", MarkedAppointment, 2, 5), "other notes");
    // Makes KNOTAN the current list again; the rows it already has stay. Without this the archive
    // would be the list being viewed, and the purge does nothing then.
    ASSERT_TRUE(CreateEventsTable("KNOTAN"));
    EnsureEventsFile();
    // After its heading the note gives the path of the archive, without the extension, and the
    // first archive row that may be a copy. Row 1, Old, was there before the purge; rows 2 and 3
    // are the ones to compare with the list.
    testsupport::WriteFile(fx.file("KNOTAN.PUR"), "knot purge\n" + fx.file("KNOTARCH") + "\n2\n");
}

// Marked appointments of yesterday (with notes), of today, two side by side of last week,
// and rows that are no marked appointments.
std::vector<std::pair<EventRecord, std::string>> MixedRows() {
    // Days come before months: 6, 5 is 6 May. On 7 May a purge takes three rows, Dentist, Vet and
    // Barber. It leaves Birthday and Coming, which are not marked, and Today, whose date is the
    // clock's.
    return {
        {MakeEvent("Dentist", "Appointment", MarkedAppointment, 6, 5, 9, 30, 2025), "Bring the forms"},
        {MakeEvent("Birthday", "Birthday", Annual, 6, 5, 0, 0, 1960), ""},
        {MakeEvent("Today", "Appointment", MarkedAppointment, 7, 5, 10, 0, 2025), ""},
        {MakeEvent("Vet", "Appointment", MarkedAppointment, 1, 5, 8, 0, 2025), "Rex's jabs"},
        {MakeEvent("Barber", "Appointment", MarkedAppointment, 2, 5, 8, 0, 2025), ""},
        {MakeEvent("Coming", "Appointment", Appointment, 20, 5, 8, 0, 2025), "Not yet"},
    };
}

TEST(PurgeSchedule, DueAfterPurgeDaysCountedByTheCalendar) {
    using Date = OccurrenceDate;  // month, day, year
    const std::optional<Date> none;
    struct Case {
        const char* name;
        // Month, day and year in this order, unlike MakeEvent, which takes the day first.
        Date today;
        // The last purge is a day of the year without its year, as in LstPurge. A number above
        // today's falls in the year before, whose length counts: from day 360 of 2025 to 9 January
        // it is 365 - 360 + 9 = 14 days, but after the leap year 2024 it takes only until 8
        // January, 366 - 360 + 8 = 14.
        int last, days;
        // A purge can't be later than the last run, which gives its day a year. Day 61 with a last
        // run on 7 March 2024 is 1 March 2024, and to 6 March 2025, day 65, it is 366 - 61 + 65 =
        // 370 days; by the day numbers alone it would pass for 4. Day 360 with a last run on 3
        // January 2025 falls in 2024.
        std::optional<Date> lastRun;
        // StartSchedule answers a last purge day that can't be counted from, such as 0, -3 or
        // 9999. The purge then removes nothing and writes today into LstPurge, as the cases of the
        // next test show.
        PurgeTurn expected;
    } cases[] = {
        {"7 May 2025, purged 24 April: 13 days", {5, 7, 2025}, 114, 14, none, PurgeTurn::NotDue},
        {"7 May 2025, purged 23 April: 14 days", {5, 7, 2025}, 113, 14, none, PurgeTurn::Due},
        {"7 May 2025, purged 2 January", {5, 7, 2025}, 2, 14, none, PurgeTurn::Due},
        {"7 May 2025, purged today already", {5, 7, 2025}, 127, 14, none, PurgeTurn::NotDue},
        {"9 January 2026 after 26 December 2025: 14 days", {1, 9, 2026}, 360, 14, none, PurgeTurn::Due},
        {"8 January 2026 after 26 December 2025: 13 days", {1, 8, 2026}, 360, 14, none, PurgeTurn::NotDue},
        {"8 January 2025 after 25 December 2024 (leap): 14 days", {1, 8, 2025}, 360, 14, none, PurgeTurn::Due},
        {"7 January 2025 after 25 December 2024 (leap): 13 days", {1, 7, 2025}, 360, 14, none, PurgeTurn::NotDue},
        {"14 January 2025 after 31 December 2024: 14 days", {1, 14, 2025}, 366, 14, none, PurgeTurn::Due},
        {"PurgeDays 0 purges at every end", {5, 7, 2025}, 127, 0, none, PurgeTurn::Due},
        {"no last purge yet", {5, 7, 2025}, 0, 14, none, PurgeTurn::StartSchedule},
        {"a last purge day no day can have", {5, 7, 2025}, 9999, 14, none, PurgeTurn::StartSchedule},
        {"a negative last purge day", {5, 7, 2025}, -3, 14, none, PurgeTurn::StartSchedule},
        // With the last run the purge day gets its year.
        {"6 March 2025, purged and last run 1 March 2024: 370 days", {3, 6, 2025}, 61, 14, Date{3, 1, 2024},
         PurgeTurn::Due},
        {"6 March 2025, purged 1 March 2024, last run 7 March 2024: 370 days", {3, 6, 2025}, 61, 14,
         Date{3, 7, 2024}, PurgeTurn::Due},
        {"6 March 2025, last run 1 March 2025 and purged then: 5 days", {3, 6, 2025}, 60, 14, Date{3, 1, 2025},
         PurgeTurn::NotDue},
        {"a last run a year ago is due whatever PurgeDays says", {3, 1, 2025}, 60, 400, Date{3, 1, 2024},
         PurgeTurn::Due},
        {"a last run a year less a day ago with PurgeDays 400", {2, 28, 2025}, 60, 400, Date{3, 1, 2024},
         PurgeTurn::NotDue},
        {"from 29 February 2024, a year on is 1 March 2025", {3, 1, 2025}, 60, 400, Date{2, 29, 2024},
         PurgeTurn::Due},
        {"8 January 2025, last run 3 January, purged 25 December 2024: 14 days", {1, 8, 2025}, 360, 14,
         Date{1, 3, 2025}, PurgeTurn::Due},
        {"21 May 2025, last run 20 May, purged 7 May: 14 days", {5, 21, 2025}, 127, 14, Date{5, 20, 2025},
         PurgeTurn::Due},
        {"20 May 2025, last run 19 May, purged 7 May: 13 days", {5, 20, 2025}, 127, 14, Date{5, 19, 2025},
         PurgeTurn::NotDue},
        {"a last run that is no date counts as none", {5, 7, 2025}, 114, 14, Date{2, 30, 2025}, PurgeTurn::NotDue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With PurgeDays 400 the age of the last run decides alone. After a last run on 1 March
        // 2024, 28 February 2025 is not due, as day 60 of 2024 is only 365 days back; 1 March 2025
        // completes the year and is due.
        EXPECT_EQ(PurgeTurnOf(c.today, c.last, c.days, c.lastRun), c.expected);
    }
}

TEST(Purge, RemovesMarkedRowsNotDatedTodayAndArchivesThemWithTheirNotes) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> settings;
        // Runs after the events list is made and before the settings are written; null where a
        // case needs nothing more. One that creates another table must make KNOTAN current again.
        std::function<void(storagetest::ProgramDirFixture&)> prepare;
        int purged;
        const char* events;
        const char* archive;  // rows of KNOTARCH
        // LstPurge after the purge: 127 when rows were removed or the schedule started, the old
        // value when the purge was not due, was barred by the list being viewed, or failed.
        // Keeping the old value after a failure is what brings the purge round again.
        const char* lstPurge;
    };
    const char* all = "Dentist[Bring the forms], Birthday, Today, Vet[Rex's jabs], Barber, Coming[Not yet]";
    const char* kept = "Birthday, Today, Coming[Not yet]";
    // Today is day 127, so LstPurge 114 is 13 days back and 113 is 14, the first that is due.
    // LstPurge 125 looks like 2 days, but with a last run on 4 May 2024, day 125 of that year, it
    // is 366 - 125 + 127 = 368. LstPurge 124 with a last run on 5 May 2025 is 4 May 2025, 3 days
    // back.
    const Case cases[] = {
        {"13 days since the last purge: nothing", {{"LstPurge", "114"}}, nullptr, 0, all, "<no table>", "114"},
        {"14 days: purged and archived", {{"LstPurge", "113"}}, nullptr, 3, kept,
         "Dentist[Bring the forms], Vet[Rex's jabs], Barber", "127"},
        {"purged on 4 May 2024 and not run since: a year and 3 days",
         {{"LstPurge", "125"}, {"LstMo", "5"}, {"LstDa", "4"}, {"LstYe", "2024"}}, nullptr, 3, kept,
         "Dentist[Bring the forms], Vet[Rex's jabs], Barber", "127"},
        {"purged on 4 May 2025, last run 5 May 2025: 3 days", {{"LstPurge", "124"}, {"LstMo", "5"}, {"LstDa", "5"},
         {"LstYe", "2025"}}, nullptr, 0, all, "<no table>", "124"},
        {"LstPurge with text after its number", {{"LstPurge", "113 days"}}, nullptr, 3, kept,
         "Dentist[Bring the forms], Vet[Rex's jabs], Barber", "127"},
        {"no last purge: the schedule starts today", {}, nullptr, 0, all, "<no table>", "127"},
        {"LstPurge 0: the schedule starts today", {{"LstPurge", "0"}}, nullptr, 0, all, "<no table>", "127"},
        {"Archive 0: removed without copies, no archive made", {{"LstPurge", "113"}, {"Archive", "0"}}, nullptr,
         3, kept, "<no table>", "127"},
        {"Archive 01 counts as 1", {{"LstPurge", "113"}, {"Archive", "01"}}, nullptr, 3, kept,
         "Dentist[Bring the forms], Vet[Rex's jabs], Barber", "127"},
        {"the archive's older rows stay before the new ones", {{"LstPurge", "113"}},
         [](storagetest::ProgramDirFixture&) {
             ASSERT_TRUE(CreateEventsTable("KNOTARCH"));
             ASSERT_GT(storagetest::AddEvent(MakeEvent("Old", "Appointment", MarkedAppointment, 1, 1), "old notes"), 0);
             ASSERT_TRUE(CreateEventsTable("KNOTAN"));
         },
         3, kept, "Old[old notes], Dentist[Bring the forms], Vet[Rex's jabs], Barber", "127"},
        {"a damaged archive: the rows stay and the purge stays due", {{"LstPurge", "113"}},
         [](storagetest::ProgramDirFixture& fx) { testsupport::WriteFile(fx.file("KNOTARCH.DBF"), "not a table"); },
         0, all, "<no table>", "113"},
        {"a damaged archive with Archive 0: removed", {{"LstPurge", "113"}, {"Archive", "0"}},
         [](storagetest::ProgramDirFixture& fx) { testsupport::WriteFile(fx.file("KNOTARCH.DBF"), "not a table"); },
         3, kept, "<no table>", "127"},
        {"an archive that is the events list itself: the rows stay, the purge stays due",
         {{"LstPurge", "113"}, {"LastArchive", "KNOTAN"}}, nullptr, 0, all, "<no table>", "113"},
        {"viewing the archive: nothing, LstPurge unwritten", {{"LstPurge", "113"}, {"LastDataAn", "KNOTARCH"}},
         nullptr, 0, all, all, "113"},
        {"viewing the holiday list: nothing", {{"LstPurge", "113"}, {"LastDataAn", "holiday"}}, nullptr, 0, all,
         "<no table>", "113"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storagetest::ProgramDirFixture fx;
        MakeEvents(MixedRows());
        if (c.prepare) c.prepare(fx);
        std::string listName = "KNOTAN";
        for (const auto& [key, value] : c.settings) {
            // Changing LastDataAn alone would give the purge a list with nothing to leave alone.
            // The rows move into the table of that name, notes file included, so the case proves
            // that marked rows of a viewed archive or holiday list stay.
            if (key == "LastDataAn") {
                // The list being viewed: the rows sit in a table of that name.
                ASSERT_EQ(::rename(fx.file("KNOTAN.DBF").c_str(), fx.file(value + ".DBF").c_str()), 0);
                ASSERT_EQ(::rename(fx.file("KNOTAN.DBT").c_str(), fx.file(value + ".DBT").c_str()), 0);
                // The checks below follow the rows to their new name. When the archive is viewed,
                // list and archive are one table, so both must show all the rows.
                listName = value;
            }
            Ini(key, value);
        }
        // Called again after the settings, as a case may have changed which list is the current
        // one.
        EnsureEventsFile();
        EXPECT_EQ(PurgeAppointments().purged, c.purged);
        EXPECT_EQ(Rows(fx.file(listName)), c.events);
        EXPECT_EQ(Rows(fx.file("KNOTARCH")), c.archive);
        EXPECT_EQ(Ini("LstPurge"), c.lstPurge);
        EXPECT_EQ(Ini("LastDataAn"), c.settings.count("LastDataAn") ? c.settings.at("LastDataAn") : "KNOTAN")
            << "the list that was open stays open";
        EXPECT_FALSE(testsupport::Exists(fx.file(listName + ".PUR"))) << "no purge left unfinished";
    }
}

TEST(Purge, TablesStayReadableByPythonDbfAndLastArchiveNamesTheArchive) {
    storagetest::ProgramDirFixture fx;
    MakeEvents(MixedRows());
    // Removing rows rewrites only the DBF, and the rows that stay go on pointing to their old memo
    // blocks. Comparing the whole DBT shows any write to it.
    const std::string memoBefore = testsupport::ReadFile(fx.file("KNOTAN.DBT"));
    Ini("LstPurge", "100");
    Ini("LastArchive", "C:\\OLD\\PASTAPPT.DBF");  // only the base name counts
    // Day 100 is 27 days back, so the purge is due. The directory in LastArchive is not followed:
    // PASTAPPT is made beside the events table, and KNOTARCH, used when no name is set, is not
    // made.
    EXPECT_EQ(PurgeAppointments().purged, 3);
    EXPECT_EQ(RowsByPythonDbf(fx.file("KNOTAN.DBF")), "Birthday, Today, Coming[Not yet]");
    EXPECT_EQ(RowsByPythonDbf(fx.file("PASTAPPT.DBF")), "Dentist[Bring the forms], Vet[Rex's jabs], Barber");
    EXPECT_FALSE(testsupport::Exists(fx.file("KNOTARCH.DBF")));
    EXPECT_EQ(testsupport::ReadFile(fx.file("KNOTAN.DBT")), memoBefore) << "the memo file is not touched";
    EXPECT_EQ(Ini("LastDataAn"), "KNOTAN");
    EXPECT_EQ(Ini("LastArchive"), "C:\\OLD\\PASTAPPT.DBF") << "never written";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(fx.dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"KNOTAN.DBF", "KNOTAN.DBT", "PASTAPPT.DBF", "PASTAPPT.DBT"}))
        << "nothing left beside the tables";

    // The next purge, 14 days on, finds nothing more; the table keeps its rows.
    platform::SetClockForTesting(platform::LocalTime{2025, 5, 21, 10, 0, 0});
    // The first purge set LstPurge to 127, and 21 May is day 141: 14 days, so a purge is due
    // again. The row named Today is dated 7 May, no longer the clock's day, and is the one
    // removed.
    EXPECT_EQ(PurgeAppointments().purged, 1);
    EXPECT_EQ(Ini("LstPurge"), "141");
    EXPECT_EQ(Rows(fx.file("KNOTAN")), "Birthday, Coming[Not yet]") << "the one marked on its day goes now";
}

// A purge cut short after copying: the archive holds copies the events table still holds.
TEST(Purge, ANoteOfACutShortPurgeRemovesTheCopiedRowsWithoutCopyingThemAgain) {
    storagetest::ProgramDirFixture fx;
    ASSERT_NO_FATAL_FAILURE(MakeCutShortPurge(fx));
    Ini("LstPurge", std::to_string(Today));  // the purge itself is not due

    // One twin was copied; the Dentist's copy has other notes, so it is no copy of this row.
    EXPECT_EQ(PurgeAppointments().purged, 1);
    // The two twins are alike, yet one copy accounts for only one of them. Removing every row that
    // has an equal in the archive would lose the second appointment.
    EXPECT_EQ(Rows(fx.file("KNOTAN")), "Twin[same], Dentist[forms], Coming");
    EXPECT_EQ(Rows(fx.file("KNOTARCH")), "Old, Twin[same], Dentist[other notes]");
    EXPECT_FALSE(testsupport::Exists(fx.file("KNOTAN.PUR")));

    // When due, the rest goes the ordinary way.
    Ini("LstPurge", "100");
    // The second twin gets a copy of its own although an equal row is in the archive already: the
    // note is gone, so no archive row counts as a copy any more.
    EXPECT_EQ(PurgeAppointments().purged, 2);
    EXPECT_EQ(Rows(fx.file("KNOTAN")), "Coming");
    EXPECT_EQ(Rows(fx.file("KNOTARCH")), "Old, Twin[same], Dentist[other notes], Twin[same], Dentist[forms]");
}

// While another holder keeps the events table's lock, the purge chooses and removes nothing:
// the rows, the archive and the note of a cut-short purge wait for its next turn.
TEST(Purge, ALockedEventsTableWaitsForTheNextPurge) {
    storagetest::ProgramDirFixture fx;
    // The lock is held here on purpose: the work gives up after a short wait, not the full one.
    platform::SetLockWaitForTesting(100);
    ASSERT_NO_FATAL_FAILURE(MakeCutShortPurge(fx));
    const auto tables = [&] {  // the events table | the archive | whether the note is there
        return Rows(fx.file("KNOTAN")) + " | " + Rows(fx.file("KNOTARCH")) +
               (testsupport::Exists(fx.file("KNOTAN.PUR")) ? " | noted" : "");
    };

    // Day 100 makes the purge due, so a result of 0 below comes from the lock and not from the
    // schedule.
    Ini("LstPurge", "100");
    const int fd = ::open(fx.file("KNOTAN.DBF").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        platform::ByteLock lock(fd);
        ASSERT_TRUE(lock.Lock());
        EXPECT_EQ(PurgeAppointments().purged, 0);
    }
    ::close(fd);
    // The archive has no new rows and the note is still there, so the next purge can still tell
    // which archive rows, from row 2 on, may be copies.
    EXPECT_EQ(tables(),
              "Twin[same], Twin[same], Dentist[forms], Coming | Old, Twin[same], Dentist[other notes] | noted");

    // Once the lock is free the copied twin leaves without a second copy, the others are archived.
    Ini("LstPurge", "100");
    // Three rows leave the list but only two join the archive: one twin goes by the note, while
    // the other twin and Dentist are copied now.
    EXPECT_EQ(PurgeAppointments().purged, 3);
    EXPECT_EQ(tables(), "Coming | Old, Twin[same], Dentist[other notes], Twin[same], Dentist[forms]");
}

// Purges of a large table killed at random moments: after each kill every appointment is in
// the events table or the archive (in both only when it was being moved), both tables read
// whole with python3-dbf, and the next purge leaves each in exactly one of them.
TEST(PurgeKill, NoAppointmentIsLostWhenThePurgeIsKilledAnywhere) {
    constexpr int RowsInTable = 3000;
    constexpr int Rounds = 8;
    std::mt19937 random(20250507);
    storagetest::ProgramDirFixture fx;

    const auto fill = [&] {
        // Every file of the last round goes, the purge note too: EnsureEventsFile answers Created
        // only without a list, and an old note would point the purge at an archive that is gone.
        for (const char* f : {"KNOTAN.DBF", "KNOTAN.DBT", "KNOTARCH.DBF", "KNOTARCH.DBT", "KNOTAN.PUR"})
            ::unlink(fx.file(f).c_str());
        ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Created);
        EventsTable t = EventsTable::Open(fx.file("KNOTAN"));
        ASSERT_TRUE(t.IsOpen());
        std::vector<NewRow> rows;
        for (int i = 0; i < RowsInTable; ++i) {
            // Every third row is marked, 1000 of the 3000. The dates run from January to April, so
            // none is today's, 7 May, and each marked row is one to purge.
            const bool marked = i % 3 == 0;
            EventRecord r = MakeEvent("row" + std::to_string(i), "Appointment", marked ? MarkedAppointment : Annual,
                                      1 + i % 28, 1 + i % 4);
            rows.push_back(NewRow{r, i % 5 == 0 ? "notes of row " + std::to_string(i) : ""});
        }
        ASSERT_TRUE(t.Append(rows));
        // A finished purge sets LstPurge to 127, so without this the purge of the next round would
        // not be due.
        Ini("LstPurge", "100");
    };
    const auto in = [](const std::map<std::string, int>& seen, const std::string& name) {
        const auto it = seen.find(name);
        return it == seen.end() ? 0 : it->second;
    };
    const auto names = [&](const std::string& table) {
        std::map<std::string, int> seen;
        const std::string rows = Rows(fx.file(table));
        // Takes the text of Rows apart at each ", " and cuts every entry at its bracket:
        // "row0[notes of row 0], row1" gives row0 and row1. This works because neither the names
        // nor the notes of this test hold a comma. Names are counted, so a row that is there twice
        // shows as 2.
        for (std::size_t at = 0; at < rows.size();) {
            std::size_t end = rows.find(", ", at);
            if (end == std::string::npos) end = rows.size();
            std::string name = rows.substr(at, end - at);
            ++seen[name.substr(0, name.find('['))];
            at = end + 2;
        }
        if (rows == "<no table>") seen.clear();
        return seen;
    };

    // How long one purge takes, to spread the kills over it.
    fill();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(PurgeAppointments().purged, RowsInTable / 3);
    // The later rounds draw their delay from 0 up to this time. The + 1 there lets the whole time
    // be drawn too and keeps the remainder from dividing by 0.
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    int interrupted = 0;  // rounds killed before the events table was replaced
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fill();
        // The first kill comes at once, before the purge can have replaced anything, so the
        // rounds always include an interrupted purge however fast this machine is just now.
        const auto delay = std::chrono::microseconds(round == 0 ? 0 : random() % (took.count() + 1));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            (void)PurgeAppointments();
            ::_exit(0);
        }
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        std::map<std::string, int> events = names("KNOTAN");
        std::map<std::string, int> archive = names("KNOTARCH");
        // The events table is replaced as a whole, so one marked row tells for all: while row0 is
        // still there, the kill came before the replacement.
        if (in(events, "row0") == 1) ++interrupted;
        for (int i = 0; i < RowsInTable; ++i) {
            const std::string name = "row" + std::to_string(i);
            if (i % 3 == 0) {
                // The copies are written before the rows are removed, so a kill between the two
                // leaves an appointment in both tables, a sum of 2. A sum of 0 would mean it was
                // removed without a copy.
                EXPECT_GE(in(events, name) + in(archive, name), 1) << name << " lost";
                EXPECT_LE(in(events, name), 1) << name;
                EXPECT_LE(in(archive, name), 1) << name;
            } else {
                EXPECT_EQ(in(events, name), 1) << name;
                EXPECT_EQ(in(archive, name), 0) << name;
            }
        }
        for (const char* table : {"KNOTAN.DBF", "KNOTARCH.DBF"}) {
            if (!testsupport::Exists(fx.file(table))) continue;
            // With position 0 rfind looks only at the very start of the text, so npos means that
            // the output does not begin with the failure message.
            EXPECT_EQ(RowsByPythonDbf(fx.file(table)).rfind("python3-dbf failed", 0), std::string::npos) << table;
        }

        // The next purge finishes the work: each appointment is in one table only.
        Ini("LstPurge", "100");
        (void)PurgeAppointments();
        // The number this purge removed is not checked, as it depends on how far the killed one
        // got. The end state does not: marked rows are in the archive once, the others in the
        // list.
        events = names("KNOTAN");
        archive = names("KNOTARCH");
        for (int i = 0; i < RowsInTable; ++i) {
            const std::string name = "row" + std::to_string(i);
            EXPECT_EQ(in(events, name), i % 3 == 0 ? 0 : 1) << name;
            EXPECT_EQ(in(archive, name), i % 3 == 0 ? 1 : 0) << name;
        }
    }
    EXPECT_GT(interrupted, 0) << "no kill came before the purge had ended";
    std::printf("purges killed before the events table was replaced: %d of %d\n", interrupted, Rounds);
}

TEST(MarkMissed, MarksOnlyListedAppointmentsOfTheirOwnDateSinceTheLastRun) {
    // Today is 7 May 2025; the last run was on 3 May 2025.
    struct Case {
        const char* name;
        std::vector<EventRecord> rows;
        // Each entry is a listed line with its day and month. The line has the month first,
        // "05/03", and the numbers the day first, 3, 5. There is no year in it, so the year has to
        // come from the row.
        std::vector<MissedAppointment> missed;
        // The types as numbers, joined by blanks: 3 is Appointment, 6 is MarkedAppointment and 0
        // is Annual.
        const char* types;  // TYPE of each row afterwards
    };
    // The day of the last run and today are both outside, so only 4 to 6 May 2025 can be marked. A
    // row must also share day and month with an entry whose line holds its event or its name.
    // Haircut is not in Dr. Lee's line, but that row's empty name rules nothing out, so it is
    // marked with him.
    const std::vector<Case> cases = {
        {"the listed dentist and the nameless row of the same day",
         {MakeEvent("Dr. Lee", "Dentist Appointment", Appointment, 5, 5, 14, 0, 2025),
          MakeEvent("", "Haircut", Appointment, 5, 5, 9, 0, 2025)},
         {{"05/05 02:00pm  Dr. Lee Dentist Appointment", 5, 5}},
         "6 6"},
        {"a later year's appointment on the missed day stays",
         {MakeEvent("", "Dentist Appointment", Appointment, 5, 5, 14, 0, 2026),
          MakeEvent("", "Dentist Appointment", Appointment, 5, 5, 14, 0, 2025)},
         {{"05/05 02:00pm  Dentist Appointment", 5, 5}},
         "3 6"},
        {"days outside the last run and today stay",
         {MakeEvent("", "Last Run Day", Appointment, 3, 5, 9, 0, 2025),
          MakeEvent("", "Today", Appointment, 7, 5, 9, 0, 2025),
          MakeEvent("", "Long Ago", Appointment, 5, 5, 9, 0, 2019)},
         {{"05/03 09:00am  Last Run Day", 3, 5}, {"05/07 09:00am  Today", 7, 5}, {"05/05 09:00am  Long Ago", 5, 5}},
         "3 3 3"},
        {"a row neither listed by event nor by name stays",
         {MakeEvent("Bob", "Plumber", Appointment, 6, 5, 9, 0, 2025)},
         {{"05/06 09:00am  Ann Dentist", 6, 5}},
         "3"},
        {"another month and day stays",
         {MakeEvent("", "Dentist", Appointment, 4, 5, 9, 0, 2025)},
         {{"05/06 09:00am  Dentist", 6, 5}},
         "3"},
        {"a year no date has stays",
         {MakeEvent("", "Odd", Appointment, 5, 5, 9, 0, 99999999), MakeEvent("", "Odd", Appointment, 5, 5, 9, 0, -2025)},
         {{"05/05 09:00am  Odd", 5, 5}},
         "3 3"},
        {"only Appointment rows change",
         {MakeEvent("", "Dentist", MarkedAppointment, 6, 5, 9, 0, 2025), MakeEvent("", "Dentist", Annual, 6, 5)},
         {{"05/06 09:00am  Dentist", 6, 5}},
         "6 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storagetest::ProgramDirFixture fx;
        Ini("LstMo", "5");
        Ini("LstDa", "3");
        Ini("LstYe", "2025");
        std::vector<std::pair<EventRecord, std::string>> rows;
        for (const EventRecord& r : c.rows) rows.push_back({r, "notes of " + std::string(r.EVENT)});
        MakeEvents(rows);
        // The memo block of each row is kept from before the marking, which must change TYPE
        // alone: a new block number would mean that the notes were written again.
        std::vector<std::uint32_t> blocks;
        for (int n = 1; n <= EventCount(); ++n) {
            EventRecord r;
            ReadEvent(n, r, nullptr);
            blocks.push_back(r.NOTES);
        }
        TableEventRows table;
        MarkMissedForPurge(table, c.missed);
        std::string types;
        for (int n = 1; n <= EventCount(); ++n) {
            EventRecord r;
            NotesBuffer notes;
            ASSERT_TRUE(ReadEvent(n, r, &notes));
            types += (types.empty() ? "" : " ") + std::to_string(static_cast<int>(r.TYPE));
            EXPECT_EQ(r.NOTES, blocks[static_cast<std::size_t>(n - 1)]) << "notes kept where they were";
            EXPECT_EQ(notes, "notes of " + std::string(r.EVENT));
        }
        EXPECT_EQ(types, c.types);
    }
}

TEST(MarkMissed, WithoutALastRunMarksThisYearsAppointmentsBeforeToday) {
    storagetest::ProgramDirFixture fx;
    // Both appointments are past and both are listed below, so without a last run the year alone
    // decides: 10 January 2025 is marked, 10 December 2024 stays, and the count returned is 1.
    MakeEvents({{MakeEvent("", "January", Appointment, 10, 1, 9, 0, 2025), ""},
                {MakeEvent("", "December", Appointment, 10, 12, 9, 0, 2024), ""}});
    TableEventRows table;
    EXPECT_EQ(MarkMissedForPurge(table, {{"01/10 09:00am  January", 10, 1}, {"12/10 09:00am  December", 10, 12}}), 1);
    EventRecord january, december;
    ReadEvent(1, january, nullptr);
    ReadEvent(2, december, nullptr);
    EXPECT_EQ(january.TYPE, MarkedAppointment);
    EXPECT_EQ(december.TYPE, Appointment);
}

}  // namespace
