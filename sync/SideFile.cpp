// The side file beside an events table: row identities, files as last seen, the merge bases.
//
// Layout, one record a line, fields apart by tabs; in texts a backslash, tab, line feed and
// carriage return are written \\, \t, \n and \r:
//   KNOT-SYNC 1
//   E <uid> <file> <hash, 16 hex digits> <flags: "-" or "A" archived>
//     <TYPE DAY MONTH MINUTES HOURS STARTYR> <NAME> <ADDRESS1> <ADDRESS2> <ADDRESS3> <PHONE>
//     <EVENT> <notes> <item text>
//   M <fingerprint before> <fingerprint after>
#include "sync/SideFile.h"

#include "platform/Files.h"
#include "storage/Table.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace knot::sync {
namespace {

// Converts a side file between its text and its entries and edits, and adds single row edits to
// it. Reading splits the text into lines, the lines at tabs, and only then undoes the escapes;
// writing runs the other way, so SideFileText and ParseEntry must agree on field order. One
// damaged line makes the whole read fail. RecordRowEdit reads, extends and rewrites the file while
// holding the table's lock.
constexpr std::string_view Heading = "KNOT-SYNC 1";

// Once escaped, a text holds no raw tab or line feed, so both can serve as separators. The
// backslash is doubled so that a typed backslash and t does not come back as a tab.
void Escape(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

// False for a backslash at the very end or before an unknown letter; out then holds the part
// decoded so far.
bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t at = 0;
    while (true) {
        const std::size_t slash = text.find('\\', at);
        out.append(text.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at));
        if (slash == std::string_view::npos) return true;
        if (slash + 1 == text.size()) return false;
        switch (text[slash + 1]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
        at = slash + 2;
    }
}

// Empty fields are kept: two tabs in a row give an empty part between them. Even an empty line
// gives one part, so the caller may look at parts[0] unchecked. The parts point into line and live
// no longer than its text.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t tab = line.find('\t', at);
        parts.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return parts;
        at = tab + 1;
    }
}

// Expects six whole numbers in the order SideFileText writes them, with at most one blank skipped
// after each. Fewer fail because strtol finds no digits, more because text is left over.
bool ParseNumbers(std::string_view text, EventRecord& r) {
    double* columns[] = {&r.TYPE, &r.DAY, &r.MONTH, &r.MINUTES, &r.HOURS, &r.STARTYR};
    std::string copy(text);
    const char* at = copy.c_str();
    for (double* column : columns) {
        char* end = nullptr;
        // strtol sets errno on overflow but never clears it, so an older error would otherwise
        // refuse a good number.
        errno = 0;
        const long value = std::strtol(at, &end, 10);
        if (end == at || errno != 0) return false;
        *column = static_cast<double>(value);
        at = end;
        if (*at == ' ') ++at;
    }
    return *at == '\0';
}

// A name of a file in the folder itself: never a path, a hidden file, "." or "..".
bool PlainFileName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

bool ParseEntry(const std::vector<std::string_view>& parts, SyncEntry& entry) {
    // The mark, uid, file, hash, flags and numbers make 6, the six texts 12, the notes and item
    // text 14.
    if (parts.size() != 14) return false;
    std::string text;
    if (!Unescape(parts[1], entry.uid) || entry.uid.empty() || !Unescape(parts[2], entry.file) ||
        !PlainFileName(entry.file))
        return false;
    if (parts[3].size() != 16) return false;
    char* end = nullptr;
    const std::string hash(parts[3]);
    entry.hash = std::strtoull(hash.c_str(), &end, 16);
    if (*end != '\0') return false;
    if (parts[4] != "-" && parts[4] != "A") return false;
    entry.archived = parts[4] == "A";
    EventRecord& r = entry.row.record;
    if (!ParseNumbers(parts[5], r)) return false;
    char* texts[] = {r.NAME, r.ADDRESS1, r.ADDRESS2, r.ADDRESS3, r.PHONE, r.EVENT};
    const std::size_t widths[] = {NameWidth, AddressWidth, AddressWidth, AddressWidth, PhoneWidth, EventWidth};
    for (int i = 0; i < 6; ++i) {
        // A text too long for its column refuses the entry instead of being cut, which would
        // change the row.
        if (!Unescape(parts[6 + i], text) || text.size() > widths[i]) return false;
        SetField(texts[i], widths[i], text);
    }
    if (!Unescape(parts[12], entry.row.notes) || !Unescape(parts[13], entry.base)) return false;
    // The fingerprint is not stored but worked out from the row, so this must come after all row
    // fields and the notes are filled.
    entry.fingerprint = Fingerprint(entry.row);
    return true;
}

}  // namespace

