// The event record's view of a table's columns: the field each fills, the record encoded and decoded.
#include "storage/TableState.h"

#include "platform/CodePages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace knot {
namespace tableparts {
namespace {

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

}  // namespace

void BuildTargets(State& t) {
    t.targets.clear();
    t.hasUnmappedColumns = false;
    for (const Field& f : t.header.fields) {
        Target target = TargetOf(f.name);
        // The same field named twice fills from its first column only.
        if (target != Target::None && std::find(t.targets.begin(), t.targets.end(), target) != t.targets.end())
            target = Target::None;
        t.targets.push_back(target);
        if (target == Target::None) t.hasUnmappedColumns = true;
    }
}

// Encodes a record into a row of the table. raw holds the row's bytes before (kept in columns
// the record has no field for) or blanks for a new row.
TableResult EncodeRecord(const State& t, const EventRecord& record, char* raw, bool newRow) {
    raw[0] = ' ';
    TableValue value;
    for (std::size_t i = 0; i < t.targets.size(); ++i) {
        Target target = t.targets[i];
        const Field& f = t.header.fields[i];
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

// Decodes a stored row into a record (see Table::ReadRow); false when a column does not decode.
bool DecodeRecord(const State& t, const char* raw, EventRecord& record) {
    ClearEvent(record);
    TableValue value;
    for (std::size_t i = 0; i < t.targets.size(); ++i) {
        Target target = t.targets[i];
        if (target == Target::None) continue;
        const Field& f = t.header.fields[i];
        std::string_view stored = Stored(t, raw, i);
        std::size_t width = 0;
        if (char* text = TextOf(record, target, width)) {
            StoreText(text, width, stored, platform::CodePageOfLanguageDriver(t.header.languageDriver));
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

}  // namespace tableparts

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
