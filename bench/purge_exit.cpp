// The storage steps of the end of a run with a purge due: 1,000 marked appointments of a 10,000-row events list archived and removed, the next quotation, the date of the run. Goal: under 0.5 s.
#include "BenchProgramDir.h"
#include "core/Dates.h"
#include "core/EventRecord.h"
#include "core/Settings.h"
#include "storage/EventsFiles.h"
#include "storage/Purge.h"
#include "storage/Quotations.h"
#include "storage/EventsTable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 10000;
constexpr int Marked = 1000;
constexpr double GoalSeconds = 0.5;

namespace fs = std::filesystem;

// A program directory and settings of its own with the events list as it is before the purge
// (kept as a copy to start every run from), removed at exit.
struct BenchTables {
    bench::ProgramDir program;
    const std::string& dir = program.dir;
    BenchTables() {
        std::vector<knot::NewRow> rows;
        for (int i = 1; i <= Rows; ++i) {
            knot::EventRecord r;
            knot::ClearEvent(r);
            const bool marked = i % (Rows / Marked) == 0;
            knot::SetField(r.NAME, knot::NameWidth, "Person " + std::to_string(i));
            knot::SetField(r.EVENT, knot::EventWidth, marked ? "Dentist Appointment" : "Birthday");
            r.TYPE = marked ? knot::MarkedAppointment : knot::Annual;
            r.DAY = i % 28 + 1;
            r.MONTH = i % 12 + 1;
            r.STARTYR = marked ? 2025 : 1950 + i % 50;
            rows.push_back(knot::NewRow{r, "Bring the card, row " + std::to_string(i)});
        }
        {
            knot::EventsTable t = knot::EventsTable::Open(knot::EventsListPath(knot::EventsList::Current));
            if (!t.Append(rows)) std::abort();
        }
        fs::create_directory(dir + "before");
        for (const char* f : {"KNOTAN.DBF", "KNOTAN.DBT"}) fs::copy_file(dir + f, dir + "before/" + f);
    }
    // Back to the list before the purge, no archive, the purge due.
    void Reset() {
        for (const char* f : {"KNOTAN.DBF", "KNOTAN.DBT"})
            fs::copy_file(dir + "before/" + f, dir + f, fs::copy_options::overwrite_existing);
        for (const char* f : {"KNOTARCH.DBF", "KNOTARCH.DBT"}) fs::remove(dir + f);
        settings::LstPurge.Write(1);
    }
};

void BM_ExitWithPurge(benchmark::State& state) {
    static BenchTables tables;
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tables.Reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const int purged = knot::PurgeAppointments().purged;
        knot::AdvanceQuote(knot::QuoteNumber());
        settings::LstMo.Write(knot::CurrentMonth());
        settings::LstDa.Write(knot::CurrentDay());
        settings::LstYe.Write(knot::CurrentYear());
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (purged != Marked) state.SkipWithError("the purge did not remove the marked rows");
    }
    state.counters["worst_s"] = worst;
    state.counters["goal_s"] = GoalSeconds;
    std::printf("exit with a purge of %d of %d rows: worst %.3f s (goal: under %.1f s) %s\n", Marked, Rows, worst,
                GoalSeconds, worst < GoalSeconds ? "MET" : "MISSED");
}
BENCHMARK(BM_ExitWithPurge)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
