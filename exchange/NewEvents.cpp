// Rows read from another program's file (a calendar, an address book), added to the current
// events list unless it or the holiday table holds them already.
#include "exchange/NewEvents.h"

#include "core/Dates.h"
#include "core/Occurrences.h"
#include "exchange/CalendarRules.h"
#include "exchange/EventTexts.h"
#include "platform/Text.h"
#include "storage/EventsFiles.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>

namespace knot {
namespace {

// The title a row is listed under, in capitals, for matching a day against rows of other kinds.
std::string TitleKey(const EventRecord& record) {
    std::string title = SummaryText(record.NAME, record.EVENT);
    platform::UpperAsciiInPlace(title);
    return title;
}

// What the tables hold already: the identities of their rows, their repeating rows by title
// and their appointments by title.
class KnownRows : public KnownEvents {
public:
    explicit KnownRows(const EventMoments& moments) : moments_(moments) {}

    void Learn(const EventRecord& record) override {
        identities_.insert(EventIdentity(record));
        if (!IsAppointment(record)) {
            byTitle_.emplace(TitleKey(record), DateColumns{record.TYPE, record.DAY, record.MONTH, record.MINUTES,
                                                           record.HOURS, record.STARTYR});
        } else if (const std::optional<std::int64_t> wall = WallMinute(record)) {
            appointments_.emplace(TitleKey(record), *wall);
        }
    }

    bool Knows(std::size_t index, const EventRecord& record) override {
        if (identities_.count(EventIdentity(record)) != 0) return true;
        if (!IsAppointment(record)) return false;
        if (index < moments_.size() && moments_[index]) {
            // The same moment, imported before under another zone.
            const auto [first, last] = appointments_.equal_range(TitleKey(record));
            for (auto it = first; it != last; ++it) {
                const std::int64_t offset = it->second - *moments_[index];
                if (offset >= -12 * 60 && offset <= 14 * 60 && offset % 15 == 0) return true;
            }
        }
        // A single day that a repeating row of the same title lists already.
        const auto [first, last] = byTitle_.equal_range(TitleKey(record));
        for (auto it = first; it != last; ++it) {
            EventRecord row;
            ClearEvent(row);
            row.TYPE = it->second.type;
            row.DAY = it->second.day;
            row.MONTH = it->second.month;
            row.MINUTES = it->second.minutes;
            row.HOURS = it->second.hours;
            row.STARTYR = it->second.startYear;
            if (RowListsOn(row, FieldNumber(record.STARTYR), FieldNumber(record.MONTH), FieldNumber(record.DAY)))
                return true;
        }
        return false;
    }

private:
    // An appointment's date and time as minutes since 1970-01-01 00:00 of its own clock.
    static std::optional<std::int64_t> WallMinute(const EventRecord& record) {
        const int year = FieldNumber(record.STARTYR), month = FieldNumber(record.MONTH), day = FieldNumber(record.DAY);
        const int hour = FieldNumber(AppointmentHour(record)), minute = FieldNumber(AppointmentMinute(record));
        if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 ||
            minute < 0 || minute > 59)
            return std::nullopt;
        const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                               std::chrono::day{static_cast<unsigned>(day)}};
        if (!date.ok()) return std::nullopt;
        const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count();
        return days * 1440 + (hour == 24 ? 12 : hour) * 60 + minute;
    }

    // The columns RowListsOn reads, kept small: a table holds many rows.
    struct DateColumns {
        double type, day, month, minutes, hours, startYear;
    };
    const EventMoments& moments_;
    std::set<std::string> identities_;
    std::multimap<std::string, DateColumns> byTitle_;
    std::multimap<std::string, std::int64_t> appointments_;
};

}  // namespace

ImportOutcome AddNewEvents(std::vector<ImportedEvent> events, const EventMoments& moments) {
    KnownRows known(moments);
    const EventsAdded stored = AddEventsOnce(std::move(events), known);
    ImportOutcome outcome{stored.added, stored.alreadyThere, {}, stored.result};
    switch (stored.result.failure) {
    case TableFailure::None: break;
    case TableFailure::Missing:
    case TableFailure::CannotOpen:
    case TableFailure::Damaged:
    case TableFailure::Closed: outcome.error = "the events table cannot be opened; no event was added"; break;
    case TableFailure::Busy: outcome.error = "the events table is in use by another program; no event was added"; break;
    default: outcome.error = "the events table could not be written; no event was added"; break;
    }
    return outcome;
}

}  // namespace knot
