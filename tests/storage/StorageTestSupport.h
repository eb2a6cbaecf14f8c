// Helpers of the storage tests: a program directory with its own KNOT.INI, byte views, events.
#pragma once

#include "support/EventFixtures.h"
#include "core/EventRecord.h"
#include "platform/Clock.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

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
    knot::EventsTable table = knot::EventsTable::Open(knot::EventsListPath(knot::EventsList::Current));
    knot::NewRow row{event, notes};
    knot::TrimEventTexts(row.record);
    if (!table.Append({row})) return -1;
    return table.RowCount();
}

// "NAME[notes], ..." of every live row of the table at base (no extension) as knot reads it
// through a table object; "<no table>" when it cannot be opened.
inline std::string RowsByKnot(const std::string& base) {
    knot::EventsTable table = knot::EventsTable::Open(base);
    std::vector<knot::EventRow> rows;
    if (!table.ReadAll(rows)) return "<no table>";
    std::string out;
    for (knot::EventRow& row : rows) {
        if (row.state != knot::RowState::Live) continue;
        knot::TrimEventTexts(row.record);
        knot::NotesBuffer notes;
        if (row.record.NOTES != 0 && !table.ReadMemo(row.record.NOTES, notes)) notes = "<notes unreadable>";
        out += (out.empty() ? "" : ", ") + std::string(row.record.NAME) + (notes.empty() ? "" : "[" + notes + "]");
    }
    return out;
}

// The same for each table file given, as python3-dbfread reads them (to the end of the file or
// an end-of-file byte, not by the header's count), in one run of /usr/bin/python3.
inline std::vector<std::string> RowsByDbfread(const std::vector<std::string>& dbfPaths) {
    testsupport::TempDir scripts;
    testsupport::WriteFile(scripts.file("read.py"), R"(
import sys, dbfread
for path in sys.argv[1:]:
    try:
        rows = dbfread.DBF(path, encoding="cp1252", char_decode_errors="replace")
        print(", ".join(r["NAME"].strip() + ("[" + r["NOTES"] + "]" if r["NOTES"] else "") for r in rows))
    except Exception as e:
        print("dbfread failed: %s" % e)
)");
    std::string command = "/usr/bin/python3 " + testsupport::ShellQuote(scripts.file("read.py"));
    for (const std::string& path : dbfPaths) command += " " + testsupport::ShellQuote(path);
    const auto result = testsupport::RunCommand(command);
    std::vector<std::string> lines;
    if (result.exitCode != 0) return std::vector<std::string>(dbfPaths.size(), "python3 failed: " + result.err);
    for (std::size_t at = 0; at < result.out.size();) {
        std::size_t end = result.out.find('\n', at);
        if (end == std::string::npos) end = result.out.size();
        lines.push_back(result.out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

using testsupport::FileSizeLimit;

}  // namespace storagetest
