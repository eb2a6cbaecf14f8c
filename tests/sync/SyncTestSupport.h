// Fixture of the sync tests: a program directory with an events table, a folder of calendar
// files beside it, a private KNOT.INI, a fixed clock (Monday 4 January 2027, 10:00) in UTC.
#pragma once

#include "core/Dates.h"
#include "platform/Clock.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"
#include "support/EventFixtures.h"
#include "support/TestSupport.h"
#include "sync/SyncRound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

namespace synctest {

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        knot::SetProgramDirectory(dir_.path());
        platform::SetClockForTesting(platform::LocalTime{2027, 1, 4, 10, 0, 0});
        knot::SetViewedDayToToday();
        ::tzset();
        ASSERT_NE(knot::EnsureEventsFile(), knot::EventsFileState::NotCreated);
        std::filesystem::create_directory(vdir());
    }
    void TearDown() override { ::tzset(); }

    std::string vdir() const { return dir_.file("vdir/"); }
    std::string tablePath() const { return knot::EventsListPath(knot::EventsList::Current); }

    knot::sync::SyncResult Round() { return knot::sync::SyncRound(vdir(), "UTC"); }

    // Adds a row with notes; its number.
    int Add(const knot::EventRecord& record, const std::string& notes = "") {
        knot::EventsTable table = knot::EventsTable::Open(tablePath());
        knot::NewRow row{record, notes};
        knot::TrimEventTexts(row.record);
        EXPECT_TRUE(table.Append({row}));
        return table.RowCount();
    }

    // "NAME|EVENT|TYPE DAY MONTH MINUTES HOURS STARTYR|notes" of every row, one a line.
    static std::string Rows() {
        std::string text;
        for (int n = 1; n <= knot::EventCount(); ++n) {
            knot::EventRecord r;
            knot::NotesBuffer notes;
            if (!knot::ReadEvent(n, r, &notes)) continue;
            char numbers[128];
            std::snprintf(numbers, sizeof numbers, "%g %g %g %g %g %g", r.TYPE == 6 ? 3 : r.TYPE, r.DAY, r.MONTH,
                          r.MINUTES, r.HOURS, r.STARTYR);
            text += std::string(r.NAME) + "|" + r.EVENT + "|" + numbers + "|" + notes + "\n";
        }
        return text;
    }

    // The folder's files by name.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(vdir()))
            files[entry.path().filename().string()] = testsupport::ReadFile(entry.path().string());
        return files;
    }

    // The one file whose text holds what, or "".
    std::string FileHolding(const std::string& what) const {
        for (const auto& [name, text] : Files()) {
            if (text.find(what) != std::string::npos) return name;
        }
        return {};
    }

    void WriteItem(const std::string& name, const std::string& text) const { testsupport::WriteFile(vdir() + name, text); }

    // A calendar of one VEVENT with the given UID and lines.
    static std::string Item(const std::string& uid, const std::string& lines) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
               "\r\nDTSTAMP:20270101T000000Z\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
    }

    // Replaces the first from in the named file with to.
    void EditItem(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = testsupport::ReadFile(vdir() + name);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << text;
        text.replace(at, from.size(), to);
        WriteItem(name, text);
    }

    static knot::EventRecord Row(const std::string& name, const std::string& event, double type, double day, double month,
                                 double minutes = 0, double hours = 0, double startYear = 0) {
        return testsupport::EventRow(name, event, type, day, month, minutes, hours, startYear);
    }

    static std::string Said(const knot::sync::SyncResult& result) {
        std::string text = result.ok ? "" : "error: " + result.error + "\n";
        for (const std::string& line : result.lines) text += line + "\n";
        return text;
    }

    testsupport::ScopedProcessState state_;
    testsupport::TempDir dir_;
    testsupport::ScopedConfigHome config_;
    testsupport::ScopedEnv zone_{"TZ", std::string("UTC")};
};

}  // namespace synctest
