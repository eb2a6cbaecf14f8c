// The full-disk table: every write path on a full tmpfs and under a file-size limit leaves the files byte for byte as they were and says why.
#include "StorageTestSupport.h"

#include "platform/Profile.h"
#include "storage/EventsFiles.h"
#include "storage/OldEventsImport.h"
#include "storage/PhysicalSort.h"
#include "storage/Purge.h"
#include "storage/EventsTable.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

namespace {

using namespace knot;
using storagetest::MakeEvent;
using testsupport::ReadFile;

constexpr std::size_t HeaderLength = 32 + 13 * 32 + 1;
constexpr std::size_t RowLength = 499;
constexpr std::size_t Page = 4096;

std::map<std::string, std::string> Files(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        files[entry.path().filename().string()] = ReadFile(entry.path().string());
    return files;
}

// The tables every case starts from, in the program directory: KNOTAN with rows whose count
// puts the next row across a page boundary (so even one more row needs a new page of the
// disk), notes on every other row and a dead memo (for the pack), marked appointments of
// January (for the purge); the archive KNOTARCH; a version-3 file OLD.KNT.
void Populate() {
    for (const auto& entry : std::filesystem::directory_iterator(ProgramDirectory()))
        std::filesystem::remove_all(entry.path());
    platform::WriteProfileText(platform::KnotSection, "LastDataAn", "KNOTAN");
    platform::WriteProfileText(platform::KnotSection, "Archive", "1");
    platform::WriteProfileText(platform::KnotSection, "LstPurge", "100");
    ASSERT_EQ(EnsureEventsFile(), EventsFileState::Created);
    std::size_t rows = 40;
    while ((HeaderLength + rows * RowLength) % Page <= Page - RowLength) ++rows;
    std::vector<NewRow> added;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string name = "r" + std::to_string(i);
        const bool marked = i % 3 == 0;
        added.push_back(NewRow{MakeEvent(name, "Event", marked ? MarkedAppointment : Annual, 1 + i % 28,
                                         marked ? 1 : 1 + i % 12),
                               i % 2 == 0 ? "notes of " + name + std::string(700, '.') : ""});
    }
    {
        EventsTable table = EventsTable::Open(ProgramFilePath("KNOTAN"));
        ASSERT_TRUE(table.Append(added));
        EventRecord first;
        ASSERT_TRUE(table.ReadRow(1, first));
        const NotesBuffer changed = "notes of r0, changed";
        ASSERT_TRUE(table.ChangeRow(1, first, &changed));
    }
    ASSERT_TRUE(MakeEventsTable("KNOTARCH"));
    ASSERT_TRUE(EventsTable::Open(ProgramFilePath("KNOTARCH"))
                    .Append({NewRow{MakeEvent("archived", "Event", MarkedAppointment, 2, 2), "old notes"}}));
    // The version-3 file goes into a table of its name that is there already.
    ASSERT_TRUE(MakeEventsTable("OLD"));
    std::string old;
    for (int i = 0; i < 200; ++i) {
        char record[50];
        std::snprintf(record, sizeof record, "%3d%2d%4d%-25s%-15s", 1 + i % 12, 1 + i % 28, 995, "Old friend",
                      "Birthday");
        old.append(record, OldEventRecordSize);
    }
    testsupport::WriteFile(ProgramFilePath("OLD.KNT"), old);
}

std::string Named(TableResult result) { return std::string(FailureName(result.failure)); }

// The write paths, each with the result it gives.
struct WritePath {
    const char* name;
    std::function<TableResult()> write;
};

std::vector<WritePath> WritePaths() {
    return {
        {"the editor's new event", [] { return AppendEvent(MakeEvent("new", "Event", Annual, 1, 1)).result; }},
        {"the editor's save with new notes",
         [] {
             EventRecord r;
             const int last = EventCount();
             if (!ReadEvent(last, r, nullptr)) return Failed(TableFailure::ReadFailed);
             SetField(r.NAME, NameWidth, "renamed");
             const NotesBuffer notes(5000, 'n');
             return ChangeEvent(last, r, &notes);
         }},
        {"the editor's delete", [] { return RemoveEvent(1); }},
        {"the notes pack", [] { return PackEventNotes(); }},
        {"the purge",
         [] {
             const PurgeOutcome outcome = PurgeAppointments();
             if (outcome.purged != 0) return Failed(TableFailure::None);
             return !outcome.archive ? outcome.archive : outcome.events;
         }},
        {"the physical sort",
         [] {
             TableSorter sorter;
             if (TableResult opened = sorter.Open(); !opened) return opened;
             if (sorter.ReadRows() != 0) return Failed(TableFailure::ReadFailed);
             sorter.Sort().Run(SIZE_MAX);
             const TableResult written = sorter.WriteOrder();
             (void)sorter.Close();
             return written;
         }},
        {"the version-3 import",
         [] {
             const OldImportOutcome outcome = ImportOldEvents("OLD.KNT", [] { return true; });
             return outcome.imported == 0 ? outcome.table : Failed(TableFailure::None);
         }},
        {"the calendar import's storing",
         [] {
             std::vector<NewRow> events;
             for (int i = 0; i < 20; ++i)
                 events.push_back(NewRow{MakeEvent("ical" + std::to_string(i), "Event", Annual, 1, 1),
                                         "imported notes " + std::to_string(i)});
             return AddEventsOnce(events, [](const EventRecord& r) { return std::string(r.NAME); }).result;
         }},
        {"a new table", [] { return Table::Create(ProgramFilePath("NEWONE"), {{"NAME", 'C', 80, 0}, {"NOTES", 'M', 10, 0}}); }},
    };
}

