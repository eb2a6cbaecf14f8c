// iCalendar (RFC 5545) files read into events through libical, one event at a time.
#include "exchange/CalendarImport.h"

#include "core/Dates.h"
#include "exchange/CalendarRules.h"
#include "exchange/ContentLines.h"
#include "exchange/EventTexts.h"
#include "exchange/IcalLibrary.h"
#include "exchange/KnotProperties.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace knot {
namespace {

namespace chr = std::chrono;
using platform::SameNoCase;

// A repeating event's COUNT is followed this many times at most to find its last date.
constexpr int MaxCountSteps = 20000;
// Components nested deeper than this are refused with the file (a calendar's events nest
// their alarms, its time zones their rules: three or four deep).
constexpr std::size_t MaxNesting = 16;
// An event whose text is longer than this is refused with the file.
constexpr std::size_t MaxEventBytes = 4 * 1024 * 1024;

// The date columns of one row to be made.
struct RowDates {
    // Rows are built by brace lists in this field order, so moving a field silently changes each
    // of them.
    EventType type = Annual;
    // A day of the month for most types, but a weekday from 0 (Sunday) to 6 for Weekly and
    // NthDayOfMonth.
    int day = 0;
    int month = 0;
    // Holds the hour of an appointment, and the ordinal of the week for NthDayOfMonth.
    int minutes = 0;
    // Holds the minute of an appointment; the other types leave it 0.
    int hours = 0;
    int startYear = 0;
};

// A date and time in local time.
struct LocalStart {
    int year = 0;
    int month = 0;
    int day = 0;
    bool timed = false;
    int hour = 0;
    int minute = 0;
    // LocalOf works it out from the date, after any change of zone.
    int weekday = 0;  // 0 = Sunday .. 6 = Saturday
};

bool StartsNoCase(std::string_view text, std::string_view start) {
    // The length is tested first, so a text shorter than start cannot match.
    return text.size() >= start.size() && SameNoCase(text.substr(0, start.size()), start);
}

std::string_view Trimmed(std::string_view line) { return platform::TrimView(line); }

// Where a line's value begins (after its first ':' outside quotes), npos when it has none.
std::size_t ValueStart(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ':' && !quoted) return i + 1;
    }
    return std::string_view::npos;
}

// The property name of a line, upper case ("DESCRIPTION" of "DESCRIPTION;LANGUAGE=en:").
std::string PropertyName(std::string_view line) {
    std::string name(Trimmed(line.substr(0, line.find_first_of(";:"))));
    platform::UpperAsciiInPlace(name);
    return name;
}

// A property written with an empty value ("DESCRIPTION:", "LOCATION:", "X-WR-CALDESC:"), as
// some programs write for every event: RFC 5545 allows an empty text, and an empty property
// says no more than a missing one, so it is passed over. Those whose absence would change the
// event's dates (a rule, its exceptions) are kept, and their empty value is then refused.
bool EmptyProperty(std::string_view line) {
    const std::size_t value = ValueStart(line);
    if (value == std::string_view::npos || !Trimmed(line.substr(value)).empty()) return false;
    const std::string name = PropertyName(line);
    return name != "BEGIN" && name != "END" && name != "RRULE" && name != "EXRULE" && name != "RDATE" &&
           name != "EXDATE" && name != "RECURRENCE-ID";
}

// A component's lines joined by CR LF, and the number of each line.
struct ComponentText {
    std::string text;
    std::vector<std::size_t> numbers;
    void Add(const std::string& line, std::size_t number) {
        text += line;
        text += "\r\n";
        numbers.push_back(number);
    }
    void Clear() {
        text.clear();
        numbers.clear();
    }
};

// The first pass over the text: size, bytes, line lengths, framing (the first and last lines,
// and each END closing the component begun last); it keeps the texts of the time zones, which
// events anywhere in the file may name, each line with its number, and counts its events. An
// error text, or empty.
std::string CheckText(std::istream& in, std::vector<ComponentText>& zones, std::size_t& events) {
    ContentLines lines(in, MaxCalendarLine, MaxEventBytes);
    std::string line, first, last;
    std::size_t number = 0, zoneBytes = 0;
    // The components begun and not yet ended, with the line of each BEGIN; the first fault of
    // their pairing, said once the framing is known to be sound.
    struct Open {
        std::string name;
        std::size_t line;
    };
    std::vector<Open> open;
    std::string pairing;
    const auto componentName = [](std::string_view rest) {
        std::string name = CutToWidth(OneLine(Trimmed(rest)), 40);
        platform::UpperAsciiInPlace(name);
        return name;
    };
    bool inZone = false;
    while (lines.Next(line, number)) {
        if (lines.bytes() > MaxImportBytes) return std::string("it is larger than ") + MaxImportText;
        const std::string at = std::to_string(number);
        if (line.find('\0') != std::string::npos) return "it is not text (it holds zero bytes)";
        if (!IsUtf8(line)) return "line " + at + " is not UTF-8 text";
        const std::string_view content = Trimmed(line);
        if (pairing.empty() && StartsNoCase(content, "BEGIN:")) {
            if (open.size() >= MaxNesting)
                pairing = "line " + at + " nests components more than " + std::to_string(MaxNesting) + " deep";
            else
                open.push_back({componentName(content.substr(6)), number});
        } else if (pairing.empty() && StartsNoCase(content, "END:")) {
            const std::string name = componentName(content.substr(4));
            if (open.empty())
                pairing = "line " + at + " ends a " + name + " that was not begun";
            else if (open.back().name != name)
                pairing = "line " + at + " ends a " + name + ", but the " + open.back().name + " of line " +
                          std::to_string(open.back().line) + " has no END";
            else
                open.pop_back();
        }
        if (StartsNoCase(content, "BEGIN:VEVENT")) ++events;
        if (StartsNoCase(content, "BEGIN:VTIMEZONE")) {
            inZone = true;
            zones.emplace_back();
        }
        if (inZone && !EmptyProperty(line)) {
            zoneBytes += line.size() + 2;
            if (zoneBytes > MaxZoneBytes) return "its time zones are larger than 1 MB";
            zones.back().Add(line, number);
            if (StartsNoCase(content, "END:VTIMEZONE")) inZone = false;
        }
        if (!content.empty()) {
            if (first.empty()) first = content;
            last = content;
        }
    }
    if (lines.tooLong())
        return "line " + std::to_string(lines.tooLongLine()) + " is longer than " + std::to_string(lines.tooLongLimit()) +
               " bytes";
    if (lines.bytes() > MaxImportBytes) return std::string("it is larger than ") + MaxImportText;
    if (in.bad()) return "it cannot be read";
    if (!SameNoCase(first, "BEGIN:VCALENDAR")) return "it is not an iCalendar file (it does not begin with BEGIN:VCALENDAR)";
    if (!SameNoCase(last, "END:VCALENDAR")) return "it is cut short (it does not end with END:VCALENDAR)";
    if (!pairing.empty()) return pairing;
    if (!open.empty())
        return "the " + open.back().name + " of line " + std::to_string(open.back().line) + " has no END";
    return {};
}

