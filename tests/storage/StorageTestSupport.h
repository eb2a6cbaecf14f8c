// Helpers of the storage tests: a program directory with its own KNOT.INI, byte views, events.
#pragma once

#include "support/EventFixtures.h"
#include "core/EventRecord.h"
#include "platform/Clock.h"
#include "storage/EventsFiles.h"
#include "support/TestSupport.h"

#include <csignal>
#include <cstdio>
#include <string>

#include <sys/resource.h>

namespace storagetest {

// A temporary program directory and settings file; the clock is fixed at 7 May 2025, 10:00.
class ProgramDirFixture {
public:
    ProgramDirFixture() {
        knot::SetProgramDirectory(dir.path());
        platform::SetClockForTesting(platform::LocalTime{2025, 5, 7, 10, 0, 0});
    }
    std::string file(const std::string& name) const { return dir.file(name); }

    testsupport::ScopedProcessState state;
    testsupport::TempDir dir;
    testsupport::ScopedConfigHome config;
    testsupport::ScopedEnv tz{"TZ", "UTC"};
    testsupport::ScopedEnv lang{"LANG", "C.UTF-8"};
};

// Bytes as lower-case hex pairs separated by blanks.
inline std::string Hex(const std::string& bytes, std::size_t from = 0, std::size_t count = std::string::npos) {
    std::string out;
    if (from >= bytes.size()) return out;
    count = std::min(count, bytes.size() - from);
    for (std::size_t i = 0; i < count; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[from + i]));
        if (!out.empty()) out += ' ';
        out += pair;
    }
    return out;
}

inline std::string LeftPad(const std::string& text, std::size_t width) {
    return std::string(width - std::min(width, text.size()), ' ') + text;
}
inline std::string RightPad(const std::string& text, std::size_t width) {
    return text + std::string(width - std::min(width, text.size()), ' ');
}

inline knot::EventRecord MakeEvent(const std::string& name, const std::string& event, double type, double day,
                                   double month, double minutes = 0, double hours = 0, double startYear = 0) {
    return testsupport::EventRow(name, event, type, day, month, minutes, hours, startYear);
}

// "NAME|EVENT|TYPE DAY MONTH MINUTES HOURS STARTYR|NOTES-block" of a record.
inline std::string Describe(const knot::EventRecord& r) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "%g %g %g %g %g %g", r.TYPE, r.DAY, r.MONTH, r.MINUTES, r.HOURS,
                  r.STARTYR);
    return std::string(r.NAME) + "|" + r.EVENT + "|" + numbers + "|" + std::to_string(r.NOTES);
}

// Appends an event with notes to the current events list; returns its row number.
inline int AddEvent(const knot::EventRecord& event, const std::string& notes) {
    int n = knot::AppendEvent();
    if (n < 1) return n;
    knot::EventRecord copy = event;
    knot::NotesBuffer buffer = notes;
    knot::WriteEvent(n, copy, &buffer);
    return n;
}

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

}  // namespace storagetest
