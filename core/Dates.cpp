// Dates and times of the reminder: the viewed day, the two-year day count, date and time texts.
#include "core/Dates.h"

#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/ProcessState.h"
#include "platform/Profile.h"
#include "platform/Text.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>

namespace knot {
namespace {

namespace chr = std::chrono;

// The viewed day; empty until someone sets it, and then it follows the clock's today.
std::mutex viewedMutex;
std::optional<MonthDay> viewedDay;
const platform::ProcessStateReset viewedDayReset(
    "viewed day",
    [] {
        std::lock_guard<std::mutex> guard(viewedMutex);
        viewedDay.reset();
    },
    [] {
        std::lock_guard<std::mutex> guard(viewedMutex);
        return viewedDay ? std::to_string(viewedDay->month) + "/" + std::to_string(viewedDay->day) : std::string("today");
    });

constexpr const char* kWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// Dates handed to the calendar library stay within four-digit years.
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

int Saturate(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

MonthDay Today() {
    const platform::LocalTime now = platform::Now();
    return {now.month, now.day};
}

// Sum of the lengths of the first (month - 1) months of the year; month 13 gives the whole year.
// Months before 1 count as none and months past 13 as 13. February is taken as 28 days in the
// table and mended by FebruaryLength, so the year's own length decides.
int DaysBeforeMonth(int month, int year) {
    static constexpr int before[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    month = std::clamp(month, 0, 13);
    return before[month] + (month > 2 ? FebruaryLength(year) - 28 : 0);
}

}  // namespace

// ---- The viewed day -------------------------------------------------------------------------

MonthDay ViewedDay() {
    {
        std::lock_guard<std::mutex> guard(viewedMutex);
        if (viewedDay) return *viewedDay;
    }
    return Today();
}

// A month outside 1..12 is taken as the nearest of them, a day outside the month's length in
// the current year as the nearest day of the month, so the viewed day is always a real date.
void SetViewedDay(int month, int day) {
    month = std::clamp(month, 1, 12);
    day = std::clamp(day, 1, MonthLength(month, CurrentYear()));
    std::lock_guard<std::mutex> guard(viewedMutex);
    viewedDay = MonthDay{month, day};
}

// Fixes the viewed day at today's date: it stays there when midnight passes.
void SetViewedDayToToday() {
    const MonthDay today = Today();
    std::lock_guard<std::mutex> guard(viewedMutex);
    viewedDay = today;
}

bool ViewedDayIsToday() { return ViewedDay() == Today(); }

// ---- The clock ------------------------------------------------------------------------------

int CurrentYear() { return platform::CurrentYear(); }
int CurrentMonth() { return platform::CurrentMonth(); }
int CurrentDay() { return platform::CurrentDay(); }
int CurrentHour() { return platform::CurrentHour(); }
int CurrentMinute() { return platform::CurrentMinute(); }

// ---- Calendar arithmetic --------------------------------------------------------------------

// The calendar library carries a day past the month's end into the following months. A year
// outside 1..9999 is taken as the nearer of them, a month outside 1..12 as the nearest.
int TrueWeekday(int year, int month, int day) {
    const chr::year_month_day first{chr::year{std::clamp(year, kFirstYear, kLastYear)},
                                    chr::month{static_cast<unsigned>(std::clamp(month, 1, 12))},
                                    chr::day{1}};
    const chr::sys_days date = chr::sys_days{first} + chr::days{std::int64_t{day} - 1};
    return static_cast<int>(chr::weekday{date}.c_encoding());
}

// The Gregorian rule: every fourth year, except the years of a century that 400 does not divide.
int FebruaryLength(int year) {
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return leap ? 29 : 28;
}

// A month outside 1..12 has no days (0), so no day of it passes a length check.
int MonthLength(int month, int year) {
    switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
        case 4: case 6: case 9: case 11: return 30;
        case 2: return FebruaryLength(year);
        default: return 0;
    }
}

int DayOfYear(int month, int day, int year) { return day + DaysBeforeMonth(month, year); }

// A month outside 1..12 counts as the nearest of them; the day is added as it is, so day 0
// or day 40 give the number just before or well after the month. The result saturates at the
// limits of int.
ViewPoint CurrentViewPoint() { return {ViewedDay(), CurrentYear()}; }

int DayNumber(int month, int day, int year) { return DayNumber(CurrentYear(), month, day, year); }

int DayNumber(int current, int month, int day, int year) {
    month = std::clamp(month, 1, 12);
    std::int64_t number = day;
    if (year > current) {
        // The whole current year, then the months of the next year.
        number += DaysBeforeMonth(13, current) + DaysBeforeMonth(month, current + 1);
    } else {
        number += DaysBeforeMonth(month, current);
    }
    return Saturate(number);
}

// The date is normalised as the calendar does it: months beyond 12 or below 1 carry into the
// following or earlier years (13 is January of the next year, 0 December of the one before),
// and days beyond the month's length or below 1 carry into the following or earlier months
// (30 February is 1 or 2 March, day 0 the last day of the month before). A year outside
// 1..9999 is taken as the nearer of them, and a result outside those years is held at
// 1 January 1 or 31 December 9999.
DateInfo MakeDateInfo(int month, int day, int year) {
    const std::int64_t months = std::int64_t{std::clamp(year, kFirstYear, kLastYear)} * 12 + month - 1;
    const std::int64_t y = (months >= 0 ? months : months - 11) / 12;
    const int m = static_cast<int>(months - y * 12) + 1;

    const chr::sys_days lowest{chr::year{kFirstYear} / chr::January / 1};
    const chr::sys_days highest{chr::year{kLastYear} / chr::December / 31};
    chr::sys_days date;
    if (y < kFirstYear) {
        date = lowest;
    } else if (y > kLastYear) {
        date = highest;
    } else {
        const chr::sys_days first{chr::year{static_cast<int>(y)} / chr::month{static_cast<unsigned>(m)} / 1};
        // Both bounds are a few million days away; int64 keeps the sum exact before clamping.
        const std::int64_t count = std::int64_t{first.time_since_epoch().count()} + day - 1;
        date = chr::sys_days{chr::days{std::clamp<std::int64_t>(count, lowest.time_since_epoch().count(),
                                                                highest.time_since_epoch().count())}};
    }

    const chr::year_month_day ymd{date};
    DateInfo info;
    info.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    info.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    info.year = static_cast<int>(ymd.year());
    info.dayNumber = DayNumber(info.month, info.day, info.year);
    info.weekday = static_cast<int>(chr::weekday{date}.c_encoding()) + 1;
    return info;
}

int OccurrenceYear(const ViewPoint& at, int month, int day) {
    const bool onOrAfter = month > at.viewed.month || (month == at.viewed.month && day >= at.viewed.day);
    return onOrAfter ? at.year : at.year + 1;
}

int OccurrenceYear(int month, int day) { return OccurrenceYear(CurrentViewPoint(), month, day); }

OccurrenceDate InOccurrenceYear(const ViewPoint& at, int month, int day) {
    return {month, day, OccurrenceYear(at, month, day)};
}

OccurrenceDate InOccurrenceYear(int month, int day) { return InOccurrenceYear(CurrentViewPoint(), month, day); }

WindowState WindowStatus(const DateInfo& viewed, int month, int day, int daysAhead) {
    return WindowStatus(viewed, InOccurrenceYear(month, day), daysAhead);
}

// The day count spans the current and the next year only: a date of another year is in no window.
WindowState WindowStatus(const DateInfo& viewed, const OccurrenceDate& date, int daysAhead) {
    return WindowStatus(CurrentYear(), viewed, date, daysAhead);
}

WindowState WindowStatus(int current, const DateInfo& viewed, const OccurrenceDate& date, int daysAhead) {
    const auto [month, day, year] = date;
    if (month < 1 || month > 12 || day < 1 || day > MonthLength(month, year)) return NotInWindow;
    if (year != current && year != current + 1) return NotInWindow;
    const std::int64_t n = DayNumber(current, month, day, year);
    const std::int64_t r = DayNumber(current, viewed.month, viewed.day, viewed.year);
    if (n == r) return OnViewedDay;
    if (r < n && n <= r + daysAhead) return Coming;
    return NotInWindow;
}

bool IsRealDate(const OccurrenceDate& date) {
    return date.year >= kFirstYear && date.year <= kLastYear && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= MonthLength(date.month, date.year);
}

namespace {
chr::sys_days SysDaysOf(const OccurrenceDate& date) {
    return chr::sys_days{chr::year{date.year} / chr::month{static_cast<unsigned>(date.month)} /
                         chr::day{static_cast<unsigned>(date.day)}};
}
}  // namespace

OccurrenceDate DaysAfter(const OccurrenceDate& date, int n) {
    const chr::year_month_day later{SysDaysOf(date) + chr::days{n}};
    return {static_cast<int>(static_cast<unsigned>(later.month())), static_cast<int>(static_cast<unsigned>(later.day())),
            static_cast<int>(later.year())};
}

int DaysBetween(const OccurrenceDate& a, const OccurrenceDate& b) {
    return static_cast<int>((SysDaysOf(b) - SysDaysOf(a)).count());
}

// Each step crosses at most one month boundary. A count of 0 or less leaves the date alone, a
// count above 28 is taken in steps of at most 28 days (a count is held at 731, two years), and
// a month outside 1..12 is left alone: it has no length to step through.
MonthDay AddDays(const ViewPoint& at, MonthDay date, int n) {
    if (date.month < 1 || date.month > 12 || n <= 0) return date;
    int remaining = std::min(n, 731);
    while (remaining > 0) {
        const int step = std::min(remaining, 28);
        remaining -= step;
        const int length = MonthLength(date.month, OccurrenceYear(at, date.month, date.day));
        const std::int64_t sum = std::int64_t{date.day} + step;
        if (sum > length) {
            date.month = date.month == 12 ? 1 : date.month + 1;
            date.day = Saturate(sum - length);
        } else {
            date.day = static_cast<int>(sum);
        }
    }
    return date;
}

void AddDays(int& month, int& day, int n) {
    const MonthDay date = AddDays(CurrentViewPoint(), {month, day}, n);
    month = date.month;
    day = date.day;
}

// A weekday outside 0..6 matches no day: the viewed day is returned.
MonthDay FirstWeekdayOnOrAfter(int weekday) { return FirstWeekdayOnOrAfter(CurrentViewPoint(), weekday); }

MonthDay FirstWeekdayOnOrAfter(const ViewPoint& at, int weekday) {
    if (weekday < 0 || weekday > 6) return at.viewed;
    MonthDay date = at.viewed;
    // Seven consecutive days hold every weekday, so at most six steps are needed.
    for (int step = 0; step < 6; ++step) {
        if (TrueWeekday(OccurrenceYear(at, date.month, date.day), date.month, date.day) == weekday) break;
        date = AddDays(at, date, 1);
    }
    return date;
}

MonthDay FirstFortnightOnOrAfter(int month, int day) {
    return FirstFortnightOnOrAfter(CurrentViewPoint(), month, day);
}

MonthDay FirstFortnightOnOrAfter(const ViewPoint& at, int month, int day) {
    const int year = at.year;
    const DateInfo anchor = MakeDateInfo(month, day, year);
    const std::int64_t a = DayNumber(year, anchor.month, anchor.day, anchor.year);
    const std::int64_t r = DayNumber(year, at.viewed.month, at.viewed.day, year);
    // The smallest a + 14k not below r; it lies in r .. r + 13.
    const std::int64_t behind = r - a;
    const std::int64_t k = behind >= 0 ? (behind + 13) / 14 : -((-behind) / 14);
    std::int64_t count = a + 14 * k;

    MonthDay result{1, 0};
    int spanYear = year;
    while (count > MonthLength(result.month, spanYear)) {
        count -= MonthLength(result.month, spanYear);
        if (result.month == 12) {
            result.month = 1;
            ++spanYear;
        } else {
            ++result.month;
        }
    }
    result.day = static_cast<int>(count);
    return result;
}

// ---- Texts ----------------------------------------------------------------------------------

char DateSeparator() {
    const char separator = settings::Datesep.First();
    return separator == '\0' ? ' ' : separator;
}

std::string DateText(int month, int day) {
    const bool dayFirst = settings::Datetyp.First() == '2';
    const char separator = DateSeparator();
    const int first = dayFirst ? day : month, second = dayFirst ? month : day;
    if (first >= 0 && first <= 99 && second >= 0 && second <= 99) {
        const char text[5] = {static_cast<char>('0' + first / 10), static_cast<char>('0' + first % 10), separator,
                              static_cast<char>('0' + second / 10), static_cast<char>('0' + second % 10)};
        return std::string(text, 5);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02d%c%02d", first, separator, second);
    return text;
}

std::string TodayDateText() {
    const platform::LocalTime now = platform::Now();
    return DateText(now.month, now.day) + DateSeparator() + std::to_string(now.year);
}

std::string DateTextWithYear(int month, int day) {
    return DateText(month, day) + DateSeparator() + std::to_string(OccurrenceYear(month, day));
}

std::string WeekdayName(int index) {
    if (index < 0 || index > 6) return {};
    return kWeekdayNames[index];
}

int WeekdayIndex(std::string_view name) {
    for (int i = 0; i < 7; ++i)
        if (platform::SameNoCase(name, kWeekdayNames[i])) return i;
    return 0;
}

std::string WeekdayNameOf(int month, int day) {
    if (month < 1 || month > 12 || day < 1) return {};
    const int year = OccurrenceYear(month, day);
    if (day > MonthLength(month, year)) return {};
    return WeekdayName(TrueWeekday(year, month, day));
}

// Negative numbers have no two-digit form either: they give an empty text.
std::string TwoDigits(int n) {
    if (n >= 100 || n < 0) return {};
    std::string text = std::to_string(n);
    if (n < 10) text.insert(text.begin(), '0');
    return text;
}

// Hours 12 and 24 are both noon's hour and read "12:..pm"; 0 is midnight's, "00:..am".
std::string TimeText(int hour, int minute) {
    const bool afternoon = hour >= 12;
    const int shown = hour >= 13 ? hour - 12 : hour;
    return TwoDigits(shown) + ":" + TwoDigits(minute) + (afternoon ? "pm" : "am");
}

namespace {

// The text of a time with the periods and blanks of "p. m." dropped, upper case.
std::string Squeezed(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '.' || c == ' ' || c == '\t') continue;
        out += platform::UpperAsciiLetter(c);
    }
    return out;
}

// Reads "AM", "PM", "A", "P" (periods and blanks already gone) at the end of a time; 0 when
// none, 1 for am, 2 for pm, -1 for anything else.
int Meridiem(std::string_view rest) {
    if (rest.empty()) return 0;
    if (rest == "AM" || rest == "A") return 1;
    if (rest == "PM" || rest == "P") return 2;
    return -1;
}

}  // namespace

std::optional<ClockTime> ReadClockTime(std::string_view typed) {
    const std::string text(platform::TrimView(typed));
    const std::string squeezed = Squeezed(text);
    if (squeezed.empty()) return ClockTime{0, 0};
    if (squeezed == "NOON" || squeezed == "MIDDAY") return ClockTime{12, 0};
    if (squeezed == "MIDNIGHT") return ClockTime{0, 0};
    std::size_t at = 0;
    const auto digits = [&](std::string& out) {
        out.clear();
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') out += text[at++];
    };
    std::string hourDigits, minuteDigits;
    digits(hourDigits);
    if (hourDigits.empty() || hourDigits.size() > 2) return std::nullopt;
    if (at < text.size() && std::string_view(":.hH-").find(text[at]) != std::string_view::npos) {
        // "8:5" is 8:05; after the other separators the minute has its two digits
        const bool colon = text[at++] == ':';
        digits(minuteDigits);
        if (minuteDigits.size() != 2 && !(colon && minuteDigits.size() == 1)) return std::nullopt;
    } else {
        // "10 15", a minute after a blank
        std::size_t blank = at;
        while (blank < text.size() && text[blank] == ' ') ++blank;
        if (blank > at && blank < text.size() && text[blank] >= '0' && text[blank] <= '9') {
            at = blank;
            digits(minuteDigits);
            if (minuteDigits.size() != 2) return std::nullopt;
        }
    }
    const int meridiem = Meridiem(Squeezed(std::string_view(text).substr(at)));
    if (meridiem < 0) return std::nullopt;
    int hour = std::stoi(hourDigits);
    const int minute = minuteDigits.empty() ? 0 : std::stoi(minuteDigits);
    if (minute > 59) return std::nullopt;
    if (meridiem == 0) {
        if (hour > 23) return std::nullopt;
    } else {
        // "00:30am", as the time text shows midnight's hour, is 0:30 too
        if (hour > 12 || (hour == 0 && meridiem == 2)) return std::nullopt;
        if (meridiem == 1 && hour == 12) hour = 0;
        if (meridiem == 2 && hour != 12) hour += 12;
    }
    return ClockTime{hour, minute};
}

void ParseTime(std::string& text, int& hour, int& minute) {
    UpperAscii(text);
    text = platform::TrimmedText(text);
    if (const std::optional<ClockTime> time = ReadClockTime(text)) {
        hour = time->hour;
        minute = time->minute;
        return;
    }
    // Anything else as far as it goes: the number it starts with, the one after the first
    // separator, and a "PM" anywhere as the afternoon (12 stays 12).
    const std::size_t separator = text.find_first_of(":-/ ");
    std::int64_t h = platform::LeadingNumber(text);
    const bool pm = text.find("PM") != std::string::npos;
    if (pm && h < 12) h += 12;
    if (text.find("AM") != std::string::npos && h == 12) h = 0;
    hour = Saturate(h);
    minute = separator != std::string::npos && separator > 0
                 ? platform::LeadingNumber(std::string_view(text).substr(separator + 1))
                 : 0;
}

void UpperAscii(std::string& text) { platform::UpperAsciiInPlace(text); }

void UpperAscii(char* text) {
    if (text == nullptr) return;
    for (; *text != '\0'; ++text) *text = platform::UpperAsciiLetter(*text);
}

}  // namespace knot
