// iCalendar (RFC 5545) files read into events through libical, and added to the current events list.
#include "exchange/CalendarImport.h"

#include "core/Dates.h"
#include "exchange/CalendarRules.h"
#include "exchange/EventTexts.h"
#include "exchange/IcalLibrary.h"
#include "platform/Files.h"
#include "storage/EventsFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <unistd.h>

namespace knot {
namespace {

namespace chr = std::chrono;
using platform::SameNoCase;

// The date columns of one row to be made.
struct RowDates {
    EventType type = Annual;
    int day = 0;
    int month = 0;
    int minutes = 0;
    int hours = 0;
    int startYear = 0;
};

// The start of an event in local time.
struct LocalStart {
    int year = 0;
    int month = 0;
    int day = 0;
    bool timed = false;
    int hour = 0;
    int minute = 0;
    int weekday = 0;  // 0 = Sunday .. 6 = Saturday
};

bool StartsNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && SameNoCase(text.substr(0, start.size()), start);
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front()))) line.remove_prefix(1);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.remove_suffix(1);
    return line;
}

// The checks made on the text before libical reads it: size, bytes, line lengths, framing
// (the first and last lines, and as many BEGIN lines as END lines). calendars counts the
// BEGIN:VCALENDAR lines, which libical's result must match.
std::string TextError(std::string_view text, int& calendars) {
    if (text.size() > MaxCalendarBytes) return "it is larger than 16 MB";
    if (text.find('\0') != std::string_view::npos) return "it is not text (it holds zero bytes)";
    std::string_view first, last;
    std::size_t lineNumber = 0;
    int depth = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        ++lineNumber;
        if (line.size() > MaxCalendarLine)
            return "line " + std::to_string(lineNumber) + " is longer than " + std::to_string(MaxCalendarLine) + " bytes";
        if (!IsUtf8(line)) return "line " + std::to_string(lineNumber) + " is not UTF-8 text";
        const std::string_view content = Trimmed(line);
        if (StartsNoCase(line, "BEGIN:")) ++depth;
        if (StartsNoCase(line, "END:") && --depth < 0) break;
        if (StartsNoCase(content, "BEGIN:VCALENDAR")) ++calendars;
        if (!content.empty()) {
            if (first.empty()) first = content;
            last = content;
        }
        at = end + 1;
    }
    if (!SameNoCase(first, "BEGIN:VCALENDAR")) return "it is not an iCalendar file (it does not begin with BEGIN:VCALENDAR)";
    if (!SameNoCase(last, "END:VCALENDAR")) return "it is cut short (it does not end with END:VCALENDAR)";
    if (depth != 0) return "its BEGIN and END lines do not pair up (it is damaged or cut short)";
    return {};
}

// The first error libical recorded while parsing, anywhere in the tree; empty when none.
std::string FirstParseError(icalcomponent* component) {
    if (icalproperty* error = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY)) {
        const char* text = icalproperty_get_xlicerror(error);
        return text ? text : "a parse error";
    }
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        std::string error = FirstParseError(child);
        if (!error.empty()) return error;
    }
    return {};
}

std::optional<std::string> XText(icalcomponent* event, std::string_view name) {
    for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        const char* xname = icalproperty_get_x_name(p);
        if (xname && SameNoCase(xname, name)) {
            const char* value = icalproperty_get_x(p);
            return std::string(value ? value : "");
        }
    }
    return std::nullopt;
}

std::string Text(const char* text) { return text ? text : ""; }

chr::sys_days DaysOf(int year, int month, int day) {
    return chr::sys_days{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}};
}

int WeekdayOf(int year, int month, int day) {
    return static_cast<int>(chr::weekday{DaysOf(year, month, day)}.c_encoding());
}

// The local date and time of a start: a zoned or UTC time converted to this process's zone,
// a floating time and a date as they are.
LocalStart LocalOf(icaltimetype start) {
    LocalStart local;
    if (!start.is_date && start.zone) {
        const std::time_t epoch = icaltime_as_timet_with_zone(start, start.zone);
        std::tm tm{};
        localtime_r(&epoch, &tm);
        local = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, true, tm.tm_hour, tm.tm_min, 0};
    } else {
        local = {start.year, start.month, start.day, !start.is_date, start.hour, start.minute, 0};
    }
    local.weekday = WeekdayOf(local.year, local.month, local.day);
    return local;
}

std::vector<int> Values(const short* array, int size) {
    std::vector<int> values;
    for (int i = 0; i < size && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) values.push_back(array[i]);
    return values;
}

