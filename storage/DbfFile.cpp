// The dBASE III table and memo formats: header checks, field and memo encoding, byte by byte.
#include "storage/DbfFile.h"

#include "platform/Text.h"

#include <cstdio>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace knot::dbf {
namespace {

// Converts dBASE III headers, row fields and memo texts between raw bytes and in-memory values,
// working only on buffers the caller supplies and never touching a file. ParseHeader checks the
// header and gives each column its offset within a row, which is where DecodeField's input and
// EncodeField's output belong. NewHeader builds the same structure for a new table, and
// EncodeHeader turns it into bytes. An M field holds just a block number; the text itself goes
// through EncodeMemo and MemoText. Bad input is reported by a false or empty result, not by an
// exception of this code's own.
bool IsPad(char c) { return c == ' ' || c == '\0'; }

// Strips blanks and zero bytes from both ends, so a field filled with either counts as empty. The
// result is a view into the caller's bytes and lives only as long as they do.
std::string_view TrimPads(std::string_view text) {
    while (!text.empty() && IsPad(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsPad(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits with at most one point, at least one digit.
bool IsDecimalNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digit = false, point = false;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) digit = true;
        else if (text[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

// Writes exactly width bytes: a longer text is cut without notice, a shorter one is filled with
// blanks, and no terminating zero is added.
void CopyPadded(std::string_view text, std::size_t width, char* out) {
    std::size_t n = std::min(text.size(), width);
    // Stored texts end at the first zero byte, as the in-memory texts do.
    if (const void* zero = std::memchr(text.data(), '\0', n)) n = static_cast<const char*>(zero) - text.data();
    std::memcpy(out, text.data(), n);
    std::memset(out + n, ' ', width - n);
}

// Unlike CopyPadded this refuses what does not fit, since a number with digits cut off would be a
// different number. Nothing is written to out in that case. "42" in width 5 becomes three blanks
// and "42".
bool RightAligned(std::string_view digits, std::size_t width, char* out) {
    if (digits.size() > width) return false;
    std::memset(out, ' ', width - digits.size());
    std::memcpy(out + (width - digits.size()), digits.data(), digits.size());
    return true;
}

}  // namespace

// The number is put together byte by byte, low byte first, so neither the machine's byte order nor
// the alignment of p matters: 0x34 0x12 gives 0x1234.
std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more shifted by
// 24 would not fit a signed int.
std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU16(std::uint8_t* p, std::uint16_t value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
    p[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    p[2] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
    p[3] = static_cast<std::uint8_t>(value >> 24);
}

// Tells how many bytes to have at hand for ParseHeader, which needs the whole header. A stored
// length smaller than the fixed part is raised to HeaderSize; it is not judged here, ParseHeader
// refuses it later.
std::size_t HeaderLengthOf(const std::uint8_t* first32) {
    return std::max<std::size_t>(HeaderSize, GetU16(first32 + 8));
}

// Here available is how many bytes can be read at bytes, while fileSize is the length of the whole
// file; the header must fit both. On failure problem, when given, receives the reason, and on
// success it is left empty.
std::optional<Header> ParseHeader(const std::uint8_t* bytes, std::size_t available, std::uint64_t fileSize,
                                  std::string* problem) {
    auto bad = [problem](std::string why) -> std::optional<Header> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (problem) problem->clear();
    if (available < HeaderSize || fileSize < HeaderSize)
        return bad("the file is " + std::to_string(fileSize) + " bytes long, shorter than a table's header");
    Header h;
    h.version = bytes[0];
    if (h.version != VersionPlain && h.version != VersionWithMemo) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", h.version);
        return bad(std::string("the version byte is ") + hex + ", not a dBASE III table's");
    }
    h.year = 1900 + bytes[1];
    h.month = bytes[2];
    h.day = bytes[3];
    h.rowCount = GetU32(bytes + 4);
    h.headerLength = GetU16(bytes + 8);
    h.rowLength = GetU16(bytes + 10);
    h.languageDriver = bytes[29];
    // At least one descriptor and the end byte; the whole header must be in the file.
    if (h.headerLength < HeaderSize + DescriptorSize + 1 || h.headerLength > fileSize || h.headerLength > available)
        return bad("the header length " + std::to_string(h.headerLength) + " does not fit a file of " +
                   std::to_string(fileSize) + " bytes");
    if (h.rowLength < 2) return bad("the record length " + std::to_string(h.rowLength) + " is too short");

    std::size_t at = HeaderSize;
    // Offsets count from the start of the row, so the first column is at 1; with widths 8 and 5
    // the second is at 9 and the row needs at least 14 bytes.
    std::size_t rowOffset = 1;  // after the deletion byte
    for (;;) {
        if (at >= h.headerLength) return bad("the column descriptors have no end mark");
        // The end mark decides where the columns stop, not the header length; header bytes after
        // it are ignored.
        if (bytes[at] == HeaderTerminator) break;
        // The comparison is >= because a byte for the end mark must remain after the descriptor.
        // With 32-byte parts, a header of 65 bytes has room for one column (32 + 32 = 64), one of
        // 64 bytes for none.
        if (at + DescriptorSize >= h.headerLength) return bad("the column descriptors run past the header");
        const std::uint8_t* d = bytes + at;
        Field f;
        // A name may fill all 11 bytes without a closing zero, so the scan is bounded.
        std::size_t nameLength = 0;
        while (nameLength < 11 && d[nameLength] != 0) ++nameLength;
        f.name.assign(reinterpret_cast<const char*>(d), nameLength);
        while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
        f.type = platform::UpperAsciiLetter(static_cast<char>(d[11]));
        f.width = d[16];
        f.decimals = d[17];
        // A zero width would give a column with no bytes of its own in the row.
        if (f.width == 0) return bad("a column has no width");
        f.offset = rowOffset;
        rowOffset += f.width;
        // Keeps each column inside the row, so that offset and width can be used to slice a row of
        // rowLength bytes. A row longer than its columns is accepted.
        if (rowOffset > h.rowLength)
            return bad("the columns are wider than the record length " + std::to_string(h.rowLength));
        h.fields.push_back(std::move(f));
        at += DescriptorSize;
    }
    if (h.fields.empty()) return bad("the table has no column");
    return h;
}

// Trusts the smaller of the stored count and what the file can hold, so a cut-off file yields no
// rows past its end. Header 65, row length 10 and file size 100 leave 35 bytes, thus 3 rows even
// if the header says 5; a partial last row is not counted.
std::uint32_t RowsPresent(const Header& header, std::uint64_t fileSize) {
    if (fileSize <= header.headerLength || header.rowLength == 0) return 0;
    std::uint64_t whole = (fileSize - header.headerLength) / header.rowLength;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, header.rowCount));
}

// Works out widths, offsets and lengths for a new table; nullopt when a column or the total size
// cannot be stored. For M, D and L the caller's width and decimals are overwritten, and C loses
// its decimals.
std::optional<Header> NewHeader(std::vector<Field> fields, int year, int month, int day) {
    if (fields.empty()) return std::nullopt;
    Header h;
    h.version = VersionPlain;
    h.year = year;
    h.month = month;
    h.day = day;
    std::size_t rowOffset = 1;
    for (Field& f : fields) {
        if (f.name.empty() || f.name.size() > MaxFieldNameLength) return std::nullopt;
        // Only printable ASCII without blanks is allowed; ParseHeader would strip a blank at the
        // end of a name.
        for (char c : f.name)
            if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) return std::nullopt;
        f.type = platform::UpperAsciiLetter(f.type);
        switch (f.type) {
        case 'M':
            f.width = MemoFieldWidth;
            f.decimals = 0;
            // One memo column is enough to change the version byte of the whole table.
            h.version = VersionWithMemo;
            break;
        case 'D': f.width = 8; f.decimals = 0; break;
        case 'L': f.width = 1; f.decimals = 0; break;
        case 'C':
            if (f.width < 1 || f.width > 254) return std::nullopt;
            f.decimals = 0;
            break;
        case 'N':
        case 'F':
            if (f.width < 1 || f.width > 20) return std::nullopt;
            // Decimals need two more places, for the point and a digit before it: width 5 takes 3
            // decimals ("0.125") but not 4.
            if (f.decimals < 0 || (f.decimals > 0 && static_cast<std::size_t>(f.decimals) + 2 > f.width))
                return std::nullopt;
            break;
        default: return std::nullopt;
        }
        f.offset = rowOffset;
        rowOffset += f.width;
    }
    std::size_t headerLength = HeaderSize + DescriptorSize * fields.size() + 1;
    // Both lengths are stored in 16 bits, so larger ones would be truncated by EncodeHeader.
    if (rowOffset > 0xFFFF || headerLength > 0xFFFF) return std::nullopt;
    h.headerLength = headerLength;
    h.rowLength = rowOffset;
    h.fields = std::move(fields);
    return h;
}

// Produces header bytes 1 to 7 as one piece, in the layout ParseHeader reads. The year is kept as
// an offset from 1900 in one byte, so years outside 1900 to 2155 are clamped to the nearest end.
void EncodeDateAndCount(std::uint8_t out[7], int year, int month, int day, std::uint32_t rowCount) {
    out[0] = static_cast<std::uint8_t>(std::clamp(year - 1900, 0, 255));
    out[1] = static_cast<std::uint8_t>(std::clamp(month, 0, 255));
    out[2] = static_cast<std::uint8_t>(std::clamp(day, 0, 255));
    PutU32(out + 3, rowCount);
}

std::vector<std::uint8_t> EncodeHeader(const Header& header, bool creationMarks) {
    std::vector<std::uint8_t> out(HeaderSize + DescriptorSize * header.fields.size() + 1, 0);
    out[0] = header.version;
    EncodeDateAndCount(out.data() + 1, header.year, header.month, header.day, header.rowCount);
    // The length written is that of the bytes built here, not header.headerLength, so it agrees
    // with where the end mark lands.
    PutU16(out.data() + 8, static_cast<std::uint16_t>(out.size()));
    PutU16(out.data() + 10, static_cast<std::uint16_t>(header.rowLength));
    // ParseHeader does not look at these bytes, so a table reads the same with or without them.
    if (creationMarks) {
        out[12] = 0x0D;
        out[13] = 0x02;
        out[16] = 'T';
        out[17] = 'F';
    }
    std::size_t at = HeaderSize;
    for (const Field& f : header.fields) {
        // The buffer starts zeroed, so names shorter than 11 bytes end in a zero.
        std::memcpy(out.data() + at, f.name.data(), std::min<std::size_t>(f.name.size(), 11));
        out[at + 11] = static_cast<std::uint8_t>(f.type);
        out[at + 16] = static_cast<std::uint8_t>(f.width);
        out[at + 17] = static_cast<std::uint8_t>(f.decimals);
        at += DescriptorSize;
    }
    out[at] = HeaderTerminator;
    return out;
}

// Sets only the member of value that matches the type: number, block or text. Blank numbers and
// memo references read as 0 and succeed; malformed ones return false with that 0 left in place.
bool DecodeField(const Field& field, std::string_view stored, FieldValue& value) {
    switch (field.type) {
    case 'N':
    case 'F': {
        std::string_view text = TrimPads(stored);
        value.number = 0;
        if (text.empty()) return true;
        // Checked first because from_chars would also accept exponents, "inf" and "nan".
        if (!IsDecimalNumber(text)) return false;
        // from_chars takes a leading minus but not a plus.
        if (text.front() == '+') text.remove_prefix(1);
        double number = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size()) return false;
        value.number = number;
        return true;
    }
    case 'M': {
        std::string_view text = TrimPads(stored);
        value.block = 0;
        if (text.empty()) return true;
        std::uint32_t block = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), block);
        if (ec != std::errc() || end != text.data() + text.size()) return false;
        value.block = block;
        return true;
    }
    default:
        // Other types, dates and logicals included, keep their stored bytes untrimmed, padding
        // too.
        value.text.assign(stored.data(), stored.size());
        return true;
    }
}