// Whether libical recorded an error while parsing, anywhere in the tree.
bool HasParseError(icalcomponent* component) {
    if (icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY)) return true;
    for (icalcomponent* child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (HasParseError(child)) return true;
    }
    return false;
}

// What is wrong with one line of a component, in knot's words; empty when libical reads it.
std::string LineFault(std::string_view line, const char* component) {
    const std::string text = std::string("BEGIN:") + component + "\r\n" + std::string(line) + "\r\nEND:" + component + "\r\n";
    const IcalComponentPtr parsed(icalparser_parse_string(text.c_str()));
    if (parsed && !HasParseError(parsed.get())) return {};
    const std::string name = CutToWidth(OneLine(PropertyName(line)), 40);
    if (ValueStart(line) == std::string_view::npos || name.empty()) return "is not an iCalendar property";
    const std::string_view value = Trimmed(line.substr(ValueStart(line)));
    if (value.empty()) return "has no value for its " + name;
    return "has a " + name + " that cannot be read: '" + CutToWidth(OneLine(value), 40) + "'";
}

// The first line of a component's text (lines joined by CR LF, the first at physical line
// first, each line's number in numbers) that libical cannot read, said with its number; a
// general text when no single line is at fault.
std::string ComponentFault(const std::string& text, const std::vector<std::size_t>& numbers, const char* component,
                           const std::string& what) {
    std::size_t at = 0;
    for (std::size_t number : numbers) {
        const std::size_t end = text.find("\r\n", at);
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 2;
        const std::string_view content = Trimmed(line);
        if (StartsNoCase(content, "BEGIN:") || StartsNoCase(content, "END:")) continue;
        if (std::string fault = LineFault(line, component); !fault.empty())
            return "line " + std::to_string(number) + " " + fault;
    }
    return what + " at line " + std::to_string(numbers.empty() ? 0 : numbers.front()) + " is not well-formed iCalendar";
}

std::vector<int> Values(const short* array, int size) {
    std::vector<int> values;
    // libical closes a shorter list with this marker. An array that starts with it gives an empty
    // vector, which the callers read as "this part of the rule is not given".
    for (int i = 0; i < size && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) values.push_back(array[i]);
    return values;
}

std::string RuleText(const icalrecurrencetype& rule) {
    // The cast only satisfies the parameter type of the library call; the text it returns is owned
    // here and freed by IcalTextPtr.
    const IcalTextPtr text(icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&rule)));
    return text ? text.get() : "";
}

// Why a time zone cannot be used, or empty. Zones change their clocks at most a few times a
// year; a rule that repeats more often (hourly, minutely, ...) or has many parts would have
// libical expand it into millions of changes.
std::string ZoneFault(icalcomponent* zone) {
    const char* tzid = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY)
                           ? icalproperty_get_tzid(icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY))
                           : nullptr;
    const std::string name = "its time zone '" + OneLine(tzid ? tzid : "") + "'";
    // Each part of the zone, such as STANDARD or DAYLIGHT, is judged by itself, and the first
    // fault found is the answer.
    for (icalcomponent* part = icalcomponent_get_first_component(zone, ICAL_ANY_COMPONENT); part;
         part = icalcomponent_get_next_component(zone, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_count_properties(part, ICAL_RRULE_PROPERTY) > 1)
            return name + " has more than one rule for one change of time";
        if (icalcomponent_count_properties(part, ICAL_RDATE_PROPERTY) > 1000)
            return name + " lists more than 1000 changes of time";
        icalproperty* property = icalcomponent_get_first_property(part, ICAL_RRULE_PROPERTY);
        // A part without a rule is a fixed change of time, already bounded by the RDATE test
        // above.
        if (!property) continue;
        const icalrecurrencetype rule = icalproperty_get_rrule(property);
        // Up to seven month days are allowed because "the Sunday from the 8th to the 14th" is
        // written as BYMONTHDAY=8,9,10,11,12,13,14 with BYDAY=SU, which is still one change a
        // year.
        const bool plain = Values(rule.by_month, ICAL_BY_MONTH_SIZE).size() <= 1 &&
                           Values(rule.by_day, ICAL_BY_DAY_SIZE).size() <= 1 &&
                           Values(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE).size() <= 7 &&
                           Values(rule.by_year_day, ICAL_BY_YEARDAY_SIZE).empty() &&
                           Values(rule.by_week_no, ICAL_BY_WEEKNO_SIZE).empty() &&
                           Values(rule.by_hour, ICAL_BY_HOUR_SIZE).empty() &&
                           Values(rule.by_minute, ICAL_BY_MINUTE_SIZE).empty() &&
                           Values(rule.by_second, ICAL_BY_SECOND_SIZE).empty() &&
                           Values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE).empty();
        // FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU passes; FREQ=HOURLY is refused whatever its other parts
        // say.
        if (rule.freq != ICAL_YEARLY_RECURRENCE || rule.interval != 1 || !plain)
            return name + " changes its time by the rule " + RuleText(rule) + ", not once a year";
    }
    return {};
}