bool Before(const icaltimetype& date, int year, int month, int day) {
    if (date.year != year) return date.year < year;
    if (date.month != month) return date.month < month;
    return date.day < day;
}

std::string RuleText(const icalrecurrencetype& rule) {
    char* text = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&rule));
    std::string value = text ? text : "";
    icalmemory_free_buffer(text);
    return value;
}

// The local dates of the occurrences in the first 7 * interval days of a weekly rule. The rule
// runs in the event's own zone (its weekdays are that zone's); each occurrence is then seen in
// local time.
std::vector<LocalStart> FirstWeekDates(icalrecurrencetype rule, icaltimetype start) {
    rule.count = 0;
    rule.until = icaltime_null_time();
    const auto daysOf = [](const icaltimetype& t) { return DaysOf(t.year, t.month, t.day); };
    std::vector<LocalStart> dates;
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    if (!it) return dates;
    for (int guard = 0; guard < 64; ++guard) {
        icaltimetype next = icalrecur_iterator_next(it);
        if (icaltime_is_null_time(next) || (daysOf(next) - daysOf(start)).count() >= 7 * rule.interval) break;
        next.zone = start.zone;
        dates.push_back(LocalOf(next));
    }
    icalrecur_iterator_free(it);
    return dates;
}

// The rows of an event's rule; empty, with the reason in why, for a rule knot cannot hold.
std::vector<RowDates> RowsOfRule(const icalrecurrencetype& rule, icaltimetype dtstart, const LocalStart& start,
                                 std::string& why) {
    const std::string unsupported = "its rule " + RuleText(rule) + " is not one knot can hold";
    if (rule.count > 0) {
        why = "it repeats a counted number of times (COUNT)";
        return {};
    }
    if (!icaltime_is_null_time(rule.until) && Before(rule.until, CurrentYear(), CurrentMonth(), CurrentDay())) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", rule.until.year, rule.until.month, rule.until.day);
        why = std::string("its repetition ended on ") + date;
        return {};
    }
    const std::vector<int> byDay = Values(rule.by_day, ICAL_BY_DAY_SIZE);
    const std::vector<int> byMonthDay = Values(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const std::vector<int> byMonth = Values(rule.by_month, ICAL_BY_MONTH_SIZE);
    const bool otherParts = !Values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE).empty() ||
                            !Values(rule.by_year_day, ICAL_BY_YEARDAY_SIZE).empty() ||
                            !Values(rule.by_week_no, ICAL_BY_WEEKNO_SIZE).empty() ||
                            !Values(rule.by_hour, ICAL_BY_HOUR_SIZE).empty() ||
                            !Values(rule.by_minute, ICAL_BY_MINUTE_SIZE).empty() ||
                            !Values(rule.by_second, ICAL_BY_SECOND_SIZE).empty() ||
                            (rule.rscale && *rule.rscale != '\0');
    if (otherParts) {
        why = unsupported;
        return {};
    }
    std::vector<RowDates> rows;
    switch (rule.freq) {
    case ICAL_YEARLY_RECURRENCE:
    case ICAL_MONTHLY_RECURRENCE: {
        if (rule.interval != 1) break;
        const bool yearly = rule.freq == ICAL_YEARLY_RECURRENCE;
        if (byDay.size() == 1 && byMonthDay.empty() && (!yearly || !byMonth.empty())) {
            // The nth weekday of the months named (of every month for a monthly rule): one
            // NthDayOfMonth row a month.
            const int position = icalrecurrencetype_day_position(static_cast<short>(byDay[0]));
            const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(byDay[0]))) - 1;
            if (position != -1 && (position < 1 || position > 4)) break;
            std::vector<int> months = byMonth;
            if (months.empty()) {
                for (int m = 1; m <= 12; ++m) months.push_back(m);
            }
            for (int month : months) {
                if (month >= 1 && month <= 12) rows.push_back({NthDayOfMonth, weekday, month, position == -1 ? LastWeekOrdinal : position, 0, 0});
            }
            if (rows.size() != months.size()) rows.clear();
        } else if (yearly && byDay.empty() && byMonth.size() <= 1 && byMonthDay.size() <= 1) {
            const int month = byMonth.empty() ? start.month : byMonth[0];
            const int day = byMonthDay.empty() ? start.day : byMonthDay[0];
            if (month < 1 || month > 12 || day < 1 || day > 31) break;
            rows.push_back({Annual, day, month, 0, 0, start.year});
        } else if (!yearly && byDay.empty() && byMonth.empty()) {
            std::vector<int> days = byMonthDay.empty() ? std::vector<int>{start.day} : byMonthDay;
            if (std::any_of(days.begin(), days.end(), [](int d) { return d < 1 || d > 31; })) break;
            std::sort(days.begin(), days.end());
            days.erase(std::unique(days.begin(), days.end()), days.end());
            if (days == std::vector<int>{1, 15}) {
                rows.push_back({BiMonthly, 1, 0, 0, 0, start.year});
            } else {
                for (int day : days) rows.push_back({Monthly, day, 0, 0, 0, start.year});
            }
        }
        break;
    }
    case ICAL_WEEKLY_RECURRENCE: {
        if ((rule.interval != 1 && rule.interval != 2) || !byMonth.empty() || !byMonthDay.empty()) break;
        if (std::any_of(byDay.begin(), byDay.end(),
                        [](int d) { return icalrecurrencetype_day_position(static_cast<short>(d)) != 0; }))
            break;
        for (const LocalStart& date : FirstWeekDates(rule, dtstart)) {
            if (rule.interval == 1) {
                rows.push_back({Weekly, date.weekday, 0, 0, 0, 0});
                continue;
            }
            // The anchor is the cycle's first date in the current year (or the start itself when
            // it is later), counted here on the real calendar, so the cycle is kept exactly
            // however long ago the series began.
            const chr::sys_days newYear{chr::year{CurrentYear()} / chr::January / 1};
            chr::sys_days anchor = DaysOf(date.year, date.month, date.day);
            if (anchor < newYear) anchor += chr::days{(newYear - anchor).count() + 13} / 14 * 14;
            const chr::year_month_day ymd{anchor};
            rows.push_back({EveryOtherWeek, static_cast<int>(static_cast<unsigned>(ymd.day())),
                            static_cast<int>(static_cast<unsigned>(ymd.month())), 0, 0, static_cast<int>(ymd.year())});
        }
        break;
    }
    default:
        break;
    }
    if (rows.empty()) why = unsupported;
    return rows;
}

