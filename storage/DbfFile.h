// The dBASE III table and memo formats: byte layout, header checks, field and memo encoding.
#pragma once

// This file does no I/O: it turns bytes into values and back. Table does the reading and
// writing. All multi-byte integers are little-endian (least significant byte first) and are
// assembled byte by byte, so the code does not depend on the host's byte order.
//
// .DBF table file
// ---------------
// Header, 32 bytes:
//   OFFSET  SIZE  MEANING
//   0       1     version: 0x03 plain table, 0x83 table with a .DBT memo file
//   1       1     date of last change: year - 1900
//   2       1     date of last change: month 1..12
//   3       1     date of last change: day 1..31
//   4       4     number of rows, unsigned 32-bit little-endian
//   8       2     header length in bytes (up to the first row), unsigned 16-bit little-endian
//   10      2     row length in bytes (deletion byte included), unsigned 16-bit little-endian
//   12      2     written as 0x0D 0x02 at creation; ignored when read
//   14      1     0; 1 while an append of knot's is under way (Table.cpp: a killed append's rows
//                 past the count are cut off at the next lock, and the byte set back to 0)
//   15      1     written as 0; ignored when read (encryption flag)
//   16      2     written as "TF" at creation; ignored when read
//   18      8     written as 0 at creation; ignored when read
//   26      3     written as 0; ignored when read
//   29      1     language driver: the code page of the texts (0x01 437, 0x02 850, 0x03 1252,
//                 0x64 852, ...; platform/CodePages); kept as found, written as 0 at creation.
//                 Texts that are valid UTF-8 are read as such whatever it says.
//   30      2     written as 0; ignored when read
// Field descriptors follow at offset 32, one per column, 32 bytes each:
//   OFFSET  SIZE  MEANING
//   0       11    column name, ASCII, padded with 0x00 (at most 10 characters)
//   11      1     type letter: C character, N numeric, F float, D date, L logical, M memo
//   12      4     written as 0; ignored when read
//   16      1     width in bytes (1..255)
//   17      1     decimal places (numeric columns), else 0
//   18      14    written as 0; ignored when read
// After the last descriptor: one byte 0x0D. The header length covers the descriptors and that
// byte; readers accept further padding bytes before the header length is reached.
//
// Rows follow the header, each exactly "row length" bytes, with no separator:
//   OFFSET  SIZE  MEANING
//   0       1     ' ' (0x20) live row, '*' (0x2A) row marked as deleted
//   1       ...   the columns in descriptor order, each exactly its width:
//                   C  text, left-aligned, padded with blanks
//                   N  decimal number, right-aligned, padded with blanks in front
//                   M  memo block number, right-aligned decimal, 0 for none
//                   D  YYYYMMDD;  L  one of T F Y N ?
// No end-of-file byte is written after the last row (an append writes its rows over one another
// program left). Readers accept one (0x1A) and also accept memo numbers padded with zeros,
// left-aligned or blank (blank = no memo). dbfread reads rows up to the end of the file or an
// 0x1A where a row would start, python3-dbf the rows counted: a table holds nothing past its
// counted rows but that one byte, so that both see the rows knot sees.
//
// .DBT memo file, blocks of 512 bytes:
//   OFFSET  SIZE  MEANING
//   0       4     block 0: number of the next free block, unsigned 32-bit little-endian
//   4       508   rest of block 0, written as 0
//   512*b   ...   a memo starting at block b: its text, then 0x1A 0x1A, the last block padded
//                 with 0x00 to a whole block
// Readers also accept a memo ended by a single 0x1A and a last block that is not padded.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace knot::dbf {

inline constexpr std::uint8_t VersionPlain = 0x03;
inline constexpr std::uint8_t VersionWithMemo = 0x83;
inline constexpr std::size_t HeaderSize = 32;
inline constexpr std::size_t DescriptorSize = 32;
inline constexpr std::uint8_t HeaderTerminator = 0x0D;
inline constexpr std::uint8_t EndOfFile = 0x1A;
inline constexpr std::size_t MemoBlockSize = 512;
inline constexpr std::size_t MemoFieldWidth = 10;
inline constexpr std::size_t MaxFieldNameLength = 10;

// Little-endian integers, byte by byte.
std::uint16_t GetU16(const std::uint8_t* p);
std::uint32_t GetU32(const std::uint8_t* p);
void PutU16(std::uint8_t* p, std::uint16_t value);
void PutU32(std::uint8_t* p, std::uint32_t value);

