// Reading a whole 10,000-row events list with notes, each row opening and closing the table.
#include "BenchProgramDir.h"
#include "core/EventRecord.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 10000;

// A program directory and settings of its own, holding the events list, removed at exit.
struct BenchTable {
    bench::ProgramDir program;
    BenchTable() {
        // Filled in one open, so that only the reading is measured row by row.
        std::vector<knot::NewRow> rows;
        for (int i = 1; i <= Rows; ++i) {
            knot::EventRecord r;
            knot::ClearEvent(r);
            knot::SetField(r.NAME, knot::NameWidth, "Person " + std::to_string(i));
            knot::SetField(r.EVENT, knot::EventWidth, "Birthday");
            r.DAY = i % 28 + 1;
            r.MONTH = i % 12 + 1;
            r.STARTYR = 1950 + i % 50;
            rows.push_back(knot::NewRow{r, "Card and a call, row " + std::to_string(i)});
        }
        knot::EventsTable t = knot::EventsTable::Open(knot::EventsListPath(knot::EventsList::Current));
        if (!t.Append(rows)) std::abort();
    }
};

void BM_ReadWholeEventsList(benchmark::State& state) {
    static BenchTable table;
    std::size_t noteBytes = 0;
    for (auto _ : state) {
        int count = knot::EventCount();
        knot::EventRecord r;
        knot::NotesBuffer notes;
        for (int n = 1; n <= count; ++n) {
            if (!knot::ReadEvent(n, r, &notes)) state.SkipWithError("a row could not be read");
            noteBytes += notes.size();
        }
        if (count != Rows) state.SkipWithError("wrong row count");
    }
    benchmark::DoNotOptimize(noteBytes);
    state.SetItemsProcessed(state.iterations() * Rows);
    state.counters["rows_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * Rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadWholeEventsList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
