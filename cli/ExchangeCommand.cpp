// knot --export-ics, --import-ics and --import-vcard: events to and from other programs' files (run in the exchange module).
#include "cli/ExchangeCommand.h"

#include "cli/CommandLineBuild.h"

#include "exchange/CalendarExport.h"
#include "exchange/CalendarImport.h"
#include "exchange/LocalZone.h"
#include "exchange/VCardImport.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "storage/EventsFiles.h"
#include "sync/ExportUids.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>
#include <ostream>

namespace knot {
namespace {

// A stream buffer that writes through a ReplacementFile in blocks of 64 KiB, so an export
// of any size is written as it is made, and nothing replaces the target until Commit.
class ReplacementBuffer : public std::streambuf {
public:
    explicit ReplacementBuffer(platform::ReplacementFile& file) : file_(file) { setp(block_, block_ + sizeof block_); }
    bool Flush() {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        if (size != 0 && !file_.Append(pbase(), size)) failed_ = true;
        setp(block_, block_ + sizeof block_);
        return !failed_;
    }

protected:
    int_type overflow(int_type c) override {
        if (!Flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    int sync() override { return Flush() ? 0 : -1; }

private:
    platform::ReplacementFile& file_;
    char block_[64 * 1024];
    bool failed_ = false;
};

// Writes the export into a new file beside path and renames it into place, with the mode of
// the file it replaces (or that of a new file); an error text, or empty.
std::string ExportBeside(const std::string& path, bool holidays, ExportOutcome& outcome) {
    errno = 0;
    platform::ReplacementFile file;
    if (!file.Create(path, platform::ReplacementMode(path))) return std::strerror(errno != 0 ? errno : EIO);
    ReplacementBuffer buffer(file);
    std::ostream out(&buffer);
    TableEventRows rows;
    outcome = ExportCalendar(rows, holidays, LocalZoneName(), out, sync::SideFileUids(EventsListPath(EventsList::Current)));
    errno = 0;
    if (buffer.Flush() && file.Commit()) return {};
    return std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

int RunExportCommand(const std::string& path, bool holidays, std::ostream& out, std::ostream& err) {
    platform::ReadProfileOnce();
    if (!EnsureTableForCommandLine(err)) return 1;
    ExportOutcome outcome;
    std::string error;
    if (path == "-") {
        TableEventRows rows;
        outcome = ExportCalendar(rows, holidays, LocalZoneName(), out, sync::SideFileUids(EventsListPath(EventsList::Current)));
        out.flush();
    } else {
        error = ExportBeside(path, holidays, outcome);
    }
    for (const std::string& line : outcome.skipped) err << "knot: " << line << "\n";
    if (path == "-") return out ? 0 : 1;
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
    CalendarReading reading = ReadCalendarFile(path);
    if (!reading.error.empty()) {
        err << "knot: " << path << ": " << reading.error << "; nothing was imported\n";
        return 1;
    }
    if (!EnsureTableForCommandLine(err)) return 1;
    for (const std::string& line : reading.lines) err << "knot: " << line << "\n";
    const ImportOutcome outcome = AddNewEvents(std::move(reading.events), reading.moments);
    if (!outcome.error.empty()) {
        err << "knot: " << path << ": " << outcome.error << "\n";
        return 1;
    }
    out << "knot: " << CalendarImportSummary(reading, outcome, CurrentListName()) << "\n";
    return 0;
}

int RunVCardImportCommand(const std::string& path, std::ostream& out, std::ostream& err) {
    platform::ReadProfileOnce();
    AddressBookReading reading = ReadAddressBookFile(path);
    if (!reading.error.empty()) {
        err << "knot: " << path << ": " << reading.error << "; nothing was imported\n";
        return 1;
    }
    if (!EnsureTableForCommandLine(err)) return 1;
    for (const std::string& line : reading.lines) err << "knot: " << line << "\n";
    const ImportOutcome outcome = AddNewEvents(std::move(reading.events));
    if (!outcome.error.empty()) {
        err << "knot: " << path << ": " << outcome.error << "\n";
        return 1;
    }
    out << "knot: " << AddressBookSummary(reading, outcome, CurrentListName()) << "\n";
    return 0;
}

}  // namespace knot
