// The events list's columns, and the event record's view of a table's columns: the field each
// fills, the record encoded and decoded.
#include "storage/EventsTable.h"

#include "platform/CodePages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace knot {

static_assert(NotesLimit == MemoLimit, "a record's notes are what a memo holds");

namespace {

using dbf::Field;

// Which field of an EventRecord a column fills.
enum class Target { None, Name, Address1, Address2, Address3, Phone, Event, Type, Day, Month, Minutes, Hours,
                    StartYear, Notes };

Target TargetOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Target> names[] = {
        {"NAME", Target::Name},         {"ADDRESS1", Target::Address1}, {"ADDRESS2", Target::Address2},
        {"ADDRESS3", Target::Address3}, {"PHONE", Target::Phone},       {"EVENT", Target::Event},
        {"TYPE", Target::Type},         {"DAY", Target::Day},           {"MONTH", Target::Month},
        {"MINUTES", Target::Minutes},   {"HOURS", Target::Hours},       {"STARTYR", Target::StartYear},
        {"NOTES", Target::Notes},
    };
    for (const auto& [text, target] : names)
        if (platform::SameNoCase(name, text)) return target;
    return Target::None;
}

char* TextOf(EventRecord& r, Target t, std::size_t& width) {
    switch (t) {
    case Target::Name: width = NameWidth; return r.NAME;
    case Target::Address1: width = AddressWidth; return r.ADDRESS1;
    case Target::Address2: width = AddressWidth; return r.ADDRESS2;
    case Target::Address3: width = AddressWidth; return r.ADDRESS3;
    case Target::Phone: width = PhoneWidth; return r.PHONE;
    case Target::Event: width = EventWidth; return r.EVENT;
    default: return nullptr;
    }
}

// Puts a stored column text into a record's field of the given width as UTF-8: 8-bit text of
// an older table is read in the code page its header names (Windows-1252 when none), and what
// that makes longer than the field is cut (its trailing blanks first) between characters.
void StoreText(char* field, std::size_t width, std::string_view stored, int codePage) {
    std::string converted;
    if (!platform::IsUtf8(stored)) {
        converted = platform::AsUtf8(stored, codePage);
        if (converted.size() > width) converted = platform::CutToWidth(platform::TrimView(converted, "", " "), width);
        stored = converted;
    } else if (stored.size() > width) {
        converted = platform::CutToWidth(stored, width);
        stored = converted;
    }
    const std::size_t length = std::min(width, stored.size());
    std::memcpy(field, stored.data(), length);
    field[length] = '\0';
}

const char* TextOf(const EventRecord& r, Target t, std::size_t& width) {
    return TextOf(const_cast<EventRecord&>(r), t, width);
}

double* NumberOf(EventRecord& r, Target t) {
    switch (t) {
    case Target::Type: return &r.TYPE;
    case Target::Day: return &r.DAY;
    case Target::Month: return &r.MONTH;
    case Target::Minutes: return &r.MINUTES;
    case Target::Hours: return &r.HOURS;
    case Target::StartYear: return &r.STARTYR;
    default: return nullptr;
    }
}

const double* NumberOf(const EventRecord& r, Target t) { return NumberOf(const_cast<EventRecord&>(r), t); }

std::string_view Stored(const Field& f, const char* row) { return std::string_view(row + f.offset, f.width); }

}  // namespace

// The table's columns as the last verb gave them, and the field each fills.
struct EventsTable::Mapping {
    const std::vector<Field>* fields = nullptr;
    int codePage = 0;
    std::uint64_t stamp = 0;
    std::vector<Target> targets;  // one per column

    void Bind(const TableColumns& columns) {
        fields = &columns.fields;
        codePage = columns.codePage;
        if (stamp == columns.stamp && targets.size() == columns.fields.size()) return;
        stamp = columns.stamp;
        targets.clear();
        for (const Field& f : columns.fields) {
            Target target = TargetOf(f.name);
            // The same field named twice fills from its first column only.
            if (target != Target::None && std::find(targets.begin(), targets.end(), target) != targets.end())
                target = Target::None;
            targets.push_back(target);
        }
    }

    // Encodes a record into a row of the table. raw holds the row's bytes before (kept in
    // columns the record has no field for) or blanks for a new row.
    TableResult Encode(const EventRecord& record, char* raw, bool newRow) const {
        raw[0] = ' ';
        TableValue value;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            Target target = targets[i];
            const Field& f = (*fields)[i];
            char* out = raw + f.offset;
            if (target == Target::None) {
                if (newRow && !dbf::EncodeField(f, TableValue{}, out)) return Failed(TableFailure::BadValue);
                continue;
            }
            Field as = f;
            std::size_t width = 0;
            if (const char* text = TextOf(record, target, width)) {
                as.type = 'C';
                value.text.assign(text, strnlen(text, width));
            } else if (target == Target::Notes) {
                as.type = 'M';
                value.block = record.NOTES;
            } else {
                as.type = 'N';
                as.decimals = (f.type == 'N' || f.type == 'F') ? f.decimals : 0;
                value.number = *NumberOf(record, target);
            }
            if (!dbf::EncodeField(as, value, out)) return Failed(TableFailure::BadValue);
        }
        return TableOk;
    }

    // Decodes a stored row into a record; false when a column does not decode (the record
    // then cleared).
    bool Decode(const char* raw, EventRecord& record) const {
        ClearEvent(record);
        TableValue value;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            Target target = targets[i];
            if (target == Target::None) continue;
            const Field& f = (*fields)[i];
            std::string_view stored = Stored(f, raw);
            std::size_t width = 0;
            if (char* text = TextOf(record, target, width)) {
                StoreText(text, width, stored, codePage);
                continue;
            }
            // Numbers and the memo block are read as such whatever type letter their column has.
            Field as = f;
            as.type = target == Target::Notes ? 'M' : 'N';
            if (!dbf::DecodeField(as, stored, value)) {
                ClearEvent(record);
                return false;
            }
            if (target == Target::Notes) record.NOTES = value.block;
            else *NumberOf(record, target) = value.number;
        }
        return true;
    }
};

