// The purge of marked appointments at the end of a run, its schedule, and the marking of missed appointments.
#pragma once

#include "core/ComingList.h"
#include "core/EventRows.h"
#include "storage/TableResult.h"

#include <optional>
#include <string>
#include <vector>

namespace knot {

// What the end of this run does about the purge.
enum class PurgeTurn {
    NotDue,         // fewer than PurgeDays days have passed since the last purge
    StartSchedule,  // there is no last purge day (0, or no day of the count): today becomes it
    Due,
};

// today is today's date, last the day of the last purge (LstPurge: its day of the year,
// 1 January = 1), days is PurgeDays, lastRun the day of the last run (LstMo, LstDa, LstYe).
// LstPurge holds no year; the purge runs at the end of a run, so its date is the last date of
// that day number on or before the last run, and the days since then are counted by the
// calendar (leap years included). A last run a year or more ago makes the purge due whatever
// PurgeDays says. Without a last run, a last purge day later in the year than today's is of
// last year, counted with that year's length (365 or 366).
PurgeTurn PurgeTurnOf(const OccurrenceDate& today, int last, int days, const std::optional<OccurrenceDate>& lastRun);

// What a purge did: PurgeCount, and what failed.
struct PurgeOutcome {
    int purged = 0;       // PurgeCount: the rows removed from the current events table
    int kept = 0;         // rows that were to leave and stay, for a failure below
    std::string archiveName;  // the archive's file name, when rows were to be copied there
    TableResult archive;  // copying rows into the archive: ok when nothing was to be copied;
                          // on failure none was copied and the rows stay for the next purge
    TableResult events;   // opening, locking or rewriting the events table (its rows then stay)
    bool failed() const { return !archive.ok() || !events.ok(); }
};

// Run once, when the main view goes at the end of the run.
//
// Nothing happens while the current list is the archive or the holiday table. When LstPurge
// holds no day yet, it becomes today and nothing is purged, so the first purge comes PurgeDays
// days later. When the purge is due, every MarkedAppointment row not dated today's month and
// day leaves the events table, and LstPurge := today once it has; a purge that failed leaves
// LstPurge as it was, so the next end of a run tries again. With Archive 1 each goes into the
// archive (LastArchive, default KNOTARCH, made when missing) with its notes first; a row that
// cannot be copied there stays for the next purge: the copies go in one append, all or none.
// With Archive 0 the rows are just removed.
//
// No row is lost at any moment: the copies are complete on disk before the events table
// changes, and the table is rewritten once, beside itself, then renamed into place. The rows are
// chosen and removed under the events table's lock; while another holder keeps it, nothing is
// purged until the next purge. A purge that was cut short after copying leaves a note beside the
// events table (".PUR": the archive and its row count before the copies); the next call finds
// the rows it had copied at the end of the archive and removes them from the events table
// without copying them again. The note stays until the events table has been rewritten.
PurgeOutcome PurgeAppointments();

// The missed-appointments dialog's "Purge All Now": marks (TYPE := MarkedAppointment) the
// Appointment rows that are missed by IsMissedAppointment (own date, MONTH, DAY, STARTYR, after
// the last run and before today), the rule the list of missed was made by, and that an entry
// of missed names: the entry of its row, or one on the same month and day whose text contains
// the row's EVENT or NAME. A row of a later date, or of any later year, is never marked. The
// rows keep their notes as stored. Returns the number of rows marked.
int MarkMissedForPurge(EventRows& rows, const std::vector<MissedAppointment>& missed);

}  // namespace knot
