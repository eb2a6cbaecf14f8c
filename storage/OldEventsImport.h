// The import of version-3 events files (".KNT"): 49-byte records appended as Annual events.
#pragma once

#include "core/EventRecord.h"
#include "storage/TableResult.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace knot {

// A version-3 file is a sequence of these records, without header; a shorter piece at the end
// of the file is ignored.
//
//   OFFSET  SIZE  MEANING
//   0       3     month: decimal digits after leading blanks, up to the first other byte
//   3       2     day: the same
//   5       4     year: the same, counted from 1000 when offset 5 holds the digit 9 (995 is
//                 1995) and from 2000 otherwise (5 is 2005; a blank field is 2000)
//   9       25    name: text up to the first zero byte
//   34      15    event: text up to the first zero byte
//
// A number never runs on into the next field, and a text never past its own.
inline constexpr std::size_t OldEventRecordSize = 49;

// The event of one record: NAME, EVENT, MONTH, DAY and STARTYR as the layout says, TYPE Annual,
// everything else as after ClearEvent. Only the first OldEventRecordSize bytes of record are
// looked at; bytes missing from a shorter view count as zero bytes.
EventRecord DecodeOldEventRecord(std::string_view record);

// Asked when the events table of the file's base name exists already: true to add the file's
// events to it, false to leave it alone.
using AddToExistingTable = std::function<bool()>;

// Why an import added nothing.
enum class OldImportStop {
    None,          // imported
    Declined,      // the table exists and the question was answered No
    NoTable,       // the events table could not be made, or made the current list
    NoFile,        // the file is not in the program directory
    OwnFiles,      // the name leads to the table's own files
    Unreadable,    // the file cannot be opened or read
    Empty,         // the file holds no whole record
    TableFailed,   // the table could not be opened or written (table says why)
};

struct OldImportOutcome {
    int imported = 0;  // records added
    OldImportStop stop = OldImportStop::None;
    TableResult table; // for TableFailed: the table's failure
};

// Appends every whole record of ProgramDirectory + the base name and extension of fileName (any
// directory in fileName dropped) to the events table of that base name, which is created when
// missing and made the current list. All rows go in one append under one lock of the table, in
// file order, all or none: when writing fails no row is added and the files are as before.
OldImportOutcome ImportOldEvents(std::string_view fileName, const AddToExistingTable& addToExisting);

}  // namespace knot
