// Fixture of the list builder tests: a fixed clock, a private KNOT.INI, fresh builder state.
#pragma once

#include "MemoryEventRows.h"
#include "core/ComingList.h"
#include "core/Dates.h"
#include "core/HeaderLine.h"
#include "core/Wording.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

namespace knot {
// Dates in test failures as year-month-day.
inline void PrintTo(const OccurrenceDate& date, std::ostream* out) {
    *out << date.year << "-" << date.month << "-" << date.day;
}
}  // namespace knot

namespace knottest {

struct Day {
    int year, month, day;
};

// A calendar date as yyyy-mm-dd.
inline std::string DateString(std::chrono::sys_days date) {
    const std::chrono::year_month_day ymd{date};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    return text;
}

class ComingListTest : public ::testing::Test {
protected:
    testsupport::ScopedProcessState state_;

    // Sets the clock to the day (09:41) and the ViewedDay to it, or to viewed when given.
    static void SetToday(Day today, std::optional<knot::MonthDay> viewed = std::nullopt) {
        platform::SetClockForTesting(platform::LocalTime{today.year, today.month, today.day, 9, 41, 0});
        knot::SetViewedDayToToday();
        if (viewed) knot::SetViewedDay(viewed->month, viewed->day);
    }
    static void SetSetting(const char* key, const std::string& value) {
        platform::WriteProfileText(platform::KnotSection, key, value);
    }

    // The list as text: one line per list line as every view words it (ListedLineText), with
    // " [H]" after holiday rows, then a line of the recorded values.
    static std::string Render(const knot::BuildResult& result, MemoryEventRows& rows) {
        std::string text;
        for (int i = 0; i < knot::LineCount(result.list); ++i) {
            const knot::ListItem& line = result.list[i];
            text += knot::ListedLineText(rows, line, result.daysAhead);
            text += knot::IsEventLine(line) && line.fromHoliday ? " [H]\n" : "\n";
        }
        text += "selection=" + std::to_string(result.selection) +
                " today=" + std::to_string(knot::TodayCount()) +
                " events=" + std::to_string(knot::EventLineCount()) +
                " hasEvents=" + std::to_string(knot::TodayHasEvents()) +
                " weekday=" + std::to_string(knot::ViewedWeekday()) +
                (result.occurrencesLost ? " lost" : "");
        return text;
    }

    testsupport::ScopedConfigHome config_;
};

}  // namespace knottest