namespace {

using Mapping = EventsTable::Mapping;

// Reads rows into records: one, or every row with its state.
class RecordReader final : public RowCodec {
public:
    RecordReader(Mapping& mapping, EventRecord* one, std::vector<EventRow>* all)
        : mapping_(mapping), one_(one), all_(all) {}
    void Bind(const TableColumns& columns) override {
        mapping_.Bind(columns);
        if (all_) all_->resize(columns.rows);
    }
    bool Decode(std::size_t index, const char* row) override {
        if (one_) return mapping_.Decode(row, *one_);
        EventRow& out = (*all_)[index];
        if (!mapping_.Decode(row, out.record)) out.state = RowState::Unreadable;
        else out.state = row[0] == '*' ? RowState::Deleted : RowState::Live;
        return true;
    }
    TableResult Encode(std::size_t, const std::uint32_t*, char*, bool) override {
        return Failed(TableFailure::BadValue);  // a reader writes no row
    }

private:
    Mapping& mapping_;
    EventRecord* one_;
    std::vector<EventRow>* all_;
};

// Writes records into rows: the rows of an append, or one changed row (its new memo's block
// noted for the record).
class RecordWriter final : public RowCodec {
public:
    RecordWriter(Mapping& mapping, const std::vector<NewRow>* rows, const EventRecord* one)
        : mapping_(mapping), rows_(rows), one_(one) {}
    void Bind(const TableColumns& columns) override { mapping_.Bind(columns); }
    bool Decode(std::size_t, const char*) override { return false; }  // a writer reads no row
    TableResult Encode(std::size_t index, const std::uint32_t* memoBlock, char* row, bool newRow) override {
        EventRecord record = one_ ? *one_ : (*rows_)[index].record;
        if (memoBlock) record.NOTES = *memoBlock;
        block_ = record.NOTES;
        return mapping_.Encode(record, row, newRow);
    }
    std::uint32_t block() const { return block_; }

private:
    Mapping& mapping_;
    const std::vector<NewRow>* rows_;
    const EventRecord* one_;
    std::uint32_t block_ = 0;
};

}  // namespace

EventsTable::EventsTable() : mapping_(std::make_unique<Mapping>()) {}
EventsTable::EventsTable(Table&& table) : Table(std::move(table)), mapping_(std::make_unique<Mapping>()) {}
EventsTable::EventsTable(EventsTable&& other) noexcept = default;
EventsTable& EventsTable::operator=(EventsTable&& other) noexcept = default;
EventsTable::~EventsTable() = default;

EventsTable EventsTable::Open(std::string_view path) { return EventsTable(Table::Open(path)); }

TableResult EventsTable::ReadRow(int n, EventRecord& record, bool* deleted) {
    ClearEvent(record);
    if (!mapping_) mapping_ = std::make_unique<Mapping>();
    RecordReader reader(*mapping_, &record, nullptr);
    return Table::ReadRow(n, reader, deleted);
}

TableResult EventsTable::ReadAll(std::vector<EventRow>& rows) {
    rows.clear();
    if (!mapping_) mapping_ = std::make_unique<Mapping>();
    RecordReader reader(*mapping_, nullptr, &rows);
    return Table::ReadAll(reader);
}

TableResult EventsTable::Append(const std::vector<NewRow>& rows) {
    if (!mapping_) mapping_ = std::make_unique<Mapping>();
    std::vector<std::string_view> notes;
    if (std::any_of(rows.begin(), rows.end(), [](const NewRow& r) { return !r.notes.empty(); })) {
        notes.reserve(rows.size());
        for (const NewRow& row : rows) notes.emplace_back(row.notes);
    }
    RecordWriter writer(*mapping_, &rows, nullptr);
    return Table::Append(rows.size(), notes, writer);
}

TableResult EventsTable::ChangeRow(int n, EventRecord& record, const NotesBuffer* newNotes) {
    if (!mapping_) mapping_ = std::make_unique<Mapping>();
    RecordWriter writer(*mapping_, nullptr, &record);
    const TableResult changed = Table::ChangeRow(n, writer, newNotes);
    if (changed) record.NOTES = writer.block();
    return changed;
}

TableResult EventsTable::PackMemos() { return Table::PackMemos({"NOTES"}); }

const std::vector<FieldSpec>& EventColumns() {
    static const std::vector<FieldSpec> columns = {
        {"NAME", 'C', 80, 0},    {"ADDRESS1", 'C', 80, 0}, {"ADDRESS2", 'C', 80, 0}, {"ADDRESS3", 'C', 80, 0},
        {"PHONE", 'C', 40, 0},   {"EVENT", 'C', 80, 0},    {"TYPE", 'N', 8, 0},      {"DAY", 'N', 8, 0},
        {"MONTH", 'N', 8, 0},    {"MINUTES", 'N', 8, 0},   {"HOURS", 'N', 8, 0},     {"STARTYR", 'N', 8, 0},
        {"NOTES", 'M', 10, 0},
    };
    return columns;
}

}  // namespace knot