// Writes exactly field.width bytes to out on success. False means the value is not finite or too
// wide, and out is then untouched.
bool EncodeField(const Field& field, const FieldValue& value, char* out) {
    switch (field.type) {
    case 'N':
    case 'F': {
        if (!std::isfinite(value.number)) return false;
        double number = value.number == 0 ? 0.0 : value.number;  // no "-0"
        char digits[400];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed,
                                       field.decimals);
        if (ec != std::errc()) return false;
        std::string_view text(digits, static_cast<std::size_t>(end - digits));
        // Rounding can leave a sign on zero: -0.001 with 2 decimals prints as "-0.00" and is
        // stored as "0.00", while "-0.50" keeps its sign because of the 5.
        if (text == "-0" || (text.size() > 1 && text.substr(0, 2) == "-0" &&
                             text.find_first_not_of("-0.") == std::string_view::npos))
            text.remove_prefix(1);  // a small negative value rounded to zero
        return RightAligned(text, field.width, out);
    }
    case 'M': {
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value.block);
        if (ec != std::errc()) return false;
        return RightAligned(std::string_view(digits, static_cast<std::size_t>(end - digits)), field.width, out);
    }
    default:
        CopyPadded(value.text, field.width, out);
        return true;
    }
}

// When ended is false the mark was not in data, and the whole of data is returned. The result is a
// view into data, not a copy.
std::string_view MemoText(std::string_view data, bool& ended) {
    std::size_t end = data.find(static_cast<char>(EndOfFile));
    ended = end != std::string_view::npos;
    return ended ? data.substr(0, end) : data;
}

