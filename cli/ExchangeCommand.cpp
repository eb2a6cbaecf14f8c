// knot --export-ics and --import-ics: events to and from iCalendar files (run in the exchange module).
#include "cli/ExchangeCommand.h"

#include "cli/CommandLineBuild.h"

#include "exchange/CalendarExport.h"
#include "exchange/CalendarImport.h"
#include "exchange/LocalZone.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "storage/EventsFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

namespace knot {
namespace {

// Writes bytes to a new file beside path and renames it into place, with the mode of the file
// it replaces (or that of a new file); an error text, or empty.
std::string WriteBeside(const std::string& path, const std::string& bytes) {
    errno = 0;
    if (platform::ReplaceFile(path, bytes, platform::ReplacementMode(path))) return {};
    return std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

int RunExportCommand(const std::string& path, bool holidays, std::ostream& out, std::ostream& err) {
    platform::ReadProfileOnce();
    if (!EnsureTableForCommandLine(err)) return 1;
    TableEventRows rows;
    const ExportOutcome outcome = ExportCalendar(rows, holidays, LocalZoneName());
    for (const std::string& line : outcome.skipped) err << "knot: " << line << "\n";
    if (path == "-") {
        out << outcome.calendar;
        out.flush();
        return out ? 0 : 1;
    }
    const std::string error = WriteBeside(path, outcome.calendar);
    if (!error.empty()) {
        err << "knot: cannot write " << path << ": " << error << "\n";
        return 1;
    }
    out << "knot: " << outcome.written << (outcome.written == 1 ? " event" : " events") << " written to " << path
        << "\n";
    return 0;
}

int RunImportCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    platform::ReadProfileOnce();
    // The whole file is read before anything is written.
    const CalendarReading reading = ReadCalendarFile(path);
    if (!reading.error.empty()) {
        err << "knot: " << path << ": " << reading.error << "; nothing was imported\n";
        return 1;
    }
    if (!EnsureTableForCommandLine(err)) return 1;
    for (const std::string& line : reading.skipped) err << "knot: " << line << "\n";
    const ImportOutcome outcome = AddNewEvents(reading.events);
    if (!outcome.error.empty()) {
        err << "knot: " << path << ": " << outcome.error << "\n";
        return 1;
    }
    out << "knot: " << outcome.added << (outcome.added == 1 ? " event" : " events") << " added to "
        << CurrentListName() << ", " << outcome.alreadyThere << " already there, " << reading.skipped.size()
        << " not imported\n";
    return 0;
}

}  // namespace knot
