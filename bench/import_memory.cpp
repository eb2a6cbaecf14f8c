// Peak memory of importing a calendar and an address book near the import size limit.
//
// Goal: whatever file within MaxImportBytes, an import (the reading and the rows added to an
// events table) stays under 256 MiB of resident memory. Each file is generated in /tmp (within a
// megabyte of the limit) and imported in a child process into an events list of its own; the
// child's peak RSS (getrusage through wait4) is printed with the time taken. Exit status 1 when
// an import passes the goal or fails.
#include "exchange/CalendarImport.h"
#include "exchange/VCardImport.h"
#include "BenchProgramDir.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

constexpr long GoalKiB = 256 * 1024;
const std::size_t Target = knot::MaxImportBytes - (std::size_t{1} << 20);

std::string Padding(std::size_t n, char c) { return std::string(n, c); }

// Events that each give rows (weekly on three days, with a description), then past events to
// fill the file: as many rows as a reading keeps (MaxImportRows), with as many bytes of notes as
// it keeps (MaxImportNotesBytes), and lines about the rest: the most a reading holds.
void WriteCalendar(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    std::size_t bytes = 0;
    const std::size_t rows = knot::MaxImportRows / 3;
    const std::string description = "DESCRIPTION:" + Padding(knot::MaxImportNotesBytes / (3 * rows) - 8, 'd') + "\r\n";
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string event = "BEGIN:VEVENT\r\nUID:w" + std::to_string(i) + "\r\nSUMMARY:Class " + std::to_string(i) +
                                  "\r\nDTSTART;VALUE=DATE:20260105\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE,FR\r\n" + description +
                                  "LOCATION:\r\nEND:VEVENT\r\n";
        out << event;
        bytes += event.size();
    }
    for (int i = 0; bytes < Target - 200; ++i) {
        const std::string event = "BEGIN:VEVENT\r\nUID:p" + std::to_string(i) + "\r\nSUMMARY:Meeting " + std::to_string(i) +
                                  "\r\nDTSTART:20200304T120000Z\r\nDTEND:20200304T130000Z\r\n" + description +
                                  "END:VEVENT\r\n";
        out << event;
        bytes += event.size();
    }
    out << "END:VCALENDAR\r\n";
}

// Contacts with a birthday and an anniversary, then contacts with notes and no date.
void WriteAddressBook(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < knot::MaxImportRows / 2; ++i) {
        const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + std::to_string(i) +
                                 "\r\nBDAY:1980-04-12\r\nitem1.X-ABDATE:2005-06-01\r\nitem1.X-ABLabel:_$!<Anniversary>!$_\r\n"
                                 "END:VCARD\r\n";
        out << card;
        bytes += card.size();
    }
    const std::string note = "NOTE:" + Padding(2000, 'n') + "\r\n";
    for (int i = 0; bytes < Target - 200; ++i) {
        const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Other " + std::to_string(i) + "\r\n" + note + "END:VCARD\r\n";
        out << card;
        bytes += card.size();
    }
}

// Runs read in a child: its peak RSS in KiB and the seconds it took; false when it failed.
bool Measure(const char* what, const std::string& path, const std::function<std::string()>& read) {
    const auto start = std::chrono::steady_clock::now();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        std::string summary;
        {
            const bench::ProgramDir program;
            summary = read();
        }
        std::printf("  %s: %s\n", what, summary.c_str());
        std::fflush(stdout);
        _exit(summary.rfind("error", 0) == 0 ? 2 : 0);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) return false;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    std::printf("%s of %.1f MiB: peak RSS %.1f MiB (goal: under %ld MiB), %.1f s\n", what, megabytes,
                usage.ru_maxrss / 1024.0, GoalKiB / 1024, seconds);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && usage.ru_maxrss < GoalKiB;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("knot-import-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string calendar = (dir / "near-limit.ics").string(), book = (dir / "near-limit.vcf").string();
    WriteCalendar(calendar);
    WriteAddressBook(book);
    const bool calendarOk = Measure("calendar", calendar, [&] {
        knot::CalendarReading r = knot::ReadCalendarFile(calendar);
        if (!r.error.empty()) return "error: " + r.error;
        const knot::ImportOutcome added = knot::AddNewEvents(std::move(r.events), r.moments);
        if (!added.error.empty()) return "error: " + added.error;
        return knot::CalendarImportSummary(r, added, "KNOTAN");
    });
    const bool bookOk = Measure("address book", book, [&] {
        knot::AddressBookReading r = knot::ReadAddressBookFile(book);
        if (!r.error.empty()) return "error: " + r.error;
        const knot::ImportOutcome added = knot::AddNewEvents(std::move(r.events));
        if (!added.error.empty()) return "error: " + added.error;
        return knot::AddressBookSummary(r, added, "KNOTAN");
    });
    std::filesystem::remove_all(dir);
    (void)argc;
    (void)argv;
    return calendarOk && bookOk ? 0 : 1;
}
