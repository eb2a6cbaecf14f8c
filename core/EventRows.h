// The row operations the list builder needs, over the current events table and the holiday table.
#pragma once

#include "core/EventRecord.h"

#include <string>

namespace knot {

// Rows are numbered from 1. A row that cannot be read comes back cleared with false.
// Notes are not wanted when notes is null or holds NoMemo.
class EventRows {
public:
    virtual ~EventRows() = default;
    virtual int EventCount() = 0;
    virtual bool ReadEvent(int n, EventRecord& record, NotesBuffer* notes) = 0;
    // 1 done; -1 the row was written but its notes were not; 0 nothing written.
    virtual int WriteEvent(int n, EventRecord& record, const NotesBuffer* notes) = 0;
    virtual int HolidayCount() = 0;
    virtual bool ReadHoliday(int n, EventRecord& record, NotesBuffer* notes) = 0;
    // Base name of the current events list (no directory, no extension).
    virtual std::string CurrentListName() = 0;
    // Whether WriteEvent can write the events rows in this pass (false when another program
    // keeps the events table locked: the rows are read, and nothing is written).
    virtual bool RowsWritable() { return true; }
    // The pass is over: what it held (open tables, locks) is let go.
    virtual void EndPass() {}
};

}  // namespace knot