// The first property of that name wins, upper and lower case being equal. nullopt means that there
// is none, while a property without a value gives an empty string; SetKnotDetails relies on the
// difference.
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
    // The month has to be 1 to 12. A day past the end of the month is not refused but runs on into
    // the next month, so callers that need a real date test it first.
    return chr::sys_days{chr::year{year} / chr::month{static_cast<unsigned>(month)} / chr::day{static_cast<unsigned>(day)}};
}

chr::sys_days Today() { return DaysOf(CurrentYear(), CurrentMonth(), CurrentDay()); }

int WeekdayOf(int year, int month, int day) {
    // c_encoding counts from 0 for Sunday, the same numbering as LocalStart and the Weekly rows.
    return static_cast<int>(chr::weekday{DaysOf(year, month, day)}.c_encoding());
}

std::string IsoDate(chr::sys_days days) {
    const chr::year_month_day date{days};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string ClockText(int hour, int minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

// The local date and time of a calendar time: a zoned or UTC time converted to this process's
// zone, a floating time and a date as they are.
LocalStart LocalOf(icaltimetype start) {
    LocalStart local;
    if (!start.is_date && start.zone) {
        // Going through the epoch can change the day as well as the hour: 23:30 UTC on 9 March is
        // 00:30 on 10 March in a zone one hour ahead.
        const std::time_t epoch = icaltime_as_timet_with_zone(start, start.zone);
        std::tm tm{};
        localtime_r(&epoch, &tm);
        // std::tm counts years from 1900 and months from 0, hence the two additions.
        local = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, true, tm.tm_hour, tm.tm_min, 0};
    } else {
        local = {start.year, start.month, start.day, !start.is_date, start.hour, start.minute, 0};
    }
    // Taken from the converted date, since the weekday in the event's own zone may differ.
    local.weekday = WeekdayOf(local.year, local.month, local.day);
    return local;
}

chr::sys_days DaysOf(const LocalStart& local) { return DaysOf(local.year, local.month, local.day); }

bool RealDate(int month, int day) {
    // 2000 was a leap year, so 29 February counts as real while 30 February and 31 April do not.
    return chr::year_month_day{chr::year{2000}, chr::month{static_cast<unsigned>(month)}, chr::day{static_cast<unsigned>(day)}}
        .ok();
}

// The local dates of the occurrences in the first 7 * interval days of a weekly rule. The rule
// runs in the event's own zone (its weekdays are that zone's); each occurrence is then seen in
// local time.
std::vector<LocalStart> FirstWeekDates(icalrecurrencetype rule, icaltimetype start) {
    // The end is dropped so that a short or finished series still shows its full weekly pattern;
    // LastDate looks at the end separately.
    rule.count = 0;
    rule.until = icaltime_null_time();
    const auto daysOf = [](const icaltimetype& t) { return DaysOf(t.year, t.month, t.day); };
    std::vector<LocalStart> dates;
    const IcalRecurIteratorPtr it(icalrecur_iterator_new(rule, start));
    if (!it) return dates;
    // A weekly rule yields at most one date for each weekday in the window, so the break normally
    // comes first; the guard bounds the loop in any case.
    for (int guard = 0; guard < 64; ++guard) {
        icaltimetype next = icalrecur_iterator_next(it.get());
        // The window is one whole cycle: with interval 2 and a start on 3 March, dates up to 16
        // March are kept and 17 March ends the loop.
        if (icaltime_is_null_time(next) || (daysOf(next) - daysOf(start)).count() >= 7 * rule.interval) break;
        // The zone is put on each date so that LocalOf converts it like the start itself.
        next.zone = start.zone;
        dates.push_back(LocalOf(next));
    }
    return dates;
}

// The nth weekday of the months named (of every month for a monthly rule): one NthDayOfMonth
// row a month; empty for a position knot has no ordinal for.
std::vector<RowDates> NthWeekdayRows(int byDay, std::vector<int> months) {
    const int position = icalrecurrencetype_day_position(static_cast<short>(byDay));
    // libical numbers weekdays from 1 for Sunday, so 1 is taken off to reach knot's 0 to 6.
    const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(byDay))) - 1;
    // Position 0 means every such weekday, which is no nth weekday; 5 and -2 have no ordinal
    // either. -1 is the last one of the month.
    if (position != -1 && (position < 1 || position > 4)) return {};
    if (months.empty()) {
        for (int m = 1; m <= 12; ++m) months.push_back(m);
    }
    std::vector<RowDates> rows;
    for (int month : months) {
        // One bad month refuses the whole rule, so that a rule is never stored in part.
        if (month < 1 || month > 12) return {};
        // BYMONTH=11;BYDAY=4TH becomes day 4 (Thursday), month 11 and ordinal 4 in the minutes
        // field.
        rows.push_back({NthDayOfMonth, weekday, month, position == -1 ? LastWeekOrdinal : position, 0, 0});
    }
    return rows;
}

std::vector<RowDates> MonthDayRows(std::vector<int> days, int startYear) {
    // Negative days, which count back from the end of the month, are refused with the whole list.
    if (std::any_of(days.begin(), days.end(), [](int d) { return d < 1 || d > 31; })) return {};
    // Sorting and removing doubles lets 15,1,15 be recognised as the pair 1,15 below, and prevents
    // two equal rows.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // The 1st and the 15th together are one BiMonthly row instead of two Monthly ones.
    if (days == std::vector<int>{1, 15}) return {{BiMonthly, 1, 0, 0, 0, startYear}};
    std::vector<RowDates> rows;
    for (int day : days) rows.push_back({Monthly, day, 0, 0, 0, startYear});
    return rows;
}

