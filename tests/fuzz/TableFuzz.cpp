// Fuzz target: arbitrary table and memo bytes through the table kit's reads, writes, pack and removal.
//
// Input: two bytes (little-endian) giving the length of the .DBF part, the .DBF bytes, then the
// .DBT bytes. Nothing may crash, and a pack that succeeds keeps every note that could be read.
#include "FuzzSupport.h"
#include "core/EventRecord.h"
#include "storage/EventsTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace knot;

const std::string& WorkDirectory() { return fuzzsupport::ScratchDirectory("tables"); }

void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The notes of the first rows that can be read, "-" for the others.
std::vector<std::string> ReadableNotes(EventsTable& table, int rows) {
    std::vector<std::string> notes;
    for (int n = 1; n <= rows; ++n) {
        EventRecord r;
        NotesBuffer text;
        if (!table.ReadRow(n, r)) {
            notes.push_back("-");
            continue;
        }
        if (r.NOTES == 0) notes.push_back("");
        else notes.push_back(table.ReadMemo(r.NOTES, text) ? text : "-");
    }
    return notes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t tableLength = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    const std::string base = WorkDirectory() + "FUZZ";
    std::filesystem::remove_all(WorkDirectory());
    std::filesystem::create_directories(WorkDirectory());
    Put(base + ".DBF", data + 2, tableLength);
    Put(base + ".DBT", data + 2 + tableLength, size - 2 - tableLength);

    EventsTable table = EventsTable::Open(base);
    if (!table.IsOpen()) return 0;
    {
        TableLock lock = table.Lock();
        const int rows = std::min(table.RowCount(), 64);
        TableRow row;
        for (int n = 0; n <= rows + 1; ++n) (void)table.ReadRow(n, row);
        std::vector<EventRow> all;
        (void)table.ReadAll(all);
        const std::vector<std::string> before = ReadableNotes(table, rows);

        EventRecord record;
        if (rows > 0 && table.ReadRow(1, record)) (void)table.ChangeRow(1, record);
        if (rows > 0 && table.ReadRow(rows, row)) (void)table.ChangeRow(rows, row);
        const NotesBuffer fuzzNotes = "fuzz notes";
        if (rows > 0 && table.ReadRow(1, record)) (void)table.ChangeRow(1, record, &fuzzNotes);
        const bool packed = table.PackMemos().ok();
        if (packed && table.Fields().size() > 0) {
            const std::vector<std::string> after = ReadableNotes(table, rows);
            for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
                if (i != 0 && before[i] != "-" && before[i] != after[i]) {
                    std::fprintf(stderr, "row %zu lost its notes in the pack\n", i + 1);
                    std::abort();
                }
        }
        ClearEvent(record);
        (void)table.Append(std::vector<NewRow>{NewRow{record, "appended notes"}});
        if (rows > 1) (void)table.RemoveRow(1);
        (void)lock.End();
    }
    (void)table.Close();

    table = EventsTable::Open(base);
    if (table.IsOpen()) ReadableNotes(table, std::min(table.RowCount(), 64));
    return 0;
}