std::string SideFilePath(const std::string& tablePath) {
    const std::size_t slash = tablePath.find_last_of('/');
    const std::size_t dot = tablePath.find_last_of('.');
    // A dot counts only after the last slash: "/data.d/EVENTS" has no extension and becomes
    // "/data.d/EVENTS.SYN".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? tablePath.substr(0, dot) : tablePath;
    // The extension in the letter case of the table's own.
    const bool lower = hasExtension && dot + 1 < tablePath.size() && tablePath[dot + 1] >= 'a' && tablePath[dot + 1] <= 'z';
    // "events.dbf" gives "events.syn" and "EVENTS.DBF" gives "EVENTS.SYN"; upper case is also used
    // without an extension.
    return stem + (lower ? ".syn" : ".SYN");
}

std::string SideFileText(const SideFile& side) {
    std::string text(Heading);
    text += '\n';
    char numbers[160];
    for (const SyncEntry& e : side.entries) {
        const EventRecord& r = e.row.record;
        text += "E\t";
        Escape(text, e.uid);
        text += '\t';
        Escape(text, e.file);
        // The hash is padded with zeros because ParseEntry accepts exactly 16 digits, and %.0f
        // writes no decimal point, at which strtol would stop.
        std::snprintf(numbers, sizeof numbers, "\t%016llx\t%s\t%.0f %.0f %.0f %.0f %.0f %.0f",
                      static_cast<unsigned long long>(e.hash), e.archived ? "A" : "-", r.TYPE, r.DAY, r.MONTH,
                      r.MINUTES, r.HOURS, r.STARTYR);
        text += numbers;
        for (const char* field : {r.NAME, r.ADDRESS1, r.ADDRESS2, r.ADDRESS3, r.PHONE, r.EVENT}) {
            text += '\t';
            Escape(text, field);
        }
        text += '\t';
        Escape(text, e.row.notes);
        text += '\t';
        Escape(text, e.base);
        text += '\n';
    }
    for (const RowEdit& edit : side.edits) text += "M\t" + edit.from + "\t" + edit.to + "\n";
    return text;
}

bool ParseSideFile(const std::string& text, SideFile& side, std::string& error) {
    side = SideFile{};
    // Set before any line is checked, so a damaged file still counts as existing. After a failure
    // side also keeps the lines read before the bad one.
    side.exists = true;
    std::size_t at = 0;
    int number = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // Every line, the last included, must end in a line feed; a remainder without one shows
        // that the text broke off.
        if (end == std::string::npos) {
            error = "it is cut short";
            return false;
        }
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++number;
        if (number == 1) {
            if (line != Heading) {
                error = "it is not a sync file of knot";
                return false;
            }
            continue;
        }
        const std::vector<std::string_view> parts = Split(line);
        if (parts[0] == "E") {
            SyncEntry entry;
            if (ParseEntry(parts, entry)) {
                side.entries.push_back(std::move(entry));
                continue;
            }
        } else if (parts[0] == "M" && parts.size() == 3) {
            side.edits.push_back({std::string(parts[1]), std::string(parts[2])});
            continue;
        }
        error = "line " + std::to_string(number) + " is damaged";
        return false;
    }
    if (number == 0) {
        error = "it is empty";
        return false;
    }
    return true;
}

// A missing file is no error: the result is true with side.exists left as SideFile's default,
// which callers test.
bool ReadSideFile(const std::string& path, SideFile& side, std::string& error) {
    side = SideFile{};
    const std::string found = platform::FindExistingFile(path);
    if (found.empty()) return true;
    std::ifstream in(found, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) {
        // Inserting an empty stream buffer sets the fail bit of text, not of in. The peek tells an
        // empty file from a failed read and lets ParseSideFile report it.
        if (in && in.peek() == std::char_traits<char>::eof()) return ParseSideFile("", side, error);
        error = std::string("it cannot be read: ") + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return ParseSideFile(text.str(), side, error);
}

bool WriteSideFile(const std::string& path, const SideFile& side) {
    // An existing file is replaced under the name it has on disk, so no second one appears beside
    // it in another letter case.
    const std::string found = platform::FindExistingFile(path);
    const std::string target = found.empty() ? path : found;
    return platform::ReplaceFile(target, SideFileText(side), platform::ReplacementMode(target));
}

bool RecordRowEdit(const std::string& tablePath, const SyncRow& before, const SyncRow& after) {
    const std::string from = Fingerprint(before), to = Fingerprint(after);
    if (from == to) return true;
    Table table = Table::Open(tablePath);
    if (!table.IsOpen()) return false;
    // The lock is taken before the side file is read and lasts until return, so two callers cannot
    // both read the old edits and drop one another's.
    TableLock lock = table.Lock();
    if (!lock.held()) return false;
    SideFile side;
    std::string error;
    const std::string path = SideFilePath(table.FilePath());
    if (!ReadSideFile(path, side, error)) return false;
    // Without a side file there is nothing to keep in step, so none is created here. A damaged one
    // has already returned false above and is not overwritten.
    if (!side.exists) return true;
    side.edits.push_back({from, to});
    return WriteSideFile(path, side);
}

}  // namespace knot::sync
