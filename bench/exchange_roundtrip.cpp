// knot --export-ics of a 100,000-event list and knot --import-ics of that export into an empty list, each run as its own process with its peak memory measured. Goal: the export under 128 MiB, the import under 192 MiB (the calendar is read one event at a time; what remains is the table's rows, read and appended all or none), and every event imported back.
#include "BenchEvents.h"
#include "BenchProgramDir.h"
#include "core/EventRecord.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int Events = 100000;
constexpr long ExportGoalMiB = 128;
constexpr long ImportGoalMiB = 192;

struct Run {
    int status = -1;
    long peakKiB = 0;
    double seconds = 0;
    std::string out;
};

// Runs knot with the arguments in the program directory, at a fixed day, and measures it.
Run RunKnot(const std::string& dir, const std::string& arguments) {
    const std::string outPath = dir + "run.out";
    const std::string command = "cd '" + dir + "' && TZ=Europe/Berlin exec faketime '2026-05-08 09:41:00' '" +
                                dir + "knot' " + arguments + " > '" + outPath + "' 2>'" + dir + "run.err'";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Run run;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // The shell execs faketime, which execs knot: the peak is knot's.
    run.peakKiB = usage.ru_maxrss;
    std::ifstream in(outPath);
    std::ostringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

}  // namespace

int main() {
    bench::ProgramDir program;
    // The settings beside the tables, out of the way of the program's own name.
    std::filesystem::remove_all(program.dir + "knot");
    setenv("XDG_CONFIG_HOME", (program.dir + "config").c_str(), 1);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("making an events list of %d events...\n", Events);
    bench::FillEventsList(Events);
    // The program itself beside the tables, so that knot finds them as its own.
    if (std::system(("cp '" + std::string(KNOT_EXECUTABLE) + "' '" + program.dir + "knot'").c_str()) != 0) return 1;
    for (const char* module : {"knot-window.so", "knot-exchange.so"})
        std::filesystem::create_symlink(std::string(KNOT_PROGRAM_DIR) + module, program.dir + module);

    const Run exported = RunKnot(program.dir, "--export-ics '" + program.dir + "all.ics'");
    std::error_code none;
    const auto bytes = std::filesystem::file_size(program.dir + "all.ics", none);
    if (exported.status != 0) std::system(("cat '" + program.dir + "run.err'").c_str());
    std::printf("export: status %d, %.1f s, %.1f MB written, peak memory %ld MiB (goal: under %ld MiB)\n  %s",
                exported.status, exported.seconds, bytes / 1e6, exported.peakKiB / 1024, ExportGoalMiB, exported.out.c_str());

    std::filesystem::remove(program.dir + "KNOTAN.DBF");
    std::filesystem::remove(program.dir + "KNOTAN.DBT");
    knot::EnsureEventsFile();
    const Run imported = RunKnot(program.dir, "--import-ics '" + program.dir + "all.ics'");
    std::printf("import: status %d, %.1f s, peak memory %ld MiB (goal: under %ld MiB)\n  %s", imported.status,
                imported.seconds, imported.peakKiB / 1024, ImportGoalMiB, imported.out.c_str());
    const bool whole = imported.out.find("knot: " + std::to_string(Events) + " events added") != std::string::npos;
    std::printf("every event imported back: %s\n", whole ? "yes" : "no");
    const bool met = exported.status == 0 && imported.status == 0 && whole && exported.peakKiB / 1024 < ExportGoalMiB &&
                     imported.peakKiB / 1024 < ImportGoalMiB;
    std::printf("goal %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
