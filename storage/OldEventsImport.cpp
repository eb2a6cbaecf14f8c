// The import of version-3 events files: record decoding and the append into an events table.
#include "storage/OldEventsImport.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace knot {
namespace {

// Where the fields of a record lie: offset and size.
struct FieldSpan {
    std::size_t offset;
    std::size_t size;
};
constexpr FieldSpan MonthField{0, 3};
constexpr FieldSpan DayField{3, 2};
constexpr FieldSpan YearField{5, 4};
constexpr FieldSpan NameField{9, 25};
constexpr FieldSpan EventField{34, 15};

using RecordBytes = std::array<char, OldEventRecordSize>;

std::string_view FieldOf(const RecordBytes& bytes, FieldSpan span) {
    return std::string_view(bytes.data() + span.offset, span.size);
}

// The decimal number at the start of a field: blanks skipped, then digits up to the first other
// byte or the end of the field; 0 when there are none.
int FieldNumber(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
    int value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
    return value;
}

// The text of a field up to its first zero byte, as UTF-8 (the files hold 8-bit text), without
// control characters.
std::string FieldText(std::string_view field) {
    std::string text = platform::AsUtf8(field.substr(0, field.find('\0')));
    std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    return text;
}

// Whether two paths name the same file (false when either does not exist).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

EventRecord DecodeOldEventRecord(std::string_view record) {
    RecordBytes bytes{};
    record.copy(bytes.data(), bytes.size());

    EventRecord event;
    ClearEvent(event);
    SetField(event.NAME, NameWidth, FieldText(FieldOf(bytes, NameField)));
    SetField(event.EVENT, EventWidth, FieldText(FieldOf(bytes, EventField)));
    event.MONTH = FieldNumber(FieldOf(bytes, MonthField));
    event.DAY = FieldNumber(FieldOf(bytes, DayField));
    const int year = FieldNumber(FieldOf(bytes, YearField));
    event.STARTYR = year + (bytes[YearField.offset] == '9' ? 1000 : 2000);
    event.TYPE = Annual;
    return event;
}

OldImportOutcome ImportOldEvents(std::string_view fileName, const AddToExistingTable& addToExisting) {
    OldImportOutcome outcome;
    auto stop = [&outcome](OldImportStop why, TableResult table = TableOk) {
        outcome.stop = why;
        outcome.table = table;
        outcome.imported = 0;
        return outcome;
    };
    const std::string base = BaseNameOf(fileName);
    if (TableExists(base) && !(addToExisting && addToExisting())) return stop(OldImportStop::Declined);
    if (!CreateEventsTable(base)) return stop(OldImportStop::NoTable);

    // The file of the same name and extension in the program directory, whatever directory the
    // name carried.
    const std::string source = platform::FindExistingFile(ProgramFilePath(fileName));
    if (source.empty()) return stop(OldImportStop::NoFile);
    // The table CreateEventsTable made: the base name of base, as every table operation takes it.
    const std::string tablePath = ProgramDirectory() + BaseNameOf(base);
    // A name that leads back to the table's own files would feed the import its own rows.
    for (const char* own : {".DBF", ".DBT"})
        if (SameFile(source, platform::FindExistingFile(tablePath + own))) return stop(OldImportStop::OwnFiles);

    std::ifstream in(source, std::ios::binary);
    if (!in) return stop(OldImportStop::Unreadable);
    // Only the records the file held when it was opened are read.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in) return stop(OldImportStop::Unreadable);
    const std::int64_t records = static_cast<std::int64_t>(size) / static_cast<std::int64_t>(OldEventRecordSize);

    std::vector<NewRow> rows;
    rows.reserve(static_cast<std::size_t>(std::min<std::int64_t>(records, 1 << 16)));
    RecordBytes bytes{};
    for (std::int64_t i = 0; i < records; ++i) {
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) break;
        rows.push_back(NewRow{DecodeOldEventRecord(std::string_view(bytes.data(), bytes.size())), {}});
    }
    if (rows.empty()) return stop(records > 0 ? OldImportStop::Unreadable : OldImportStop::Empty);

    EventsTable table = EventsTable::Open(tablePath);
    if (!table.IsOpen()) return stop(OldImportStop::TableFailed, table.OpenResult());
    const TableResult appended = table.Append(rows);
    if (!appended) return stop(OldImportStop::TableFailed, appended);
    outcome.imported = static_cast<int>(rows.size());
    return outcome;
}

}  // namespace knot
