// Copying one distribution file, expanding it when it is SZDD-compressed and byte for byte otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The SZDD format (the output of mscompress, the input of msexpand), little-endian:
//
//   OFFSET  SIZE  MEANING
//   0       8     signature "SZDD" 0x88 0xF0 0x27 0x33
//   8       1     compression mode: 'A' (LZ77 with a 4096-byte window) is the only one
//   9       1     the last character of the original file name (replaced by '_'), or 0
//   10      4     length of the expanded data
//   14      ...   coded data: a flag byte, then eight items, flag bits from the lowest up:
//                 bit 1: one literal byte;
//                 bit 0: two bytes b0 b1 giving a window position b0 | (b1 & 0xF0) << 4
//                 and a length (b1 & 0x0F) + 3.
//
// The window starts filled with blanks and is written from position 4096 - 16. Expansion stops
// when the header's length is reached; coded data that ends earlier is damaged.
inline constexpr std::size_t SzddHeaderSize = 14;

// Whether the bytes start with the SZDD signature.
bool HasSzddSignature(std::string_view bytes);

enum class ExpandResult { Ok, BadHeader, Truncated };

// Expands SZDD data held in memory; on success `out` holds exactly the header's length of bytes.
// On failure `out` holds what was expanded so far (never more than the header's length).
ExpandResult ExpandSzdd(std::string_view compressed, std::string& out);

enum class CopyResult {
    Copied,        // the destination now holds the source's (expanded) contents
    SourceMissing, // the source could not be opened
    Damaged,       // a compressed source is damaged: the destination is left as it was
    WriteFailed,   // the destination could not be written: it is left as it was
};

// Reads source whole and expands it when it is SZDD data: Copied when `bytes` holds the contents
// to install and `mode` the source's permission bits; SourceMissing or Damaged otherwise.
CopyResult ReadExpanded(const std::string& source, std::string& bytes, unsigned& mode);

// Copies source to destination, expanding SZDD data and copying any other file byte for byte.
// The destination is written beside itself and renamed into place, so a failed copy leaves an
// existing destination as it was; it gets the source's permission bits (an executable stays
// executable). The source may be a pipe: it is read to its end.
CopyResult CopyExpanded(const std::string& source, const std::string& destination);

}  // namespace setup