// One column as the header describes it.
struct Field {
    std::string name;       // as stored, without the 0x00 padding
    char type = 'C';        // C N F D L M (upper case); any other letter is kept as read
    std::size_t width = 0;  // bytes in a row
    int decimals = 0;
    std::size_t offset = 0;  // position of the column in a row (1 = just after the deletion byte)
};

struct Header {
    std::uint8_t version = VersionPlain;
    int year = 0;   // four digits
    int month = 0;
    int day = 0;
    std::uint32_t rowCount = 0;  // as stored
    std::size_t headerLength = 0;
    std::size_t rowLength = 0;
    std::vector<Field> fields;
    std::uint8_t languageDriver = 0;  // byte 29
    bool hasMemo() const { return version == VersionWithMemo; }
};

// Decodes and checks the header at the start of a file of fileSize bytes. bytes holds at least
// the first headerLength bytes of the file when the file has them (fewer when it is shorter).
// Returns nothing when the header cannot be trusted: the file is shorter than 32 bytes or than
// its header length, the version is not 0x03 or 0x83, there is no column, the descriptors run
// past the header length or lack their 0x0D end byte, a column has width 0, or the columns
// do not fit the row length.
// problem, when given, is set to what is wrong in words ("the version byte is 0x30, not a dBASE
// III table's"), or cleared.
std::optional<Header> ParseHeader(const std::uint8_t* bytes, std::size_t available, std::uint64_t fileSize,
                                  std::string* problem = nullptr);

// The number of header bytes needed to decode a file's header, from its first 32 bytes
// (at least 32).
std::size_t HeaderLengthOf(const std::uint8_t* first32);

// The rows that are wholly present in a file of fileSize bytes, at most the stored count.
std::uint32_t RowsPresent(const Header& header, std::uint64_t fileSize);

// A new header for the columns given: version 0x03 or 0x83, the date given, no rows, the
// creation marks at bytes 12-13 and 16-17. Offsets, the header length and the row length are
// computed. Fails (nothing) when a column is invalid: a name empty or longer than 10 characters,
// a type other than C N F D L M, a width outside 1..255 (memo columns are made 10 wide), or a
// row longer than 65535 bytes.
std::optional<Header> NewHeader(std::vector<Field> fields, int year, int month, int day);

// The header bytes: 32 + 32 per column + the 0x0D byte.
std::vector<std::uint8_t> EncodeHeader(const Header& header, bool creationMarks);

// Bytes 1..7 of a header (date and row count), to update a header in place.
void EncodeDateAndCount(std::uint8_t out[7], int year, int month, int day, std::uint32_t rowCount);

// One column of a row, decoded.
struct FieldValue {
    std::string text;        // C, D, L and unknown types: the stored bytes, untrimmed
    double number = 0;       // N and F
    std::uint32_t block = 0; // M: memo block number, 0 = none
};
using Row = std::vector<FieldValue>;

// Decodes one column from its stored bytes. False when the bytes do not hold a value of the
// column's type: a numeric column with anything but blanks, a sign, digits and one point
// (blank = 0), or a memo column with anything but blanks and digits (blank = no memo).
bool DecodeField(const Field& field, std::string_view stored, FieldValue& value);

// Encodes one column into exactly field.width bytes. Texts are cut to the width and padded with
// blanks; numbers are written right-aligned with the column's decimals; memo blocks right-aligned.
// False when a number does not fit the width or is not finite.
bool EncodeField(const Field& field, const FieldValue& value, char* out);

// The text of a memo stored from the start of data: up to the first 0x1A (two are written,
// one is accepted). ended tells whether an end mark was found within data.
std::string_view MemoText(std::string_view data, bool& ended);

// The bytes of a memo as written: text, 0x1A 0x1A, padded with 0x00 to whole blocks.
std::vector<std::uint8_t> EncodeMemo(std::string_view text);

// Block 0 of a new memo file: next free block 1.
std::vector<std::uint8_t> NewMemoFileHeader();

// The block at which a new memo may start without overwriting anything: the first block past
// the end of the file, and at least 1. The stored next free block is not trusted for this: a
// value below the end would overwrite memos, one beyond it would leave a hole.
std::uint32_t NextFreeBlock(std::uint64_t memoFileSize);

}  // namespace knot::dbf