// NAME and EVENT of a title: those of knot's own export when they still make the title, the
// possessive of a birthday or wedding taken apart, else the whole title as EVENT.
void SetNames(icalcomponent* event, const std::string& summary, EventRecord& record) {
    std::string name, what = summary;
    const std::optional<std::string> xname = XText(event, "X-KNOT-NAME");
    const std::optional<std::string> xevent = XText(event, "X-KNOT-EVENT");
    if (xname && xevent && SummaryText(*xname, *xevent) == summary) {
        name = *xname;
        what = *xevent;
    } else if (const std::size_t at = summary.find("'s "); at != std::string::npos) {
        const std::string before = summary.substr(0, at), after = summary.substr(at + 3);
        if (SummaryText(before, after) == summary) {
            name = before;
            what = after;
        }
    }
    SetField(record.NAME, NameWidth, CutToWidth(OneLine(name), NameWidth));
    SetField(record.EVENT, EventWidth, CutToWidth(OneLine(what), EventWidth));
}

// The address lines and telephone: knot's own properties, else LOCATION in up to three lines.
void SetDetails(icalcomponent* event, EventRecord& record, bool& fromKnot) {
    char* fields[] = {record.ADDRESS1, record.ADDRESS2, record.ADDRESS3};
    const char* names[] = {"X-KNOT-ADDRESS1", "X-KNOT-ADDRESS2", "X-KNOT-ADDRESS3"};
    std::vector<std::string> lines(3);
    fromKnot = false;
    for (int i = 0; i < 3; ++i) {
        if (std::optional<std::string> line = XText(event, names[i])) {
            lines[i] = *line;
            fromKnot = true;
        }
    }
    const std::optional<std::string> phone = XText(event, "X-KNOT-PHONE");
    if (phone) fromKnot = true;
    if (!fromKnot) {
        std::string location = Text(icalcomponent_get_location(event));
        for (char& c : location) {
            if (c == '\n') c = ',';
        }
        for (int i = 0; i < 3 && !location.empty(); ++i) {
            const std::size_t comma = i < 2 ? location.find(',') : std::string::npos;
            lines[i] = std::string(Trimmed(location.substr(0, comma)));
            location = comma == std::string::npos ? "" : location.substr(comma + 1);
        }
    }
    for (int i = 0; i < 3; ++i) SetField(fields[i], AddressWidth, CutToWidth(OneLine(lines[i]), AddressWidth));
    SetField(record.PHONE, PhoneWidth, CutToWidth(OneLine(phone.value_or("")), PhoneWidth));
}