std::vector<RowDates> WeeklyRows(const icalrecurrencetype& rule, icaltimetype dtstart) {
    std::vector<RowDates> rows;
    for (const LocalStart& date : FirstWeekDates(rule, dtstart)) {
        // A row for every week needs only its weekday; no date or year is kept.
        if (rule.interval == 1) {
            rows.push_back({Weekly, date.weekday, 0, 0, 0, 0});
            continue;
        }
        // The anchor is the cycle's first date in the current year (or the start itself when
        // it is later), counted here on the real calendar, so the cycle is kept exactly
        // however long ago the series began.
        const chr::sys_days newYear{chr::year{CurrentYear()} / chr::January / 1};
        chr::sys_days anchor = DaysOf(date);
        // Rounds the gap up to whole fortnights. With 1 January 2025 as the new year, 20 December
        // 2024 lies 12 days before it: (12 + 13) / 14 is 1, so the anchor moves 14 days to 3
        // January. From 18 December, exactly 14 days before, it lands on 1 January itself.
        if (anchor < newYear) anchor += chr::days{(newYear - anchor).count() + 13} / 14 * 14;
        const chr::year_month_day ymd{anchor};
        // Day, month and year together fix which of the two weeks is meant, so all three are
        // stored.
        rows.push_back({EveryOtherWeek, static_cast<int>(static_cast<unsigned>(ymd.day())),
                        static_cast<int>(static_cast<unsigned>(ymd.month())), 0, 0, static_cast<int>(ymd.year())});
    }
    return rows;
}

// The rows of a rule's pattern (its end, times and exceptions aside); empty for a rule knot
// cannot hold.
std::vector<RowDates> RowsOfRule(const icalrecurrencetype& rule, icaltimetype dtstart, const LocalStart& start) {
    const std::vector<int> byDay = Values(rule.by_day, ICAL_BY_DAY_SIZE);
    const std::vector<int> byMonthDay = Values(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const std::vector<int> byMonth = Values(rule.by_month, ICAL_BY_MONTH_SIZE);
    // Each of these parts would change which dates the rule gives, and RowDates has no field for
    // them. The rule is refused rather than stored with different dates.
    const bool otherParts = !Values(rule.by_set_pos, ICAL_BY_SETPOS_SIZE).empty() ||
                            !Values(rule.by_year_day, ICAL_BY_YEARDAY_SIZE).empty() ||
                            !Values(rule.by_week_no, ICAL_BY_WEEKNO_SIZE).empty() ||
                            !Values(rule.by_hour, ICAL_BY_HOUR_SIZE).empty() ||
                            !Values(rule.by_minute, ICAL_BY_MINUTE_SIZE).empty() ||
                            !Values(rule.by_second, ICAL_BY_SECOND_SIZE).empty() ||
                            (rule.rscale && *rule.rscale != '\0');
    if (otherParts) return {};
    const bool yearly = rule.freq == ICAL_YEARLY_RECURRENCE;
    switch (rule.freq) {
    case ICAL_YEARLY_RECURRENCE:
    case ICAL_MONTHLY_RECURRENCE:
        if (rule.interval != 1) return {};
        // A yearly rule needs its month here, because without one the position counts weekdays
        // within the year and not within a month.
        if (byDay.size() == 1 && byMonthDay.empty() && (!yearly || !byMonth.empty())) return NthWeekdayRows(byDay[0], byMonth);
        if (yearly && byDay.empty() && byMonth.size() <= 1 && byMonthDay.size() <= 1) {
            // Parts the rule leaves out come from the local start: FREQ=YEARLY alone, started on 9
            // March, gives day 9, month 3.
            const int month = byMonth.empty() ? start.month : byMonth[0];
            const int day = byMonthDay.empty() ? start.day : byMonthDay[0];
            // The test on day comes before RealDate because its cast to unsigned cannot take a
            // negative BYMONTHDAY.
            if (month < 1 || month > 12 || day < 1 || !RealDate(month, day)) return {};
            return {{Annual, day, month, 0, 0, start.year}};
        }
        // A monthly rule limited to certain months falls through to the refusal, as a Monthly row
        // repeats in all twelve.
        if (!yearly && byDay.empty() && byMonth.empty())
            return MonthDayRows(byMonthDay.empty() ? std::vector<int>{start.day} : byMonthDay, start.year);
        return {};
    case ICAL_WEEKLY_RECURRENCE:
        if ((rule.interval != 1 && rule.interval != 2) || !byMonth.empty() || !byMonthDay.empty()) return {};
        // A weekday with a position, such as 2MO, has no meaning within a week.
        if (std::any_of(byDay.begin(), byDay.end(),
                        [](int d) { return icalrecurrencetype_day_position(static_cast<short>(d)) != 0; }))
            return {};
        return WeeklyRows(rule, dtstart);
    default: return {};
    }
}

// The local date of a rule's last occurrence, from UNTIL or by following COUNT (at most
// MaxCountSteps times); nullopt when it has no end or the end lies beyond the steps.
std::optional<chr::sys_days> LastDate(const icalrecurrencetype& rule, icaltimetype dtstart) {
    // UNTIL is used first, as it gives the end without stepping through the series.
    if (!icaltime_is_null_time(rule.until)) {
        icaltimetype until = rule.until;
        // A UTC end needs its zone set before LocalOf, which would otherwise take it for floating
        // time and might give the neighbouring day.
        if (!until.is_date && !until.zone && icaltime_is_utc(until)) until.zone = icaltimezone_get_utc_timezone();
        return DaysOf(LocalOf(until));
    }
    // A count of 0 means that none is given. One above the limit is not followed at all, and
    // RepeatingRows then words the end by the count instead.
    if (rule.count <= 0 || rule.count > MaxCountSteps) return std::nullopt;
    const IcalRecurIteratorPtr it(icalrecur_iterator_new(rule, dtstart));
    if (!it) return std::nullopt;
    icaltimetype last = icaltime_null_time();
    for (int step = 0; step < MaxCountSteps; ++step) {
        const icaltimetype next = icalrecur_iterator_next(it.get());
        // The iterator keeps to COUNT itself and answers with a null time once the series is over,
        // so last holds the final occurrence.
        if (icaltime_is_null_time(next)) break;
        last = next;
    }
    if (icaltime_is_null_time(last)) return std::nullopt;
    last.zone = dtstart.zone;
    return DaysOf(LocalOf(last));
}

// The local dates, from today on, of an event's properties of one kind (EXDATE, RDATE).
std::vector<chr::sys_days> ComingDates(icalcomponent* event, icalproperty_kind kind) {
    std::vector<chr::sys_days> dates;
    // Dates already past no longer affect what is listed, so neither kind is reported for them.
    const chr::sys_days today = Today();
    for (icalproperty* p = icalcomponent_get_first_property(event, kind); p;
         p = icalcomponent_get_next_property(event, kind)) {
        // An RDATE may be a period instead of a time. Only its time is read, and when that is null
        // the next line passes over it.
        icaltimetype time = kind == ICAL_EXDATE_PROPERTY ? icalproperty_get_exdate(p) : icalproperty_get_rdate(p).time;
        if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time)) continue;
        if (const icalparameter* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
            icalcomponent* calendar = icalcomponent_get_parent(event);
            // The zones of the file are found through the event's parent, so the event has to be
            // inside the zones' calendar while this runs; ReadOneEvent sees to that.
            icaltimezone* zone = calendar ? icalcomponent_get_timezone(calendar, icalparameter_get_tzid(tzid)) : nullptr;
            // A zone that the file does not define is looked up among libical's own. If that fails
            // too, zone stays null and the time is read as floating.
            if (!zone) zone = icaltimezone_get_builtin_timezone(icalparameter_get_tzid(tzid));
            time.zone = zone;
        } else if (!time.is_date && icaltime_is_utc(time)) {
            time.zone = icaltimezone_get_utc_timezone();
        }
        const chr::sys_days day = DaysOf(LocalOf(time));
        if (day >= today) dates.push_back(day);
    }
    std::sort(dates.begin(), dates.end());
    // Doubles arise when several times fall on one local day. The sorting also makes DateList show
    // the earliest dates.
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

