// knot --export-ics, --import-ics and --import-vcard: events to and from other programs' files (run in the exchange module).
#pragma once

#include <iosfwd>
#include <string>

namespace knot {

// Writes every event of the current events list (and of the holiday table when holidays is
// set) as an iCalendar file at path, or to out for "-". The file is written beside its place
// and renamed into it, so a failed export leaves an earlier file as it was. Rows the list never
// shows are reported on err, one line each. Returns the exit status: 0, or 1 when the file
// cannot be written.
int RunExportCommand(const std::string& path, bool holidays, std::ostream& out, std::ostream& err);

// Reads the whole iCalendar file at path and appends its events to the current events list,
// skipping those already there; events knot cannot hold are reported on err, one line each,
// and the counts on out. A file that cannot be read whole, or is not iCalendar, gives one
// message on err, status 1 and no change to the table.
int RunImportCommand(const std::string& path, std::ostream& out, std::ostream& err);

// Reads the whole vCard file at path and adds a birthday for each contact with a BDAY and a
// wedding anniversary for each with an ANNIVERSARY, skipping those already there; dates that
// cannot be read are reported on err, one line each, and the counts on out. A file that cannot
// be read, is not a vCard file or is damaged gives one message on err, status 1 and no change.
int RunVCardImportCommand(const std::string& path, std::ostream& out, std::ostream& err);

}  // namespace knot
