// Benchmark of knot --list: events tables of 1,000, 10,000 and 100,000 rows of mixed kinds,
// DaysAhead 21 and 365; prints the wall time and the peak memory of the child for each.
// Usage: bench_list_bench [path of knot]   (default: the build's program directory)
#include "core/Dates.h"
#include "core/EventRecord.h"
#include "storage/EventsFiles.h"
#include "storage/TableStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace knot;

namespace {

// Row i of a mixed table: annual, monthly, twice-monthly, weekly, fortnightly, nth weekday and
// appointment rows in turn, their dates spread over the year.
EventRecord MixedRow(int i, int year) {
    EventRecord r;
    ClearEvent(r);
    SetField(r.NAME, NameWidth, "Person " + std::to_string(i));
    const int month = 1 + (i * 7) % 12;
    const int day = 1 + (i * 13) % 28;
    switch (i % 7) {
    case 0: SetField(r.EVENT, EventWidth, "Birthday"); r.TYPE = Annual; r.MONTH = month; r.DAY = day; r.STARTYR = 1950 + i % 60; break;
    case 1: SetField(r.EVENT, EventWidth, "Pay Rent"); r.TYPE = Monthly; r.DAY = day; break;
    case 2: SetField(r.EVENT, EventWidth, "Feed the Fish"); r.TYPE = BiMonthly; break;
    case 3: SetField(r.EVENT, EventWidth, "Trash Day"); r.TYPE = Weekly; r.DAY = i % 7 == 3 ? (i / 7) % 7 : 0; break;
    case 4: SetField(r.EVENT, EventWidth, "Pay Day"); r.TYPE = EveryOtherWeek; r.MONTH = month; r.DAY = day; r.STARTYR = year; break;
    case 5: SetField(r.EVENT, EventWidth, "Book Club"); r.TYPE = NthDayOfMonth; r.MONTH = month; r.DAY = i % 7; r.MINUTES = 1 + i % 5; break;
    default:
        SetField(r.EVENT, EventWidth, "Dentist Appointment");
        r.TYPE = Appointment; r.MONTH = month; r.DAY = day; r.MINUTES = 9 + i % 8; r.HOURS = (i * 5) % 60;
        r.STARTYR = OccurrenceYear(month, day);
        break;
    }
    return r;
}

bool WriteTable(const fs::path& directory, int rows) {
    // CreateEventsTable records the new list in a KNOT.INI: a throw-away one.
    const fs::path config = directory / "writer-config";
    fs::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    SetProgramDirectory(directory.string() + "/");
    if (!CreateEventsTable("KNOTAN")) return false;
    const TableHandle table = TableStore::OpenTable(ProgramFilePath("KNOTAN"));
    if (table == NoTable) return false;
    const int year = CurrentYear();
    bool ok = true;
    for (int i = 0; i < rows && ok; ++i) {
        const int n = TableStore::AppendRow(table);
        ok = n > 0 && TableStore::WriteRow(table, n, MixedRow(i, year)) == 0;
    }
    TableStore::CloseTable(table);
    return ok;
}

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

// Runs knot --list with its output thrown away; time and peak memory from wait4.
Run RunList(const fs::path& knot, const fs::path& config) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(knot.c_str(), knot.c_str(), "--list", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path knot = argc > 1 ? fs::path(argv[1]) : fs::path(KNOT_EXECUTABLE);
    if (!fs::exists(knot)) {
        std::fprintf(stderr, "no knot at %s\n", knot.c_str());
        return 1;
    }
    char pattern[] = "/tmp/knot-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path work = pattern;

    std::printf("%8s %10s %12s %12s %10s\n", "rows", "DaysAhead", "best s", "median s", "peak KiB");
    int failures = 0;
    for (int rows : {1000, 10000, 100000}) {
        const fs::path program = work / ("p" + std::to_string(rows));
        fs::create_directories(program);
        fs::copy_file(knot, program / "knot");
        if (!WriteTable(program, rows)) {
            std::fprintf(stderr, "cannot write the table of %d rows\n", rows);
            return 1;
        }
        for (int daysAhead : {21, 365}) {
            const fs::path config = program / ("c" + std::to_string(daysAhead));
            fs::create_directories(config / "knot");
            std::ofstream(config / "knot" / "KNOT.INI") << "[KNOT]\nDaysAhead=" << daysAhead << "\nQuoteOn=OFF\n";
            RunList(program / "knot", config);  // first run: marks today's appointments
            std::vector<Run> runs;
            for (int i = 0; i < 5; ++i) runs.push_back(RunList(program / "knot", config));
            std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
            long peak = 0;
            for (const Run& r : runs) {
                peak = std::max(peak, r.peakKiB);
                failures += r.status != 0;
            }
            std::printf("%8d %10d %12.4f %12.4f %10ld\n", rows, daysAhead, runs.front().seconds, runs[2].seconds, peak);
        }
    }
    fs::remove_all(work);
    if (failures) std::fprintf(stderr, "%d runs failed\n", failures);
    return failures ? 1 : 0;
}
