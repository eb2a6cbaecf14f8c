// The coming-events list builder and the values each build records.
#include "core/ComingList.h"

#include "core/CalendarDayMap.h"
#include "core/Dates.h"
#include "core/Occurrences.h"
#include "core/Settings.h"
#include "core/Wording.h"
#include "platform/Clock.h"
#include "platform/ProcessState.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace knot {
namespace {

struct RecordedValues {
    int todayCount = 0;
    int eventLineCount = 0;
    int viewedWeekday = 0;
    bool missedOffered = false;
    std::vector<MissedAppointment> missed;
};

RecordedValues& Recorded() {
    static RecordedValues values;
    return values;
}

// One entry of the coming part before it is merged into the list.
struct ScratchEntry {
    int code = EndOfList;
    int month = 0;
    int key = 0;
    int day = 0;
    bool generated = false;
    bool fromHoliday = false;
    bool heading = false;
    int year = 0;  // the year the date falls in
};
using Scratch = std::array<ScratchEntry, ComingListSize>;

// Coming entries are taken while the scratch index is below this; at most 997 events fit.
constexpr int ScratchTakeLimit = 998;

bool ValidMonthDay(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }

// The whole pass over the rows, with its counters.
class Builder {
public:
    Builder(EventRows& rows, BuildResult& result) : rows_(rows), result_(result) {}

    void Run();

private:
    void ReadSettings();
    void VisitRow(int row, bool holiday);
    void RollOver(EventRecord& record, int row, bool inMemoryOnly);
    void CollectMissed(const EventRecord& record, int row);
    void VisitCandidates(const EventRecord& record, int row, bool holiday, bool roomForComing);
    void VisitSeries(OccurrenceDate first, int step, int row, bool holiday, bool roomForComing, bool onlyToday);
    WindowState TryCandidate(const OccurrenceDate& date, int row, bool holiday, bool roomForComing);
    void AddToday(int row, bool holiday, int month, int day);
    void AddComing(int row, bool holiday, const OccurrenceDate& date, bool generated);
    void SortComing();
    void Merge();

