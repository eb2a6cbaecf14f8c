// Fuzz target: arbitrary table and memo bytes through the table kit's reads, writes, pack and removal.
//
// Input: two bytes (little-endian) giving the length of the .DBF part, the .DBF bytes, then the
// .DBT bytes. Nothing may crash, and a pack that succeeds keeps every note that could be read.
#include "FuzzSupport.h"
#include "core/EventRecord.h"
#include "storage/TableStore.h"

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
std::vector<std::string> ReadableNotes(TableHandle table, int rows) {
    std::vector<std::string> notes;
    for (int n = 1; n <= rows; ++n) {
        EventRecord r;
        NotesBuffer text;
        if (TableStore::ReadRow(table, n, r) < 0) {
            notes.push_back("-");
            continue;
        }
        if (r.NOTES == 0) notes.push_back("");
        else notes.push_back(TableStore::ReadMemo(table, r.NOTES, text) == 0 ? text : "-");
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

    TableHandle table = TableStore::OpenTable(base);
    if (table == NoTable) return 0;
    TableStore::LockTable(table);
    const int rows = std::min(TableStore::RowCount(table), 64);
    TableRow row;
    for (int n = 0; n <= rows + 1; ++n) TableStore::ReadRow(table, n, row);
    TableStore::LoadRows(table);
    const std::vector<std::string> before = ReadableNotes(table, rows);

    EventRecord record;
    if (rows > 0 && TableStore::ReadRow(table, 1, record) == 0) TableStore::WriteRow(table, 1, record);
    if (rows > 0 && TableStore::ReadRow(table, rows, row) >= 0) TableStore::WriteRow(table, rows, row);
    std::uint32_t block = 0;
    TableStore::WriteMemo(table, block, "fuzz notes");
    const bool packed = TableStore::PackMemos(table) == 0;
    if (packed && TableStore::Fields(table).size() > 0) {
        const std::vector<std::string> after = ReadableNotes(table, rows);
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
            if (before[i] != "-" && before[i] != after[i]) {
                std::fprintf(stderr, "row %zu lost its notes in the pack\n", i + 1);
                std::abort();
            }
    }
    const int n = TableStore::AppendRow(table);
    ClearEvent(record);
    if (n > 0) TableStore::WriteRow(table, n, record);
    if (rows > 1) TableStore::RemoveRow(table, 1);
    TableStore::UnlockTable(table);
    TableStore::CloseTable(table);

    table = TableStore::OpenTable(base);
    if (table != NoTable) {
        ReadableNotes(table, std::min(TableStore::RowCount(table), 64));
        TableStore::CloseTable(table);
    }
    return 0;
}