class Reader {
public:
    explicit Reader(CalendarReading& reading) : reading_(reading) {}
    void ReadEvent(icalcomponent* event);

private:
    void Skip(const std::string& summary, const std::string& why) {
        reading_.skipped.push_back("'" + summary + "' is not imported: " + why);
    }
    CalendarReading& reading_;
};

void Reader::ReadEvent(icalcomponent* event) {
    const std::string summary = OneLine(Text(icalcomponent_get_summary(event)));
    if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
        Skip(summary, "it changes one occurrence of a repeating event");
        return;
    }
    if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
        Skip(summary, "it is cancelled");
        return;
    }
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
        Skip(summary, "it has no start");
        return;
    }
    const LocalStart local = LocalOf(start);
    std::vector<RowDates> rows;
    std::string why;
    const int rules = icalcomponent_count_properties(event, ICAL_RRULE_PROPERTY);
    if (rules > 1) {
        why = "it has more than one RRULE";
    } else if (rules == 1) {
        const icalrecurrencetype rule = icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
        rows = RowsOfRule(rule, start, local, why);
    } else if (local.timed) {
        rows.push_back({Appointment, local.day, local.month, local.hour, local.minute, local.year});
    } else {
        rows.push_back({Annual, local.day, local.month, 0, 0, local.year});
    }
    if (rows.empty()) {
        Skip(summary, why);
        return;
    }

    ImportedEvent base;
    ClearEvent(base.record);
    SetNames(event, summary, base.record);
    bool detailsFromKnot = false;
    SetDetails(event, base.record, detailsFromKnot);
    TrimEventTexts(base.record);
    std::string description = Text(icalcomponent_get_description(event));
    const std::string details = DetailsText(base.record);
    if (detailsFromKnot && !details.empty() && description.ends_with(details)) {
        description.resize(description.size() - details.size());
        if (description.ends_with("\n\n")) description.resize(description.size() - 2);
    }
    base.notes = CutToWidth(NotesFromCalendar(description), NotesLimit - 1);
    std::optional<int> startYear;
    if (const std::optional<std::string> year = XText(event, "X-KNOT-STARTYR")) {
        char* end = nullptr;
        const long value = std::strtol(year->c_str(), &end, 10);
        if (end != year->c_str() && *end == '\0' && value >= -999999 && value <= 999999) startYear = static_cast<int>(value);
    }
    for (const RowDates& dates : rows) {
        ImportedEvent imported = base;
        EventRecord& r = imported.record;
        r.TYPE = dates.type;
        r.DAY = dates.day;
        r.MONTH = dates.month;
        r.MINUTES = dates.minutes;
        r.HOURS = dates.hours;
        r.STARTYR = dates.startYear;
        const bool yearKept = dates.type != Appointment && dates.type != EveryOtherWeek;
        if (startYear && yearKept) r.STARTYR = *startYear;
        reading_.events.push_back(std::move(imported));
    }
}

}  // namespace

CalendarReading ReadCalendar(std::string_view text) {
    PrepareIcalLibrary();
    CalendarReading reading;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte order mark
    int calendarLines = 0;
    reading.error = TextError(text, calendarLines);
    if (!reading.error.empty()) return reading;
    const IcalComponentPtr root(icalparser_parse_string(std::string(text).c_str()));
    if (!root) {
        reading.error = "it is not a complete iCalendar calendar";
        return reading;
    }
    const std::string parseError = FirstParseError(root.get());
    if (!parseError.empty()) {
        reading.error = "it is not well-formed iCalendar: " + OneLine(parseError);
        return reading;
    }
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty()) {
        reading.error = "it is not an iCalendar file (it holds no VCALENDAR)";
        return reading;
    }
    if (static_cast<int>(calendars.size()) != calendarLines) {
        reading.error = "one of its calendars is not complete";
        return reading;
    }
    Reader reader(reading);
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT))
            reader.ReadEvent(event);
    }
    return reading;
}

CalendarReading ReadCalendarFile(const std::string& path) {
    CalendarReading reading;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        reading.error = error || !std::filesystem::exists(path, error) ? "no such file" : "it is not a file";
        return reading;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > MaxCalendarBytes) {
        reading.error = "it is larger than 16 MB";
        return reading;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reading.error = std::string("cannot be read: ") + std::strerror(errno);
        return reading;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) {
        reading.error = "cannot be read";
        return reading;
    }
    return ReadCalendar(bytes.str());
}

ImportOutcome AddNewEvents(const std::vector<ImportedEvent>& events) {
    const EventsAdded stored = AddEventsOnce(events, EventIdentity);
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