    EventRows& rows_;
    BuildResult& result_;
    Scratch scratch_{};
    MonthDay viewedDay_{};
    DateInfo viewed_{};
    int currentYear_ = 0;
    bool isToday_ = false;
    int daysAhead_ = 21;
    std::optional<OccurrenceDate> lastRun_;
    bool collectMissed_ = false;
    int today_ = 0;    // today's lines so far (t)
    int scratchIndex_ = 1;  // last scratch index used (s)
    bool changed_ = false;
    bool lost_ = false;
};

void Builder::ReadSettings() {
    daysAhead_ = settings::DaysAhead.Number();
    result_.daysAhead = daysAhead_;
    result_.soundEnabled = settings::SoundOn.IsOne();
    lastRun_ = LastRunDate();
}

void Builder::Run() {
    const int eventRows = std::max(0, rows_.EventCount());
    const int holidayRows = std::max(0, rows_.HolidayCount());

    RecordedValues& recorded = Recorded();
    currentYear_ = CurrentYear();
    viewedDay_ = ViewedDay();
    viewed_ = MakeDateInfo(viewedDay_.month, viewedDay_.day, currentYear_);
    recorded.viewedWeekday = viewed_.weekday;
    isToday_ = ViewedDayIsToday();
    ReadSettings();

    result_.list.fill(ListItem{});
    scratch_.fill(ScratchEntry{});
    scratch_[0].code = BlankSeparator;
    scratch_[0].heading = true;
    scratch_[1].heading = true;  // its code is filled in after the pass
    ClearCalendarDayMap();

    const ListMode mode = ListModeOf(rows_.CurrentListName());
    if (mode != ListMode::Events) {
        const bool archive = mode == ListMode::Archive;
        result_.mode = mode;
        result_.list[0].code = archive ? ViewingArchiveLine : ViewingHolidaysLine;
        result_.list[0].heading = true;
        return;
    }

    collectMissed_ = !recorded.missedOffered && isToday_;
    // A build that collects replaces what an earlier build of the run collected, so the same
    // appointment is never offered twice.
    if (collectMissed_) recorded.missed.clear();

    for (int i = 0; i < eventRows + holidayRows; ++i) {
        const bool holiday = i >= eventRows;
        VisitRow(holiday ? i - eventRows : i, holiday);
    }
    recorded.todayCount = today_;

    SortComing();

    result_.list[0].code = today_ > 0 ? TodayHeading : NothingTodayHeading;
    result_.list[0].heading = true;
    if (today_ > 0) {
        result_.selection = 1;
        // The day listed in today's part has events.
        MarkCalendarDay(viewedDay_.month, viewedDay_.day, currentYear_);
    }
    scratch_[1].code = scratchIndex_ > 1 ? ComingHeading : NothingComingHeading;

    Merge();

    if (changed_ && rows_.RowsWritable()) {
        result_.turnOverWritten = true;
        result_.settingsNotWritten = !settings::TurnOver.Write(currentYear_);
    }
    result_.occurrencesLost = lost_;
}

void Builder::VisitRow(int row, bool holiday) {
    EventRecord record;
    const bool read = holiday ? rows_.ReadHoliday(row + 1, record, nullptr)
                              : rows_.ReadEvent(row + 1, record, nullptr);
    if (!read) return;  // a cleared record, which yields no line

    // Another day lists what that day will: its fortnights are rolled into the year as well,
    // in memory only (the table is written by a build of today).
    if (HasType(record.TYPE, EveryOtherWeek) && record.STARTYR != currentYear_) {
        RollOver(record, row, holiday || !isToday_);
    }

    const int month = FieldNumber(record.MONTH);
    const int day = FieldNumber(record.DAY);
    // An nth weekday is dated by its rule too, in the year of each occurrence.
    const bool repeating = IsRepeatingType(record.TYPE) || HasType(record.TYPE, NthDayOfMonth);
    const ViewPoint at{viewedDay_, currentYear_};
    // An appointment falls on its own date, year included; any other event on its month and
    // day in their next occurrence.
    const OccurrenceDate date = IsAppointment(record) ? OccurrenceDate{month, day, FieldNumber(record.STARTYR)}
                                                      : InOccurrenceYear(at, month, day);
    WindowState status = repeating ? Coming : WindowStatus(currentYear_, viewed_, date, daysAhead_);

    if (HasType(record.TYPE, Appointment) && collectMissed_) CollectMissed(record, row);

    if (status == OnViewedDay) {
        AddToday(row, holiday, 0, 0);
        if (HasType(record.TYPE, Appointment) && isToday_) {
            record.TYPE = MarkedAppointment;
            if (!holiday) rows_.WriteEvent(row + 1, record, nullptr);
        }
        // A look-ahead of a whole year reaches the same day of the next year as well.
        const OccurrenceDate nextYear{month, day, currentYear_ + 1};
        if (!IsAppointment(record) && WindowStatus(currentYear_, viewed_, nextYear, daysAhead_) == Coming) {
            if (scratchIndex_ < ScratchTakeLimit) {
                AddComing(row, holiday, nextYear, false);
            } else {
                lost_ = true;
            }
        }
    }
    if (status == Coming) {
        const bool roomForComing = scratchIndex_ < ScratchTakeLimit;
        if (repeating) {
            VisitCandidates(record, row, holiday, roomForComing);
        } else if (roomForComing) {
            AddComing(row, holiday, date, false);
        } else {
            lost_ = true;
        }
    }
}

// Moves an every-other-week row into the current year; unless inMemoryOnly (a holiday row, or a
// build for another day) it is written, read and written without its notes: its NOTES block
// stays, so the notes are kept without a new copy in the memo file.
void Builder::RollOver(EventRecord& record, int row, bool inMemoryOnly) {
    int month = FieldNumber(record.MONTH);
    int day = FieldNumber(record.DAY);
    if (MoveFortnightAnchor(month, day, FieldNumber(record.STARTYR), currentYear_)) {
        record.MONTH = month;
        record.DAY = day;
    }
    record.STARTYR = currentYear_;
    // TurnOver records a roll-over that reached the table: not one of the holiday table, which
    // is never written, nor of another day's build, nor one the table refused (a read-only
    // program directory).
    if (!inMemoryOnly && rows_.WriteEvent(row + 1, record, nullptr) != 0) changed_ = true;
}

void Builder::CollectMissed(const EventRecord& record, int row) {
    if (!IsMissedAppointment(record, lastRun_, {viewedDay_.month, viewedDay_.day, currentYear_})) return;
    Recorded().missed.push_back(
        MissedAppointment{AppointmentLineText(record), FieldNumber(record.DAY), FieldNumber(record.MONTH), row + 1});
}

void Builder::VisitCandidates(const EventRecord& record, int row, bool holiday, bool roomForComing) {
    const int month = FieldNumber(record.MONTH);
    const int day = FieldNumber(record.DAY);
    const ViewPoint at{viewedDay_, currentYear_};
    // Once the coming part is full and an occurrence has been lost, only the candidate that can
    // fall on the ViewedDay matters: it is the first of a weekly or fortnightly series, and the
    // viewed month's one of a monthly or twice-monthly rule.
    const bool onlyToday = !roomForComing && lost_;
    // Monthly and twice-monthly dates of this year and the next: a look-ahead of a year can
    // hold the ViewedDay's date twice.
    const int lastYear = onlyToday ? currentYear_ : currentYear_ + 1;
    const int firstMonth = onlyToday ? viewedDay_.month : 1;
    const int lastMonth = onlyToday ? viewedDay_.month : 12;
    if (HasType(record.TYPE, BiMonthly)) {
        for (int year = currentYear_; year <= lastYear; ++year) {
            for (int m = firstMonth; m <= lastMonth; ++m) {
                TryCandidate({m, 1, year}, row, holiday, roomForComing);
                TryCandidate({m, 15, year}, row, holiday, roomForComing);
            }
        }
    } else if (HasType(record.TYPE, Monthly)) {
        for (int year = currentYear_; year <= lastYear; ++year) {
            for (int m = firstMonth; m <= lastMonth; ++m) TryCandidate({m, day, year}, row, holiday, roomForComing);
        }
    } else if (HasType(record.TYPE, Weekly)) {
        if (day < 0 || day > 6) return;
        const MonthDay first = FirstWeekdayOnOrAfter(at, day);
        VisitSeries(InOccurrenceYear(at, first.month, first.day), 7, row, holiday, roomForComing, onlyToday);
    } else if (HasType(record.TYPE, EveryOtherWeek)) {
        if (!ValidMonthDay(month, day)) return;
        const MonthDay first = FirstFortnightOnOrAfter(at, month, day);
        VisitSeries(InOccurrenceYear(at, first.month, first.day), 14, row, holiday, roomForComing, onlyToday);
    } else if (HasType(record.TYPE, NthDayOfMonth)) {
        // This year's occurrence and next year's: a look-ahead of a year can hold both (today's
        // and the one 364 days on), or only next year's when this year's has passed.
        for (int year = currentYear_; year <= currentYear_ + 1; ++year) {
            if (const std::optional<OccurrenceDate> date = NthWeekdayDate(record, year)) {
                TryCandidate(*date, row, holiday, roomForComing);
            }
        }
    }
}

// Every date of a weekly or fortnightly series from its first one (on or after the ViewedDay)
// on, as long as the window holds it: the dates rise, so the first one past the look-ahead ends
// the series.
void Builder::VisitSeries(OccurrenceDate date, int step, int row, bool holiday, bool roomForComing, bool onlyToday) {
    if (!IsRealDate(date)) return;
    while (TryCandidate(date, row, holiday, roomForComing) != NotInWindow && !onlyToday) {
        date = DaysAfter(date, step);
    }
}

WindowState Builder::TryCandidate(const OccurrenceDate& date, int row, bool holiday, bool roomForComing) {
    const WindowState status = WindowStatus(currentYear_, viewed_, date, daysAhead_);
    switch (status) {
    case OnViewedDay:
        AddToday(row, holiday, viewedDay_.month, viewedDay_.day);
        break;
    case Coming:
        if (roomForComing) {
            AddComing(row, holiday, date, true);
        } else {
            lost_ = true;
        }
        break;
    case NotInWindow:
        break;
    }
    return status;
}

void Builder::AddToday(int row, bool holiday, int month, int day) {
    ++today_;
    if (today_ < ComingListSize) {
        result_.list[today_] = ListItem{row, month, day, holiday, false, currentYear_};
    } else {
        lost_ = true;
    }
}

void Builder::AddComing(int row, bool holiday, const OccurrenceDate& date, bool generated) {
    ++scratchIndex_;
    if (scratchIndex_ >= ComingListSize) {
        lost_ = true;
        return;
    }
    ScratchEntry& entry = scratch_[scratchIndex_];
    entry.code = row;
    entry.month = date.month;
    entry.day = date.day;
    entry.year = date.year;
    entry.generated = generated;
    entry.fromHoliday = holiday;
    MarkCalendarDay(date.month, date.day, date.year);
}

// Date order of the coming part: the key is the month, plus 12 for dates of the next year,
// then the day. Every coming entry takes part (at most 997); the exchange procedure fixes the
// order of entries on the same date.
void Builder::SortComing() {
    int end = 2;
    while (end < ComingListSize && scratch_[end].code != EndOfList) {
        ScratchEntry& entry = scratch_[end];
        entry.key = entry.month + (entry.year != currentYear_ ? 12 : 0);
        ++end;
    }
    for (int p = 2; p < end; ++p) {
        for (int q = p + 1; q < end; ++q) {
            const ScratchEntry& a = scratch_[p];
            const ScratchEntry& b = scratch_[q];
            if (b.key < a.key || (b.key == a.key && b.day < a.day)) std::swap(scratch_[p], scratch_[q]);
        }
    }
}

void Builder::Merge() {
    int k = 0;
    while (k < ComingListSize && result_.list[k].code != EndOfList) ++k;
    if (today_ == 0 && scratchIndex_ > 1) result_.selection = 3;

    int j = 0;
    for (; j < ComingListSize && scratch_[j].code != EndOfList && k < ComingListSize; ++j, ++k) {
        const ScratchEntry& entry = scratch_[j];
        result_.list[k] = ListItem{entry.code, entry.generated ? entry.month : 0,
                                   entry.generated ? entry.day : 0, entry.fromHoliday, entry.heading, entry.year};
    }
    // Only a left-over event entry is a lost occurrence: the separator (entry 0) and the coming
    // heading (entry 1) are not, so a list whose today's part fills it holds all it found.
    const int firstLeftOverEvent = std::max(j, 2);
    if (firstLeftOverEvent < ComingListSize && scratch_[firstLeftOverEvent].code != EndOfList) lost_ = true;

    int events = 0;
    for (int i = 0; i < k; ++i) {
        if (IsEventLine(result_.list[i])) ++events;
    }
    Recorded().eventLineCount = events;
}

}  // namespace