std::string DateList(const std::vector<chr::sys_days>& dates) {
    std::string text;
    // At most three dates are written out, so five dates give the first three "and 2 more".
    for (std::size_t i = 0; i < dates.size() && i < 3; ++i) text += (i ? ", " : "") + IsoDate(dates[i]);
    if (dates.size() > 3) text += " and " + std::to_string(dates.size() - 3) + " more";
    return text;
}

// Whether the list shows one of the rows on a day from today to before the series' start.
// Every kind repeats within four years, so a later start is always listed before.
bool ListedBefore(const std::vector<RowDates>& rows, chr::sys_days start) {
    const chr::sys_days today = Today();
    // A series that has started or starts today has no days before its start left to list.
    if (start <= today) return false;
    // 4 * 366 is 1464 days. Answering here also bounds the loop over days below.
    if ((start - today).count() > 4 * 366) return true;
    for (const RowDates& dates : rows) {
        // The row is laid out in a record as Store does it, so that RowListsOn, and not a second
        // copy of its rules, decides. Columns added in Store that affect the dates are needed here
        // too.
        EventRecord record;
        ClearEvent(record);
        record.TYPE = dates.type;
        record.DAY = dates.day;
        record.MONTH = dates.month;
        record.MINUTES = dates.minutes;
        record.HOURS = dates.hours;
        record.STARTYR = dates.startYear;
        for (chr::sys_days day = today; day < start; day += chr::days{1}) {
            const chr::year_month_day date{day};
            if (RowListsOn(record, static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
                           static_cast<int>(static_cast<unsigned>(date.day()))))
                return true;
        }
    }
    return false;
}

// NAME and EVENT of a title: those of knot's own export when they still make the title, the
// possessive of a birthday or wedding taken apart, else the whole title as EVENT.
void SetNames(icalcomponent* event, const std::string& summary, EventRecord& record) {
    std::string name, what = summary;
    const std::optional<std::string> xname = XText(event, knotprop::Name);
    const std::optional<std::string> xevent = XText(event, knotprop::Event);
    // The two properties count only if they still build the present title. After another program
    // has changed SUMMARY they are out of date, and the new title is used.
    if (xname && xevent && SummaryText(*xname, *xevent) == summary) {
        name = *xname;
        what = *xevent;
    } else if (const std::size_t at = summary.find("'s "); at != std::string::npos) {
        // "Anna's Birthday" is split into Anna and Birthday; the 3 passes over the apostrophe, the
        // s and the space.
        const std::string before = summary.substr(0, at), after = summary.substr(at + 3);
        // The split is kept only if SummaryText puts the same title together again. Otherwise the
        // title stays whole as EVENT and NAME is empty.
        if (SummaryText(before, after) == summary) {
            name = before;
            what = after;
        }
    }
    // Line breaks go and the text is cut to the column's width before it is stored, since titles
    // in a file can be of any length.
    SetField(record.NAME, NameWidth, CutToWidth(OneLine(name), NameWidth));
    SetField(record.EVENT, EventWidth, CutToWidth(OneLine(what), EventWidth));
}

