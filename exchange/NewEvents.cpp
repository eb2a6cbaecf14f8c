// Rows read from another program's file (a calendar, an address book), added to the current
// events list unless it or the holiday table holds them already.
#include "exchange/NewEvents.h"

#include "core/Dates.h"
#include "core/Occurrences.h"
#include "exchange/CalendarRules.h"
#include "exchange/EventTexts.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "storage/EventsFiles.h"
#include "storage/TableStore.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>

namespace knot {
namespace {

// The title a row is listed under, in capitals, for matching a day against rows of other kinds.
std::string TitleKey(const EventRecord& record) {
    std::string title = SummaryText(record.NAME, record.EVENT);
    platform::UpperAsciiInPlace(title);
    return title;
}

// What the tables hold already: the identities of their rows, and their repeating rows by title.
class KnownRows {
public:
    void Add(const EventRecord& record) {
        identities_.insert(EventIdentity(record));
        if (!IsAppointment(record)) byTitle_.emplace(TitleKey(record), DateColumns{record.TYPE, record.DAY, record.MONTH, record.MINUTES, record.HOURS, record.STARTYR});
        else if (const std::optional<std::int64_t> wall = WallMinute(record)) appointments_.emplace(TitleKey(record), *wall);
    }

    bool Holds(const ImportedEvent& event) const {
        if (identities_.count(EventIdentity(event.record)) != 0) return true;
        if (!IsAppointment(event.record)) return false;
        if (event.utcMinute) {
            // The same moment, imported before under another zone.
            const auto [first, last] = appointments_.equal_range(TitleKey(event.record));
            for (auto it = first; it != last; ++it) {
                const std::int64_t offset = it->second - *event.utcMinute;
                if (offset >= -12 * 60 && offset <= 14 * 60 && offset % 15 == 0) return true;
            }
        }
        // A single day that a repeating row of the same title lists already.
        const auto [first, last] = byTitle_.equal_range(TitleKey(event.record));
        for (auto it = first; it != last; ++it) {
            EventRecord row;
            ClearEvent(row);
            row.TYPE = it->second.type;
            row.DAY = it->second.day;
            row.MONTH = it->second.month;
            row.MINUTES = it->second.minutes;
            row.HOURS = it->second.hours;
            row.STARTYR = it->second.startYear;
            if (RowListsOn(row, FieldNumber(event.record.STARTYR), FieldNumber(event.record.MONTH),
                        FieldNumber(event.record.DAY)))
                return true;
        }
        return false;
    }

private:
    // An appointment's date and time as minutes since 1970-01-01 00:00 of its own clock.
    static std::optional<std::int64_t> WallMinute(const EventRecord& record) {
        const int year = FieldNumber(record.STARTYR), month = FieldNumber(record.MONTH), day = FieldNumber(record.DAY);
        const int hour = FieldNumber(AppointmentHour(record)), minute = FieldNumber(AppointmentMinute(record));
        const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                               std::chrono::day{static_cast<unsigned>(day)}};
        if (year < 1 || year > 9999 || month < 1 || day < 1 || !date.ok() || hour < 0 || hour > 24 || minute < 0 || minute > 59)
            return std::nullopt;
        const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
        return days * 1440 + (hour == 24 ? 12 : hour) * 60 + minute;
    }

    std::set<std::string> identities_;
    // The columns RowListsOn reads, kept small: a table holds many rows.
    struct DateColumns {
        double type, day, month, minutes, hours, startYear;
    };
    std::multimap<std::string, DateColumns> byTitle_;
    std::multimap<std::string, std::int64_t> appointments_;
};

// Every row of the open table into known.
void AddRowsOf(TableHandle table, KnownRows& known) {
    (void)TableStore::LoadRows(table);  // one read for the pass; without it rows are read one by one
    const int count = TableStore::RowCount(table);
    for (int n = 1; n <= count; ++n) {
        EventRecord record;
        if (TableStore::ReadRow(table, n, record) != 0) continue;
        TrimEventTexts(record);
        known.Add(record);
    }
}

// The holiday table's rows, when it is another table than the events list.
void AddHolidays(KnownRows& known) {
    const std::string events = platform::FindExistingFile(EventsListPath(EventsList::Current) + ".DBF");
    const std::string holidays = ProgramFilePath("HOLIDAY");
    if (!events.empty() && events == platform::FindExistingFile(holidays + ".DBF")) return;
    const TableHandle table = TableStore::OpenTable(holidays);
    if (table == NoTable) return;
    if (TableStore::LockTable(table)) {
        AddRowsOf(table, known);
        TableStore::UnlockTable(table);
    }
    TableStore::CloseTable(table);
}

// Appends the rows to the open, locked table, all or none: when one cannot be written, the
// rows added before it are taken away again. The error text, or empty.
std::string AppendAllOrNone(TableHandle table, const std::vector<const ImportedEvent*>& rows) {
    const int count = TableStore::RowCount(table);
    int added = 0;
    bool failed = false;
    for (const ImportedEvent* event : rows) {
        EventRecord record = event->record;
        TrimEventTexts(record);
        record.NOTES = 0;
        if (!event->notes.empty() && TableStore::WriteMemo(table, record.NOTES, event->notes) != 0) failed = true;
        const int n = failed ? -1 : TableStore::AppendRow(table);
        if (n < 1 || TableStore::WriteRow(table, n, record) != 0) failed = true;
        if (failed) break;
        ++added;
    }
    if (!failed) return {};
    // Back to the rows the table had, in one rewrite. Memos written for the new rows stay
    // behind unreferenced until the memo file is next packed.
    std::vector<std::uint32_t> before(static_cast<std::size_t>(count));
    std::iota(before.begin(), before.end(), 1u);
    const bool removed = added == 0 || TableStore::RewriteRows(table, before) == 0;
    return removed ? "the events table could not be written; no event was added"
                   : "the events table could not be written, and rows added to it could not be removed again";
}

}  // namespace

ImportOutcome AddNewEvents(const std::vector<ImportedEvent>& events) {
    ImportOutcome outcome;
    KnownRows known;
    AddHolidays(known);
    const TableHandle table = TableStore::OpenTable(EventsListPath(EventsList::Current));
    if (table == NoTable) {
        outcome.error = "the events table cannot be opened; no event was added";
        return outcome;
    }
    // The table stays locked from the reading of its rows to the last row added, so no other
    // writer comes between the check for events already there and the new rows. Another
    // program's lock is waited for a little while (LockTable's bounded wait).
    if (!TableStore::LockTable(table)) {
        TableStore::CloseTable(table);
        outcome.error = "the events table is in use by another program; no event was added";
        return outcome;
    }
    AddRowsOf(table, known);
    std::vector<const ImportedEvent*> fresh;
    for (const ImportedEvent& event : events) {
        if (known.Holds(event)) {
            ++outcome.alreadyThere;
            continue;
        }
        known.Add(event.record);
        fresh.push_back(&event);
    }
    outcome.error = AppendAllOrNone(table, fresh);
    if (outcome.error.empty()) {
        outcome.added = static_cast<int>(fresh.size());
    } else {
        outcome.alreadyThere = 0;
    }
    if (!TableStore::UnlockTable(table) && outcome.error.empty()) {
        outcome.error = "the events table's header could not be written after the new rows";
    }
    TableStore::CloseTable(table);
    return outcome;
}

}  // namespace knot
