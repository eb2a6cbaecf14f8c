// The fixture of the black-box tests of knot: a copy of the program in a temporary program directory, its own settings, events tables written by python3-dbf, knot run under libfaketime.
#pragma once

#include "PythonTables.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace clitest {

// One events row for python: name, event, type, day, month, minutes, hours, start year, notes,
// the first address line and the phone number.
struct EventRow {
    std::string name, event;
    int type, day, month, minutes, hours, startYear;
    std::string notes, address = "", phone = "";
};

// Debian's libfaketime, in the library directory of this system's architecture; empty if none.
inline std::string FakeTimeLibrary() {
    for (const auto& dir : std::filesystem::directory_iterator("/usr/lib")) {
        const std::filesystem::path library = dir.path() / "faketime" / "libfaketime.so.1";
        if (std::filesystem::exists(library)) return library.string();
    }
    return {};
}

// The start of a shell command line whose program sees the local time `when` ("2026-05-08
// 09:41:00"), its clock running on from there. libfaketime itself, not the faketime wrapper:
// the wrapper's named semaphores, left behind by wrappers that were killed, make a new one fail
// now and then.
inline std::string OnDay(const std::string& when) {
    static const std::string library = FakeTimeLibrary();
    return "LD_PRELOAD=" + testsupport::ShellQuote(library) + " FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME=" +
           testsupport::ShellQuote("@" + when) + " ";
}

class KnotProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy_file(KNOT_EXECUTABLE, program_.file("knot"));
        std::filesystem::permissions(program_.file("knot"), std::filesystem::perms::owner_all);
        // The program's modules beside it, as in the build tree.
        for (const char* module : {"knot-window.so", "knot-exchange.so"})
            std::filesystem::create_symlink(std::string(KNOT_PROGRAM_DIR) + module, program_.file(module));
    }

    // Writes the events table `name` (without extension) afresh with python3-dbf.
    void WriteEventsTable(const std::string& name, const std::vector<EventRow>& rows) {
        for (const char* ext : {".dbf", ".dbt", ".DBF", ".DBT"}) std::filesystem::remove(program_.file(name + ext));
        std::string script = "import dbf\nt = dbf.Table(" + PythonText(program_.file(name)) + ", " +
                             PythonText(EventColumns) + ", dbf_type='db3')\nt.open(dbf.READ_WRITE)\n";
        for (const EventRow& r : rows) {
            script += "t.append((" + PythonText(r.name) + ", " + PythonText(r.address) + ", '', '', " +
                      PythonText(r.phone) + ", " + PythonText(r.event) + ", " + std::to_string(r.type) + ", " +
                      std::to_string(r.day) + ", " + std::to_string(r.month) + ", " + std::to_string(r.minutes) +
                      ", " + std::to_string(r.hours) + ", " + std::to_string(r.startYear) + ", " +
                      PythonText(r.notes) + "))\n";
        }
        RunPython(script + "t.close()\n");
    }

    // "NAME|EVENT|TYPE|DAY|MONTH|MINUTES|HOURS|STARTYR|notes" of each row of a table, as
    // python3-dbfread reads it.
    std::string TableRowsOf(const std::string& dbfPath) {
        return RunPython("import dbfread\nfor r in dbfread.DBF(" + PythonText(dbfPath) +
                         ", encoding='utf-8'):\n    print('|'.join([r['NAME'], r['EVENT']] + ['%d' % r[c] for c in "
                         "('TYPE', 'DAY', 'MONTH', 'MINUTES', 'HOURS', 'STARTYR')] + [r['NOTES'] or '']))\n")
            .out;
    }

    testsupport::CommandResult RunPython(const std::string& script) {
        testsupport::WriteFile(program_.file("script.py"), script);
        testsupport::CommandResult r =
            testsupport::RunCommand(std::string(Python) + " " + testsupport::ShellQuote(program_.file("script.py")));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    }

    // Runs knot with the arguments at the given local time in the given zone.
    testsupport::CommandResult Knot(const std::string& arguments, const std::string& when = "2026-05-08 09:41:00",
                                    const std::string& zone = "UTC") {
        return testsupport::RunCommand("TZ=" + zone + " LANG=C.UTF-8 " + OnDay(when) +
                                       testsupport::ShellQuote(program_.file("knot")) + " " + arguments);
    }

    testsupport::TempDir program_;
    testsupport::ScopedConfigHome config_;
};

}  // namespace clitest