// The address lines and telephone of knot's own properties; false when the event has none.
bool SetKnotDetails(icalcomponent* event, EventRecord& record) {
    // Has to run before NotesOf, which builds the details text from the columns filled here in
    // order to recognise it.
    char* fields[] = {record.ADDRESS1, record.ADDRESS2, record.ADDRESS3};
    bool fromKnot = false;
    for (int i = 0; i < 3; ++i) {
        const std::optional<std::string> line = XText(event, knotprop::Addresses[i]);
        // A property that is present but empty counts as well; what matters is that knot wrote the
        // event.
        fromKnot = fromKnot || line.has_value();
        // A missing address line stores an empty text, so each of the three columns is set in any
        // case.
        SetField(fields[i], AddressWidth, CutToWidth(OneLine(line.value_or("")), AddressWidth));
    }
    const std::optional<std::string> phone = XText(event, knotprop::Phone);
    SetField(record.PHONE, PhoneWidth, CutToWidth(OneLine(phone.value_or("")), PhoneWidth));
    return fromKnot || phone.has_value();
}

// The notes: DESCRIPTION (without the details knot's own export adds to it), then LOCATION
// of another program's event.
std::string NotesOf(icalcomponent* event, const EventRecord& record, bool detailsFromKnot) {
    std::string description = Text(icalcomponent_get_description(event));
    const std::string details = DetailsText(record);
    if (detailsFromKnot) {
        // The details are removed only where they still stand at the very end; a description
        // edited after them is kept whole.
        if (!details.empty() && description.ends_with(details)) {
            description.resize(description.size() - details.size());
            // Takes away the blank line that AddTexts puts between notes and details. When there
            // were no notes there is none, and the description is simply empty.
            if (description.ends_with("\n\n")) description.resize(description.size() - 2);
        }
    } else if (const std::string location(Trimmed(Text(icalcomponent_get_location(event)))); !location.empty()) {
        // The location goes on a line of its own after the description, as an event from elsewhere
        // has no separate address lines to fill.
        description += (description.empty() ? "" : "\n") + std::string("Location: ") + location;
    }
    // Cut after the conversion, because the limit applies to the text as it is stored.
    return CutToWidth(NotesFromCalendar(description), NotesLimit - 1);
}

// The days of an all-day event (its DTEND is the day after its last), 1 when it gives none.
int SpanDays(icalcomponent* event, icaltimetype start) {
    const icaltimetype end = icalcomponent_get_dtend(event);
    if (!start.is_date || icaltime_is_null_time(end) || !icaltime_is_valid_time(end)) return 1;
    // The end is exclusive, so 3 March to 6 March is 3 days: the 3rd, 4th and 5th.
    const long days = (DaysOf(end.year, end.month, end.day) - DaysOf(start.year, start.month, start.day)).count();
    // An end on or before the start counts as one day. The upper bound is applied before the cast,
    // so the number fits an int.
    return days < 1 ? 1 : static_cast<int>(std::min<long>(days, 100000));
}

class Reader {
public:
    explicit Reader(CalendarReading& reading) : reading_(reading) {}
    void ReadEvent(icalcomponent* event);
    std::size_t rows() const { return reading_.events.size(); }
    std::size_t notesBytes() const { return notesBytes_; }
    // After the last event: how many lines were not kept.
    void Finish() {
        if (unsaid_ > 0) reading_.lines.push_back("... and " + std::to_string(unsaid_) + " more events like these");
    }

private:
    void Say(std::string line) {
        if (reading_.lines.size() < MaxReportedLines) reading_.lines.push_back(std::move(line));
        else ++unsaid_;
    }
    // How each VEVENT ended up: its rows, and what its line says.
    void Skip(const std::string& summary, const std::string& why) {
        Say("'" + summary + "' is not imported: " + why);
        ++reading_.skipped;
    }
    std::vector<RowDates> SingleRows(icalcomponent* event, icaltimetype start, const LocalStart& local,
                                     std::vector<std::string>& said, std::string& why);
    std::vector<RowDates> RepeatingRows(icalcomponent* event, icaltimetype start, const LocalStart& local,
                                        std::vector<std::string>& said, std::string& why);
    void Store(icalcomponent* event, const std::string& summary, const std::vector<RowDates>& rows,
               std::optional<std::int64_t> utcMinute);
    CalendarReading& reading_;
    std::size_t unsaid_ = 0;
    std::size_t notesBytes_ = 0;
};

