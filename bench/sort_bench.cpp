// Sorting a 10,000-row events list of every kind in a mixed order: open, read, sort, rewrite. Goal: under 2 s.
#include "BenchProgramDir.h"
#include "core/EventRecord.h"
#include "storage/EventsFiles.h"
#include "storage/PhysicalSort.h"
#include "storage/EventsTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 10000;

// A program directory and settings of its own, holding the events list, removed at exit.
struct BenchTable {
    bench::ProgramDir program;
    std::string path = knot::EventsListPath(knot::EventsList::Current);
    BenchTable() {
        std::mt19937 random(7);
        std::vector<knot::NewRow> rows;
        for (int i = 1; i <= Rows; ++i) {
            knot::EventRecord r;
            knot::SetField(r.NAME, knot::NameWidth, "Person " + std::to_string(i));
            r.TYPE = static_cast<double>(random() % 8);
            r.DAY = static_cast<double>(random() % 28 + 1);
            r.MONTH = static_cast<double>(random() % 12 + 1);
            knot::SetAppointmentTime(r, static_cast<double>(random() % 24), static_cast<double>(random() % 60));
            rows.push_back(knot::NewRow{r, {}});
        }
        knot::EventsTable t = knot::EventsTable::Open(path);
        if (!t.Append(rows)) std::abort();
    }

    // Puts the rows back in a mixed order, so that every sort has the same work to do.
    void Mix() {
        std::vector<std::uint32_t> order;
        for (std::uint32_t n = 1; n <= Rows; ++n) order.push_back(n);
        std::shuffle(order.begin(), order.end(), std::mt19937(11));
        knot::EventsTable t = knot::EventsTable::Open(path);
        if (!t.Rewrite(order)) std::abort();
    }
};

void BM_SortTenThousandRows(benchmark::State& state) {
    static BenchTable table;
    for (auto _ : state) {
        state.PauseTiming();
        table.Mix();
        state.ResumeTiming();
        knot::TableSorter sorter;
        if (!sorter.Open() || sorter.ReadRows() != 0) state.SkipWithError("the table could not be read");
        // Steps as the dialog takes them, between two looks at the window's events.
        while (sorter.Sort().Run(20000)) {
        }
        if (!sorter.WriteOrder()) state.SkipWithError("the table could not be written");
    }
    state.counters["goal_seconds"] = 2.0;
}
BENCHMARK(BM_SortTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