// Runs every write path from the populated tables between fill() and release(), one line each:
// "name: failure, files unchanged|changed".
std::string RunWritePaths(const std::function<void()>& fill, const std::function<void()>& release) {
    std::string report;
    for (const WritePath& path : WritePaths()) {
        Populate();
        const auto before = Files(ProgramDirectory());
        fill();
        const TableResult result = path.write();
        release();
        report += std::string(path.name) + ": " + Named(result) + ", files " +
                  (Files(ProgramDirectory()) == before ? "unchanged" : "changed") + "\n";
    }
    return report;
}

std::string Expected(const char* failure) {
    std::string report;
    for (const WritePath& path : WritePaths()) report += std::string(path.name) + ": " + failure + ", files unchanged\n";
    return report;
}

TEST(FullDisk, UnderAFileSizeLimitEveryWriteFailsAndLeavesTheFilesAsTheyWere) {
    storagetest::ProgramDirFixture fx;
    std::optional<storagetest::FileSizeLimit> limit;
    // Below the header of a table: every write of a row or a memo is beyond it.
    const std::string report = RunWritePaths([&] { limit.emplace(400); }, [&] { limit.reset(); });
    EXPECT_EQ(report, Expected("file size limit"));
}

// With room for part of the memos, the memo file is cut back to its length: no dead blocks stay
// behind the rows that were not added.
TEST(FullDisk, AnAppendWithRoomForPartOfItsNotesLeavesTheMemoFileAsItWas) {
    storagetest::ProgramDirFixture fx;
    Populate();
    const auto before = Files(ProgramDirectory());
    std::vector<NewRow> events;
    for (int i = 0; i < 20; ++i)
        events.push_back(NewRow{MakeEvent("ical" + std::to_string(i), "Event", Annual, 1, 1), std::string(600, 'n')});
    EventsAdded added;
    {
        storagetest::FileSizeLimit limit(before.at("KNOTAN.DBT").size() + 3 * 512 + 100);
        added = AddEventsOnce(events, [](const EventRecord& r) { return std::string(r.NAME); });
    }
    EXPECT_EQ(added.result.failure, TableFailure::FileTooLarge);
    EXPECT_EQ(added.added, 0);
    EXPECT_EQ(Files(ProgramDirectory()), before);
}

// Fills the file system of path until a write fails for want of room.
void FillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string block(1 << 16, 'f');
    for (std::size_t size : {std::size_t{1} << 16, Page, std::size_t{1}})
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
}

// On a small tmpfs of its own (a mount namespace of a child process, so nothing outside sees
// it), filled up before each write: no room at all.
TEST(FullDisk, OnAFullDiskEveryWriteFailsAndLeavesTheFilesAsTheyWere) {
    storagetest::ProgramDirFixture fx;
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        auto say = [&](const std::string& text) {
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(0);
        };
        const std::string disk = fx.file("disk");
        std::filesystem::create_directory(disk);
        if (::unshare(CLONE_NEWNS) != 0) say(std::string("SKIP unshare: ") + std::strerror(errno));
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            say(std::string("SKIP private mounts: ") + std::strerror(errno));
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
            say(std::string("SKIP mount tmpfs: ") + std::strerror(errno));
        std::filesystem::create_directory(disk + "/program");
        SetProgramDirectory(disk + "/program/");
        const std::string filler = disk + "/filler";
        say(RunWritePaths([&] { FillUp(filler); }, [&] { std::filesystem::remove(filler); }));
    }
    ::close(report[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    if (text.rfind("SKIP", 0) == 0) GTEST_SKIP() << text;
    EXPECT_EQ(text, Expected("disk full"));
}

}  // namespace
