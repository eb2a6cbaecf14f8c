// Benchmark of knot --list against Remind, side by side in one run: events tables of 200,
// 1,000, 10,000 and 100,000 rows of mixed kinds and the same events in Remind's language, both
// over 21 days (DaysAhead 21; remind -s+3: three weeks). Prints the median wall time of each
// and the peak memory of knot's child.
// Goals: knot --list in at most half Remind's time at each of the four sizes; 100,000 events
// under 0.3 s; peak memory above that of an empty list by no more than the table's size.
// Remind comes with scripts/install-deps.sh.
// Usage: bench_list_bench [path of knot]   (default: the build's program directory)
//        bench_list_bench --write-table DIR ROWS   (only writes DIR/KNOTAN of ROWS mixed events,
//        for bench/run_window_bench.sh)
#include "core/Dates.h"
#include "core/EventRecord.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"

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

// The same row in Remind's language (what remind -s lists for it).
std::string RemindLine(int i, int year) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const EventRecord r = MixedRow(i, year);
    const int month = static_cast<int>(r.MONTH), day = static_cast<int>(r.DAY);
    const std::string what = std::string(r.NAME) + " " + r.EVENT;
    switch (i % 7) {
    case 0: return "REM " + std::to_string(day) + " " + months[month - 1] + " MSG " + what;
    case 1: return "REM " + std::to_string(day) + " MSG " + what;
    case 2: return "REM 1 MSG " + what + "\nREM 15 MSG " + what;
    case 3: return std::string("REM ") + weekdays[day] + " MSG " + what;
    case 4: return "REM " + std::to_string(day) + " " + months[month - 1] + " " + std::to_string(year) + " *14 MSG " + what;
    case 5: {
        const int n = static_cast<int>(r.MINUTES);
        return std::string("REM ") + weekdays[day] + " " + (n >= 5 ? "1 --7" : std::to_string(1 + 7 * (n - 1))) + " " +
               months[month - 1] + " MSG " + what;
    }
    default:
        return "REM " + std::to_string(day) + " " + months[month - 1] + " " + std::to_string(static_cast<int>(r.STARTYR)) +
               " AT " + std::to_string(static_cast<int>(r.MINUTES)) + ":" +
               (r.HOURS < 10 ? "0" : "") + std::to_string(static_cast<int>(r.HOURS)) + " MSG " + what;
    }
}

void WriteRemindFile(const fs::path& file, int rows) {
    std::ofstream out(file);
    const int year = CurrentYear();
    for (int i = 0; i < rows; ++i) out << RemindLine(i, year) << "\n";
}

