// The order of a physical sort and the sort of the events table in memory, written back in one rewrite.
#include "storage/PhysicalSort.h"

#include "storage/EventsFiles.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

namespace knot {

// Sorts the current events table by exchanging row numbers in memory, then has the table rewritten
// in that order. TableSorter locks the table in Open, hands its rows to an ExchangeSort in
// ReadRows and passes the order reached to Rewrite in WriteOrder, so the calls must come in that
// sequence, with Run repeated before WriteOrder. MustPrecede decides each exchange, by SortRank
// first.
int SortRank(double type) {
    // Ranks by TYPE 0..7: Annual, BiMonthly, Monthly, Appointment, Weekly, EveryOtherWeek,
    // MarkedAppointment, NthDayOfMonth.
    static constexpr int ranks[] = {1, 3, 2, 1, 4, 5, 1, 6};
    for (int t = 0; t < 8; ++t)
        if (type == t) return ranks[t];
    return 0;
}

bool MustPrecede(const EventRecord& a, const EventRecord& b) {
    const int rankA = SortRank(a.TYPE);
    const int rankB = SortRank(b.TYPE);
    if (rankB != rankA) return rankB < rankA;
    if (rankA != 1) return false;
    const bool annualA = a.TYPE == double{Annual};
    const bool annualB = b.TYPE == double{Annual};
    if (annualB != annualA) return annualB;
    if (a.MONTH != b.MONTH) return a.MONTH > b.MONTH;
    if (a.DAY != b.DAY) return a.DAY > b.DAY;
    // Both rows are of the same kind here, so two Annual events of one day tie.
    if (annualA) return false;
    if (AppointmentClockHour(a) != AppointmentClockHour(b)) return AppointmentClockHour(a) > AppointmentClockHour(b);
    return AppointmentMinute(a) > AppointmentMinute(b);
}

// order_ takes its size from rows_, which is declared first and so already holds the moved rows.
ExchangeSort::ExchangeSort(std::vector<EventRecord> rows) : rows_(std::move(rows)), order_(rows_.size()) {
    std::iota(order_.begin(), order_.end(), 1u);
}

bool ExchangeSort::Run(std::size_t comparisons) {
    const int count = Count();
    while (comparisons > 0 && !Done()) {
        if (next_ > count) {
            ++position_;
            next_ = position_ + 1;
            continue;
        }
        std::uint32_t& atPosition = order_[static_cast<std::size_t>(position_ - 1)];
        std::uint32_t& atNext = order_[static_cast<std::size_t>(next_ - 1)];
        // Only row numbers move; rows_ stays put. Ranks 2, 1, 0 take the order from 1 2 3 through
        // 2 1 3 and 3 1 2 to 3 2 1.
        if (MustPrecede(rows_[atPosition - 1], rows_[atNext - 1])) std::swap(atPosition, atNext);
        ++next_;
        --comparisons;
    }
    // A position with no later row left to compare is filled.
    while (!Done() && next_ > count) {
        ++position_;
        next_ = position_ + 1;
    }
    // With one row even Run(0) gets here with position_ 2 and returns false.
    return !Done();
}

TableSorter::~TableSorter() { (void)Close(); }

TableResult TableSorter::Open() {
    locked_ = OpenLocked<EventsTable>(EventsListPath(EventsList::Current));
    if (!locked_.result) {
        // Copied before Close acts on locked_, so the caller gets the opening failure.
        const TableResult why = locked_.result;
        (void)Close();
        return why;
    }
    return TableOk;
}

int TableSorter::ReadRows() {
    std::vector<EventRow> stored;
    if (!locked_.table.ReadAll(stored)) return 1;
    std::vector<EventRecord> rows(stored.size());
    for (std::size_t k = 0; k < stored.size(); ++k) {
        // A deleted row stops the read too, and sort_ is then not replaced.
        if (stored[k].state != RowState::Live) return static_cast<int>(k + 1);
        rows[k] = stored[k].record;
    }
    sort_ = std::make_unique<ExchangeSort>(std::move(rows));
    return 0;
}

TableResult TableSorter::WriteOrder() {
    if (!locked_.table.IsOpen() || !sort_) return Failed(TableFailure::Closed);
    const std::vector<std::uint32_t>& order = sort_->Order();
    bool moved = false;
    // Row k + 1 still at index k everywhere means nothing to rewrite.
    for (std::size_t k = 0; k < order.size() && !moved; ++k) moved = order[k] != k + 1;
    return moved ? locked_.table.Rewrite(order) : TableOk;
}

TableResult TableSorter::Close() { return locked_.End(); }

}  // namespace knot