std::vector<std::uint8_t> EncodeMemo(std::string_view text) {
    std::size_t used = text.size() + 2;
    // Rounds up to whole blocks, counting the two end marks: with 512-byte blocks a text of 510
    // bytes takes one block, 511 takes two.
    std::size_t blocks = (used + MemoBlockSize - 1) / MemoBlockSize;
    std::vector<std::uint8_t> out(blocks * MemoBlockSize, 0);
    std::memcpy(out.data(), text.data(), text.size());
    out[text.size()] = EndOfFile;
    out[text.size() + 1] = EndOfFile;
    return out;
}

// Block 0 of a memo file starts with the number of the next free block, which is 1 while there are
// no memos.
std::vector<std::uint8_t> NewMemoFileHeader() {
    std::vector<std::uint8_t> out(MemoBlockSize, 0);
    PutU32(out.data(), 1);
    return out;
}

// A partly filled last block counts as used, so new text never starts inside it: with 512-byte
// blocks, 513 bytes give 2. The minimum of 1 keeps block 0 for the header even when the file is
// empty.
std::uint32_t NextFreeBlock(std::uint64_t memoFileSize) {
    std::uint64_t blocks = (memoFileSize + MemoBlockSize - 1) / MemoBlockSize;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(blocks, 1, 0xFFFFFFFFu));
}

}  // namespace knot::dbf