BuildResult BuildComingList(EventRows& rows) {
    // One reading of the clock and the time zone for every date of the build.
    const platform::HeldClock clock;
    BuildResult result;
    Builder(rows, result).Run();
    result.rowsNotRewritten = !rows.RowsWritable();
    rows.EndPass();
    const RecordedValues& recorded = Recorded();
    result.todayCount = recorded.todayCount;
    result.eventLineCount = recorded.eventLineCount;
    result.viewedWeekday = recorded.viewedWeekday;
    return result;
}

std::string TooManyEventsText(int daysAhead) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Knot! can only list 997 events at a time.  There are more coming events in the "
                  "upcoming %d days than are shown right now. ",
                  daysAhead);
    return text;
}

int TodayCount() { return Recorded().todayCount; }
int EventLineCount() { return Recorded().eventLineCount; }
int ViewedWeekday() { return Recorded().viewedWeekday; }
bool TodayHasEvents() { return Recorded().todayCount > 0; }

int LineCount(const ComingList& list) {
    int count = 0;
    while (count < ComingListSize && list[count].code != EndOfList) ++count;
    return count;
}

bool MissedOffered() { return Recorded().missedOffered; }
void SetMissedOffered(bool offered) { Recorded().missedOffered = offered; }
const std::vector<MissedAppointment>& MissedAppointments() { return Recorded().missed; }
void ReleaseMissedAppointments() { Recorded().missed.clear(); Recorded().missed.shrink_to_fit(); }