std::vector<RowDates> Reader::SingleRows(icalcomponent* event, icaltimetype start, const LocalStart& local,
                                         std::vector<std::string>& said, std::string& why) {
    const chr::sys_days today = Today();
    const chr::sys_days first = DaysOf(local);
    if (local.timed) {
        icaltimetype end = icalcomponent_get_dtend(event);
        if (!icaltime_is_null_time(end) && icaltime_is_valid_time(end)) {
            // A UTC end gets its zone, as LocalOf would read it as floating without one.
            if (!end.zone && icaltime_is_utc(end)) end.zone = icaltimezone_get_utc_timezone();
            const LocalStart last = LocalOf(end);
            // An event from 20:00 to 00:00 ends on the next date but takes no time from it, so it
            // counts as ending on its own day.
            const bool endsAtMidnight = last.hour == 0 && last.minute == 0 && DaysOf(last) == first + chr::days{1};
            if (DaysOf(last) > first && !endsAtMidnight)
                said.push_back("listed at its start only, not until its end " + IsoDate(DaysOf(last)) + " " +
                               ClockText(last.hour, last.minute));
        }
        // Only days are compared, so an appointment from earlier today is still imported.
        if (first < today) {
            why = "it was on " + IsoDate(first);
            return {};
        }
        // The hour goes into minutes and the minute into hours, so 14:30 is stored as 14 and 30.
        // This is the order in which AppointmentLineText hands MINUTES and HOURS to TimeText.
        return {{Appointment, local.day, local.month, local.hour, local.minute, local.year}};
    }
    const int span = SpanDays(event, start);
    // The span counts the first day too, so a one-day event has last equal to first.
    const chr::sys_days last = first + chr::days{span - 1};
    if (last < today) {
        why = span == 1 ? "it was on " + IsoDate(first) : "it was from " + IsoDate(first) + " to " + IsoDate(last);
        return {};
    }
    std::vector<RowDates> rows;
    // Too long for a row a day. Its only row would be on the first day, so once that has passed
    // there is nothing left to list.
    if (span > MaxListedSpan) {
        if (first < today) {
            why = "it is a " + std::to_string(span) + "-day event that began on " + IsoDate(first);
            return {};
        }
        said.push_back("a " + std::to_string(span) + "-day event, listed on its first day only");
        return {{Appointment, local.day, local.month, 0, 0, local.year}};
    }
    if (span > 1) {
        said.push_back("a " + std::to_string(span) + "-day event, listed on each of its days" +
                       (first < today ? " from today on" : ""));
    }
    // Days already past give no row: an event from the 3rd to the 6th, read on the 5th, gives rows
    // for the 5th and the 6th.
    for (chr::sys_days day = std::max(first, today); day <= last; day += chr::days{1}) {
        const chr::year_month_day date{day};
        rows.push_back({Appointment, static_cast<int>(static_cast<unsigned>(date.day())),
                        static_cast<int>(static_cast<unsigned>(date.month())), 0, 0, static_cast<int>(date.year())});
    }
    return rows;
}

std::vector<RowDates> Reader::RepeatingRows(icalcomponent* event, icaltimetype start, const LocalStart& local,
                                            std::vector<std::string>& said, std::string& why) {
    // ReadEvent calls this only when there is exactly one RRULE, so the property is there.
    const icalrecurrencetype rule = icalproperty_get_rrule(icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY));
    // The pattern is settled before the end is looked at, so a rule knot cannot hold is reported
    // as such even if it has also ended.
    std::vector<RowDates> rows = RowsOfRule(rule, start, local);
    if (rows.empty()) {
        why = "its rule " + RuleText(rule) + " is not one knot can hold";
        return {};
    }
    const chr::sys_days today = Today();
    if (const std::optional<chr::sys_days> last = LastDate(rule, start)) {
        // A last date of today still counts as running.
        if (*last < today) {
            why = "its repetition ended on " + IsoDate(*last);
            return {};
        }
        // The rows have no end date, so a series that is still running is kept without one and the
        // difference is noted.
        said.push_back("repeats without its end " + IsoDate(*last));
    } else if (rule.count > 0) {
        said.push_back("repeats without its end after " + std::to_string(rule.count) + " times");
    }
    // The repeating rows from RowsOfRule have no time of day, so the local start time can only be
    // reported.
    if (local.timed) said.push_back("repeats without its time " + ClockText(local.hour, local.minute));
    if (const int span = SpanDays(event, start); span > 1)
        said.push_back("a " + std::to_string(span) + "-day event, listed on its first day each time");
    // The rows do not hold the first date, so a series that starts later may show up early; the
    // line warns of it.
    if (ListedBefore(rows, DaysOf(local))) said.push_back("listed before its start " + IsoDate(DaysOf(local)) + " too");
    // Exceptions cannot be stored with a row. They do not refuse the event; the coming ones are
    // named in its line.
    if (const std::vector<chr::sys_days> left = ComingDates(event, ICAL_EXDATE_PROPERTY); !left.empty())
        said.push_back("listed also on the days it leaves out, " + DateList(left));
    return rows;
}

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
    std::vector<std::string> said;
    std::string why;
    const int rules = icalcomponent_count_properties(event, ICAL_RRULE_PROPERTY);
    if (rules > 1) why = "it has more than one RRULE";
    else if (rules == 1) rows = RepeatingRows(event, start, local, said, why);
    else rows = SingleRows(event, start, local, said, why);
    if (rows.empty()) {
        Skip(summary, why);
        return;
    }
    if (const std::vector<chr::sys_days> added = ComingDates(event, ICAL_RDATE_PROPERTY); !added.empty())
        said.push_back("not listed on the days it adds, " + DateList(added));
    std::optional<std::int64_t> utcMinute;
    if (start.zone && !start.is_date) utcMinute = static_cast<std::int64_t>(icaltime_as_timet_with_zone(start, start.zone)) / 60;
    Store(event, summary, rows, utcMinute);
    if (said.empty()) {
        ++reading_.exact;
        return;
    }
    std::string line = "'" + summary + "': ";
    for (std::size_t i = 0; i < said.size(); ++i) line += (i ? "; " : "") + said[i];
    Say(std::move(line));
    ++reading_.changed;
}

void Reader::Store(icalcomponent* event, const std::string& summary, const std::vector<RowDates>& rows,
                   std::optional<std::int64_t> utcMinute) {
    ImportedEvent base;
    ClearEvent(base.record);
    SetNames(event, summary, base.record);
    const bool detailsFromKnot = SetKnotDetails(event, base.record);
    TrimEventTexts(base.record);
    base.notes = NotesOf(event, base.record, detailsFromKnot);
    std::optional<int> startYear;
    if (const std::optional<std::string> year = XText(event, knotprop::StartYear)) {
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
        notesBytes_ += imported.notes.size();
        reading_.events.push_back(std::move(imported));
        reading_.moments.push_back(dates.type == Appointment && rows.size() == 1 ? utcMinute : std::nullopt);
    }
}

// The second pass: the calendar's lines unfolded, each VEVENT parsed alone by libical beside
// the file's time zones, read into rows and freed before the next one.
class CalendarStream {
public:
    // zones stays owned by the caller and has to outlive this object, as each event is placed in
    // it for a time.
    CalendarStream(CalendarReading& reading, icalcomponent* zones) : reader_(reading), zones_(zones) {}

