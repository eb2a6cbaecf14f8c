// What a table operation did: done, or the cause it failed for.
#pragma once

#include <string_view>

namespace knot {

enum class TableFailure {
    None,
    Closed,         // the table object is closed, moved from, or was never opened
    Missing,        // no table of that name
    CannotOpen,     // the file is there but cannot be opened (permissions, not a regular file)
    Damaged,        // the header cannot be trusted, or a row or memo cannot be decoded
    Exists,         // creating: a table of that name exists already
    BadColumns,     // creating: a column is invalid
    ReadOnly,       // the table or its memo file cannot be written
    Busy,           // another holder keeps the table's lock longer than the lock's wait
    NoSuchRow,      // a row number outside 1..count, or named twice
    BadValue,       // a value does not fit its column (a number too wide)
    NotesMissing,   // the memo file of a table with notes is not there
    ReadFailed,     // reading a file failed
    WriteFailed,    // writing a file failed for another cause than room
    DiskFull,       // no room on the disk (ENOSPC, EDQUOT)
    FileTooLarge,   // beyond the process's file size limit (EFBIG)
};

// The outcome of an operation: ok, or the failure with the errno of the system call that
// failed (0 when no system call did). Every operation that can fail returns one; dropping it
// unread is a compile warning.
struct [[nodiscard]] TableResult {
    TableFailure failure = TableFailure::None;
    int error = 0;

    bool ok() const { return failure == TableFailure::None; }
    explicit operator bool() const { return ok(); }
    bool operator==(const TableResult&) const = default;
};

inline constexpr TableResult TableOk{};
inline TableResult Failed(TableFailure failure, int error = 0) { return TableResult{failure, error}; }

// What a write that failed with errno error stands for: DiskFull (ENOSPC, EDQUOT), FileTooLarge
// (EFBIG), else WriteFailed.
TableResult WriteFailureOf(int error);

// A short name of the failure ("disk full"), for logs and tests; not a message to the user.
std::string_view FailureName(TableFailure failure);
// Why a file could not be used, in words for a message to the user that names the file before
// it: "... cannot be written: the disk is full".
std::string_view FailureReason(TableFailure failure);

}  // namespace knot
