// The physical sort of the current events table: the order of rows, and a sort run in steps.
#pragma once

#include "core/EventRecord.h"
#include "storage/EventsTable.h"

#include <cstddef>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace knot {

// The group a TYPE sorts in: Annual and both appointment kinds 1, Monthly 2, BiMonthly 3,
// Weekly 4, EveryOtherWeek 5, NthDayOfMonth 6, anything else 0 (first).
int SortRank(double type);

// Whether b belongs before a: by rank; within rank 1 Annual events before appointments, then
// by month and day, appointments of one day by hour and minute. Rows of another equal rank
// are not ordered among themselves.
bool MustPrecede(const EventRecord& a, const EventRecord& b);

// The selection sort by exchanges, on the rows held in memory: for each position i from the
// first, every later row j that must precede the row at i changes places with it. It runs in
// steps of a given number of comparisons, so a caller can show the progress and stop between
// two comparisons; the order reached so far is a whole permutation of the rows at any moment.
class ExchangeSort {
public:
    explicit ExchangeSort(std::vector<EventRecord> rows);

    // Makes at most `comparisons` comparisons; true while the sort is not complete.
    bool Run(std::size_t comparisons);
    bool Done() const { return position_ > Count(); }
    int Count() const { return static_cast<int>(rows_.size()); }
    // The position being filled, from 1 (Count() + 1 once done; 1 for an empty table).
    int Position() const { return position_; }
    // The row numbers (from 1) of the original table in their current order.
    const std::vector<std::uint32_t>& Order() const { return order_; }

private:
    std::vector<EventRecord> rows_;
    std::vector<std::uint32_t> order_;  // order_[k]: row number now at position k + 1
    int position_ = 1;                  // i
    int next_ = 2;                      // j
};

// The current events table, locked for the whole of a sort, with its rows read once and the
// sorted order written back in one rewrite beside the table (a kill leaves the old or the new
// table; notes keep their blocks, since each row keeps its memo number).
class TableSorter {
public:
    TableSorter() = default;
    ~TableSorter();
    TableSorter(const TableSorter&) = delete;
    TableSorter& operator=(const TableSorter&) = delete;

    // Opens and locks the current events table; Busy when another program holds its lock.
    TableResult Open();
    // Reads every row; 0 when all were read, else the number of the first row that could not be.
    int ReadRows();
    ExchangeSort& Sort() { return *sort_; }
    // Writes the order reached in one rewrite; on failure the table is as it was.
    TableResult WriteOrder();
    // Unlocks and closes the table (also done when the object goes); the header's result.
    TableResult Close();

private:
    BasicLockedTable<EventsTable> locked_;
    std::unique_ptr<ExchangeSort> sort_;
};

}  // namespace knot
