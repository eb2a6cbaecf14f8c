// 8-bit text of a table as UTF-8 by the code page its header names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The code page a dBASE table's language driver ID (header byte 29) names, as dBASE readers
// map them (0x01 and 0x1B: 437, 0x02: 850, 0x03 and 0x57: 1252, 0x64: 852, 0xC9: 1251, ...,
// 10000 and up for the Macintosh pages); 0 for an ID that names none (0x00 among them).
int CodePageOfLanguageDriver(std::uint8_t id);

// Text from a table as UTF-8: a text that is valid UTF-8 is kept as it is; any other is read
// in the code page (a single-byte page of CodePageOfLanguageDriver, or 932, 936, 949, 950),
// and as Windows-1252 (AsUtf8) when the page is 0, 1252, one knot does not know, or the text is
// no text of that page.
std::string AsUtf8(std::string_view text, int codePage);

// The characters of a single-byte code page's bytes 0x80..0xFF (0 for a byte it leaves
// unassigned); nullptr for a page that is not a single-byte one knot knows.
const char16_t* SingleByteHigh(int codePage);

}  // namespace platform