bool WriteTable(const fs::path& directory, int rows) {
    // CreateEventsTable records the new list in a KNOT.INI: a throw-away one.
    const fs::path config = directory / "writer-config";
    fs::create_directories(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    SetProgramDirectory(directory.string() + "/");
    if (!CreateEventsTable("KNOTAN")) return false;
    EventsTable table = EventsTable::Open(ProgramFilePath("KNOTAN"));
    const int year = CurrentYear();
    std::vector<NewRow> added;
    for (int i = 0; i < rows; ++i) added.push_back(NewRow{MixedRow(i, year), {}});
    return table.Append(added).ok();
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the child
    long peakKiB = 0;
    int status = -1;
};

// Runs a program with its output thrown away; time and peak memory from wait4.
Run RunProgram(const std::vector<std::string>& command, const fs::path& config) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

Run RunList(const fs::path& knot, const fs::path& config) { return RunProgram({knot.string(), "--list"}, config); }

// The median time of runs sorted by time.
double Median(const std::vector<Run>& runs) { return runs[runs.size() / 2].seconds; }

bool HaveRemind() { return std::system("command -v remind >/dev/null 2>&1") == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--write-table") {
        const fs::path directory = fs::absolute(argv[2]);
        const bool ok = WriteTable(directory, std::atoi(argv[3]));
        fs::remove_all(directory / "writer-config");
        return ok ? 0 : 1;
    }
    const fs::path knot = argc > 1 ? fs::path(argv[1]) : fs::path(KNOT_EXECUTABLE);
    if (!fs::exists(knot)) {
        std::fprintf(stderr, "no knot at %s\n", knot.c_str());
        return 1;
    }
    char pattern[] = "/tmp/knot-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path work = pattern;

    if (!HaveRemind()) {
        std::fprintf(stderr, "remind is not installed (scripts/install-deps.sh installs it)\n");
        return 1;
    }
    std::printf("%8s %12s %12s %10s %12s %8s %12s %12s\n", "rows", "best s", "median s", "peak KiB", "remind med s",
                "ratio", "cpu med s", "remind cpu s");
    int failures = 0;
    long emptyPeak = 0, growth100k = 0;
    double knot100k = 0;
    std::vector<std::string> goals;
    for (int rows : {0, 200, 1000, 10000, 100000}) {
        const fs::path program = work / ("p" + std::to_string(rows));
        fs::create_directories(program);
        fs::copy_file(knot, program / "knot");
        if (!WriteTable(program, rows)) {
            std::fprintf(stderr, "cannot write the table of %d rows\n", rows);
            return 1;
        }
        WriteRemindFile(program / "events.rem", rows);
        const fs::path config = program / "config";
        fs::create_directories(config / "knot");
        std::ofstream(config / "knot" / "KNOT.INI") << "[KNOT]\nDaysAhead=21\nQuoteOn=OFF\n";
        RunList(program / "knot", config);  // first run: marks today's appointments
        // knot and Remind in turn, so a change of the machine's load falls on both alike.
        const int count = rows <= 1000 ? 41 : rows <= 10000 ? 15 : 7;
        std::vector<Run> runs, remindRuns;
        for (int i = 0; i <= count; ++i) {
            const Run knotRun = RunList(program / "knot", config);
            const Run remindRun = RunProgram({"remind", "-q", "-s+3", (program / "events.rem").string()}, config);
            if (i == 0) continue;  // the first of each warms the caches
            runs.push_back(knotRun);
            remindRuns.push_back(remindRun);
        }
        const auto byTime = [](const Run& a, const Run& b) { return a.seconds < b.seconds; };
        std::sort(runs.begin(), runs.end(), byTime);
        std::sort(remindRuns.begin(), remindRuns.end(), byTime);
        long peak = 0;
        for (const Run& r : runs) {
            peak = std::max(peak, r.peakKiB);
            failures += r.status != 0;
        }
        const double remindSeconds = Median(remindRuns);
        const double knotSeconds = Median(runs);
        const double ratio = knotSeconds / remindSeconds;
        // The processor time beside the wall time: the machine's load moves the latter.
        const auto cpuMedian = [](std::vector<Run> all) {
            std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.cpuSeconds < b.cpuSeconds; });
            return all[all.size() / 2].cpuSeconds;
        };
        std::printf("%8d %12.4f %12.4f %10ld %12.4f %8.2f %12.4f %12.4f\n", rows, runs.front().seconds, knotSeconds, peak,
                    remindSeconds, ratio, cpuMedian(runs), cpuMedian(remindRuns));
        if (rows == 0) emptyPeak = peak;
        if (rows == 100000) knot100k = knotSeconds, growth100k = peak - emptyPeak;
        if (rows == 0) continue;
        char line[200];
        std::snprintf(line, sizeof line, "goal: %d events in at most 0.5 x Remind's time: %.4f s against %.4f s (%.2f): %s",
                      rows, knotSeconds, remindSeconds, ratio, ratio <= 0.5 ? "met" : "NOT met");
        goals.push_back(line);
    }
    for (const std::string& goal : goals) std::printf("%s\n", goal.c_str());
    const double tableKiB = (449.0 + 100000.0 * 499.0) / 1024.0;
    std::printf("goal: 100,000 events under 0.3 s: %.4f s: %s\n", knot100k, knot100k < 0.3 ? "met" : "NOT met");
    std::printf("goal: peak memory growth within the table's size: %ld KiB for a table of %.0f KiB: %s\n",
                growth100k, tableKiB, growth100k <= tableKiB ? "met" : "NOT met");
    fs::remove_all(work);
    if (failures) std::fprintf(stderr, "%d runs failed\n", failures);
    return failures ? 1 : 0;
}