    // The error text, or empty.
    std::string Read(std::istream& in) {
        ContentLines lines(in, MaxCalendarLine, MaxEventBytes);
        std::string line;
        std::size_t number = 0;
        while (lines.Next(line, number)) {
            if (std::string error = Take(line, number); !error.empty()) return error;
            if (reader_.rows() > MaxImportRows)
                return "it would add more than " + std::to_string(MaxImportRows) + " events";
            if (reader_.notesBytes() > MaxImportNotesBytes) return "the notes of its events pass 32 MB";
        }
        reader_.Finish();
        return {};
    }

private:
    // One logical line, from physical line number on.
    std::string Take(const std::string& line, std::size_t number) {
        const std::string_view content = Trimmed(line);
        if (content.empty() || EmptyProperty(line)) return {};
        const bool begin = StartsNoCase(content, "BEGIN:"), end = StartsNoCase(content, "END:");
        if (begin) ++depth_;
        if (depth_ == 2 && begin && StartsNoCase(content, "BEGIN:VEVENT")) {
            event_.Clear();
            inEvent_ = true;
        }
        if (inEvent_) {
            event_.Add(line, number);
            if (event_.text.size() > MaxEventBytes)
                return "its event at line " + std::to_string(event_.numbers.front()) + " is larger than 4 MB";
        } else if (depth_ == 1 && !begin && !end) {
            // A property of the calendar itself: checked as libical reads it.
            if (std::string fault = LineFault(line, "VCALENDAR"); !fault.empty())
                return "line " + std::to_string(number) + " " + fault;
        }
        if (end) {
            if (depth_ == 2 && inEvent_) {
                inEvent_ = false;
                if (std::string error = ReadOneEvent(); !error.empty()) return error;
            }
            --depth_;
        }
        return {};
    }

    std::string ReadOneEvent() {
        IcalComponentPtr event(icalparser_parse_string(event_.text.c_str()));
        if (!event || icalcomponent_isa(event.get()) != ICAL_VEVENT_COMPONENT)
            return "its event at line " + std::to_string(event_.numbers.front()) + " is not complete";
        if (HasParseError(event.get())) return ComponentFault(event_.text, event_.numbers, "VEVENT", "its event");
        event_.Clear();
        // Beside the zones while it is read, so that its TZIDs find them.
        icalcomponent_add_component(zones_, event.get());
        reader_.ReadEvent(event.get());
        icalcomponent_remove_component(zones_, event.get());
        return {};
    }

    Reader reader_;
    icalcomponent* zones_;
    int depth_ = 0;
    bool inEvent_ = false;
    ComponentText event_;
};

CalendarReading ReadStream(std::istream& in) {
    PrepareIcalLibrary();
    CalendarReading reading;
    std::vector<ComponentText> zoneTexts;
    std::size_t events = 0;
    reading.error = CheckText(in, zoneTexts, events);
    if (!reading.error.empty()) return reading;
    // Room for a row an event (most give one), so the list does not grow by copies.
    reading.events.reserve(std::min(events, MaxImportRows));
    reading.moments.reserve(std::min(events, MaxImportRows));
    // The file's time zones, checked, in one calendar that each event joins while it is read.
    const IcalComponentPtr zones(icalcomponent_new_vcalendar());
    for (const ComponentText& text : zoneTexts) {
        IcalComponentPtr zone(icalparser_parse_string(text.text.c_str()));
        if (!zone || icalcomponent_isa(zone.get()) != ICAL_VTIMEZONE_COMPONENT) {
            reading.error = "its time zone at line " + std::to_string(text.numbers.front()) + " is not complete";
            return reading;
        }
        if (HasParseError(zone.get())) {
            reading.error = ComponentFault(text.text, text.numbers, "VTIMEZONE", "its time zone");
            return reading;
        }
        if (const std::string fault = ZoneFault(zone.get()); !fault.empty()) {
            reading.error = fault;
            return reading;
        }
        icalcomponent_add_component(zones.get(), zone.release());
    }
    in.clear();
    in.seekg(0);
    if (!in) {
        reading.error = "it cannot be read again";
        return reading;
    }
    CalendarStream stream(reading, zones.get());
    reading.error = stream.Read(in);
    if (reading.error.empty() && in.bad()) reading.error = "it cannot be read";
    if (!reading.error.empty()) {
        reading.events.clear();
        reading.moments.clear();
        reading.lines.clear();
        reading.exact = reading.changed = reading.skipped = 0;
    }
    return reading;
}

}  // namespace

CalendarReading ReadCalendar(std::string_view text) {
    // The text is copied into a stream that can be rewound for the second pass.
    std::istringstream in{std::string(text)};
    return ReadStream(in);
}

CalendarReading ReadCalendarFile(const std::string& path) {
    CalendarReading reading;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        reading.error = error || !std::filesystem::exists(path, error) ? "no such file" : "it is not a file";
        return reading;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > MaxImportBytes) {
        reading.error = std::string("it is larger than ") + MaxImportText;
        return reading;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reading.error = std::string("cannot be read: ") + std::strerror(errno);
        return reading;
    }
    return ReadStream(file);
}

std::string CalendarImportSummary(const CalendarReading& reading, const ImportOutcome& outcome,
                                  std::string_view listName) {
    // The last three figures count the file's VEVENTs and not rows: a three-day event is one of
    // them, although it may have given three rows.
    return std::to_string(outcome.added) + (outcome.added == 1 ? " event" : " events") + " added to " +
           std::string(listName) + ", " + std::to_string(outcome.alreadyThere) + " already there; " +
           std::to_string(reading.exact) + " stored exactly, " + std::to_string(reading.changed) +
           " stored differently, " + std::to_string(reading.skipped) + " skipped";
}

}  // namespace knot
