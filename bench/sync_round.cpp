// knot --sync-vdir's round at 10,000 events with nothing changed on either side. Goal: under 200 ms, and no file written (the folder's files, the table and the side file as they were).
#include "BenchEvents.h"
#include "BenchProgramDir.h"
#include "core/EventRecord.h"
#include "platform/Clock.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"
#include "sync/SideFile.h"
#include "sync/SyncRound.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

// Measures a sync round that has nothing to do. A first round fills an empty folder from 10,000
// events, and each timed round after it is expected to report no change. Paths, times and sizes
// under the program directory are taken before and after the timed rounds and compared, so a
// rewritten file can show even where the round's own counts miss it.
constexpr int Events = 10000;
constexpr double GoalMilliseconds = 200;

// Every file's modification time and size, by path.
std::map<std::string, std::pair<long long, long long>> Stamps(const std::string& dir) {
    std::map<std::string, std::pair<long long, long long>> stamps;
    // The walk yields folders as well as files, so a file made and removed again inside a
    // subfolder can still show through that folder's time.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        struct stat info {};
        // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. An entry whose
        // stat fails is left out.
        if (::stat(entry.path().c_str(), &info) == 0)
            stamps[entry.path().string()] = {info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec, info.st_size};
    }
    return stamps;
}

void BM_QuietRound(benchmark::State& state) {
    platform::SetClockForTesting(platform::LocalTime{2026, 5, 8, 9, 41, 0});
    setenv("TZ", "UTC", 1);
    bench::ProgramDir program;
    const std::string vdir = program.dir + "vdir/";
    std::filesystem::create_directory(vdir);
    bench::FillEventsList(Events);
    const knot::sync::SyncResult first = knot::sync::SyncRound(vdir, "UTC");
    if (!first.ok || first.counts.written != Events) {
        state.SkipWithError(("the first round did not write every event: " + first.error).c_str());
        return;
    }
    const auto before = Stamps(program.dir);
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const knot::sync::SyncResult quiet = knot::sync::SyncRound(vdir, "UTC");
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The slowest round is kept here because the library's own time is an average over the
        // iterations, which would hide a single slow one.
        slowest = std::max(slowest, ms);
        if (!quiet.ok || quiet.counts.written + quiet.counts.removed + quiet.counts.rowsChanged + quiet.counts.added +
                                 quiet.counts.rowsRemoved != 0)
            state.SkipWithError("the round was not quiet");
    }
    const bool untouched = Stamps(program.dir) == before;
    // A flag, not a count: 1 stands for one changed entry or many.
    state.counters["files_written"] = untouched ? 0 : 1;
    std::printf("quiet round at %d events: slowest %.1f ms (goal: under %.0f ms); files written: %s\n", Events, slowest,
                GoalMilliseconds, untouched ? "none" : "SOME");
}
BENCHMARK(BM_QuietRound)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