namespace {
std::string DescribeComingListState() {
    const RecordedValues& r = Recorded();
    const auto& map = CalendarDayMap();
    const auto marked = std::count_if(map.begin(), map.end(), [](std::int16_t v) { return v != 0; });
    return "today " + std::to_string(r.todayCount) + ", lines " + std::to_string(r.eventLineCount) + ", weekday " +
           std::to_string(r.viewedWeekday) + ", missed offered " + std::to_string(r.missedOffered) + ", " +
           std::to_string(r.missed.size()) + " missed, " + std::to_string(marked) + " days marked";
}

const platform::ProcessStateReset comingListReset("list build", ResetComingListState, DescribeComingListState);
}  // namespace

std::optional<OccurrenceDate> LastRunDate() {
    const OccurrenceDate date{settings::LstMo.Number(), settings::LstDa.Number(), settings::LstYe.Number()};
    if (!IsRealDate(date)) return std::nullopt;
    return date;
}

bool IsMissedAppointment(const EventRecord& record, const std::optional<OccurrenceDate>& lastRun,
                         const OccurrenceDate& today) {
    if (!HasType(record.TYPE, Appointment) || !IsRealDate(today)) return false;
    const OccurrenceDate date{FieldNumber(record.MONTH), FieldNumber(record.DAY), FieldNumber(record.STARTYR)};
    if (!IsRealDate(date) || DaysBetween(date, today) <= 0) return false;
    if (!lastRun) return date.year == today.year;
    return DaysBetween(*lastRun, date) > 0;
}

void ResetComingListState() {
    Recorded() = RecordedValues{};
    ClearCalendarDayMap();
}

ListMode ListModeOf(std::string_view listName) {
    std::string name(listName);
    UpperAscii(name);
    if (name.find("KNOTARCH") != std::string::npos) return ListMode::Archive;
    if (name == "HOLIDAY") return ListMode::HolidayList;
    return ListMode::Events;
}

}  // namespace knot
