// knot --export-ics and --import-ics: events to and from iCalendar files, without windows.
#include "ui/ExchangeCommand.h"

#include "exchange/CalendarExport.h"
#include "exchange/CalendarImport.h"
#include "exchange/LocalZone.h"
#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace knot {
namespace {

constexpr int NewEventsFileMessage = 57346;

// Makes sure the current events table exists, as the list does; false when it cannot be made.
bool EnsureTable(std::ostream& err) {
    if (EnsureEventsFile() != 1) return true;
    err << res::LoadString(NewEventsFileMessage) << "\n";
    if (TableExists(CurrentListName())) return true;
    err << "knot: cannot create " << EventsListPath(EventsList::Current) << ".DBF\n";
    return false;
}

// Writes bytes to a new file beside path and renames it into place; an error text, or empty.
std::string WriteBeside(const std::string& path, const std::string& bytes) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string temp = directory + "/.knot-export-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return std::strerror(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const int writeError = done == bytes.size() ? 0 : (errno != 0 ? errno : EIO);
    // The new file gets the mode of the file it replaces, or that of a file made afresh.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const bool ok = writeError == 0 && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int error = writeError != 0 ? writeError : errno;
    if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int cause = !ok ? error : errno;
        ::unlink(temp.c_str());
        return std::strerror(cause);
    }
    return {};
}

}  // namespace

int RunExportCommand(const std::string& path, bool holidays, std::ostream& out, std::ostream& err) {
    if (!EnsureTable(err)) return 1;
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
    // The whole file is read before anything is written.
    const CalendarReading reading = ReadCalendarFile(path);
    if (!reading.error.empty()) {
        err << "knot: " << path << ": " << reading.error << "; nothing was imported\n";
        return 1;
    }
    if (!EnsureTable(err)) return 1;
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
