// One two-file change of the events tables, run alone so that a test can kill it at each of its
// file system calls: knot-kill-point-writer CHANGE DIRECTORY. The settings file is found as knot
// finds it (XDG_CONFIG_HOME); the day is fixed at 7 May 2025, 10:00.
#include "platform/Clock.h"
#include "storage/EventsFiles.h"
#include "storage/PhysicalSort.h"
#include "storage/Purge.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace knot;

// The editor's save of an event whose notes changed: the row with its new memo, then the pack
// of the notes the editor makes when it closes.
int SaveWithNotes() {
    EventRecord record;
    if (!ReadEvent(2, record, nullptr)) return 3;
    const NotesBuffer notes = "new notes of the second event";
    if (!ChangeEvent(2, record, &notes)) return 4;
    return PackEventNotes() ? 0 : 5;
}

int Sort() {
    TableSorter sorter;
    if (!sorter.Open() || sorter.ReadRows() != 0) return 3;
    sorter.Sort().Run(SIZE_MAX);
    if (!sorter.WriteOrder()) return 4;
    return sorter.Close() ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s save|delete|pack|purge|sort DIRECTORY\n", argv[0]);
        return 2;
    }
    platform::SetClockForTesting(platform::LocalTime{2025, 5, 7, 10, 0, 0});
    SetProgramDirectory(argv[2]);
    const std::string change = argv[1];
    if (change == "save") return SaveWithNotes();
    if (change == "delete") return RemoveEvent(3) ? 0 : 3;
    if (change == "pack") return PackEventNotes() ? 0 : 3;
    if (change == "purge") return PurgeAppointments().failed() ? 3 : 0;
    if (change == "sort") return Sort();
    std::fprintf(stderr, "%s: no change %s\n", argv[0], argv[1]);
    return 2;
}
