// Fixture of the calendar exchange tests: a program directory, a private KNOT.INI, a fixed clock
// (Friday 8 May 2026, 09:41) and a time zone of the test's choice.
#pragma once

#include "core/MemoryEventRows.h"
#include "core/Dates.h"
#include "platform/Clock.h"
#include "storage/EventsFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace exchangetest {

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        knot::SetProgramDirectory(dir_.path());
        platform::SetClockForTesting(platform::LocalTime{2026, 5, 8, 9, 41, 0});
        knot::SetViewedDayToToday();
        SetZone("UTC");
    }
    void TearDown() override { ::tzset(); }

    // The process's time zone, as TZ names it.
    void SetZone(const std::string& zone) {
        zone_.reset();
        zone_.emplace("TZ", zone);
        ::tzset();
    }

    testsupport::ScopedProcessState state_;
    testsupport::TempDir dir_;
    testsupport::ScopedConfigHome config_;
    std::optional<testsupport::ScopedEnv> zone_;
};

// "NAME|EVENT|TYPE DAY MONTH MINUTES HOURS STARTYR|notes" of a record and its notes.
inline std::string Describe(const knot::EventRecord& r, const std::string& notes = "") {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "%g %g %g %g %g %g", r.TYPE, r.DAY, r.MONTH, r.MINUTES, r.HOURS,
                  r.STARTYR);
    return std::string(r.NAME) + "|" + r.EVENT + "|" + numbers + "|" + notes;
}

// The calendar text with its folded lines joined and its line ends made "\n".
inline std::string Unfolded(const std::string& calendar) {
    std::string text;
    for (std::size_t i = 0; i < calendar.size(); ++i) {
        if (calendar[i] == '\r') continue;
        if (calendar[i] == '\n' && i + 1 < calendar.size() && (calendar[i + 1] == ' ' || calendar[i + 1] == '\t')) {
            ++i;
            continue;
        }
        text += calendar[i];
    }
    return text;
}

// The lines of text that begin with one of the given property names.
inline std::string LinesOf(const std::string& text, std::initializer_list<const char*> names) {
    std::string lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        for (const char* name : names) {
            const std::string prefix(name);
            if (line.rfind(prefix, 0) == 0 && line.size() > prefix.size() &&
                (line[prefix.size()] == ':' || line[prefix.size()] == ';')) {
                lines += line + "\n";
                break;
            }
        }
        at = end + 1;
    }
    return lines;
}

}  // namespace exchangetest
