// What a failed table operation stands for, in short names and in words for the user.
#include "storage/TableResult.h"

#include <cerrno>

namespace knot {

// Sorts the error number of a failed write into a failure kind, and turns kinds into a short label
// or a full clause. The number travels on in the result, so the exact cause survives the sorting.
// The functions keep no state, and both wordings return views of string literals, which stay valid
// for the whole run.
TableResult WriteFailureOf(int error) {
    // A used-up quota (EDQUOT) counts as a full disk, although the volume itself may still have
    // room.
    if (error == ENOSPC || error == EDQUOT) return Failed(TableFailure::DiskFull, error);
    if (error == EFBIG) return Failed(TableFailure::FileTooLarge, error);
    return Failed(TableFailure::WriteFailed, error);
}

std::string_view FailureName(TableFailure failure) {
    switch (failure) {
    case TableFailure::None: return "done";
    case TableFailure::Closed: return "table closed";
    case TableFailure::Missing: return "no such table";
    case TableFailure::CannotOpen: return "cannot be opened";
    case TableFailure::Damaged: return "damaged";
    case TableFailure::Exists: return "exists already";
    case TableFailure::BadColumns: return "invalid column";
    case TableFailure::ReadOnly: return "read-only";
    case TableFailure::Busy: return "locked by another program";
    case TableFailure::NoSuchRow: return "no such row";
    case TableFailure::BadValue: return "value does not fit its column";
    case TableFailure::NotesMissing: return "memo file missing";
    case TableFailure::ReadFailed: return "read failed";
    case TableFailure::WriteFailed: return "write failed";
    case TableFailure::DiskFull: return "disk full";
    case TableFailure::FileTooLarge: return "file size limit";
    }
    // Reached only by a value outside the cases above; with no default label, compilers can warn
    // when a new enumerator lacks its case.
    return "unknown";
}

// Each text is a whole clause with its own subject, so it can follow a "because", unlike the
// labels of FailureName.
std::string_view FailureReason(TableFailure failure) {
    switch (failure) {
    case TableFailure::None: return "it can";
    case TableFailure::Missing: return "it is not there";
    case TableFailure::CannotOpen: return "it cannot be opened (see its permissions)";
    case TableFailure::Damaged: return "it is damaged";
    case TableFailure::ReadOnly: return "it is read-only";
    case TableFailure::Busy: return "another program is using it";
    case TableFailure::NotesMissing: return "its notes file (.DBT) is missing";
    case TableFailure::ReadFailed: return "it cannot be read";
    case TableFailure::DiskFull: return "the disk is full";
    case TableFailure::FileTooLarge: return "it has reached the largest file size allowed here";
    case TableFailure::Closed:
    case TableFailure::Exists:
    case TableFailure::BadColumns:
    case TableFailure::NoSuchRow:
    case TableFailure::BadValue:
    // These six kinds share the general sentence after the switch, so BadValue reads the same as
    // WriteFailed here.
    case TableFailure::WriteFailed: break;
    }
    return "writing it failed";
}

}  // namespace knot
