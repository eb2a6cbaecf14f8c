// Copying one distribution file: SZDD expansion and plain copies, written beside and renamed into place.
#include "setup/FileCopy.h"

#include "platform/Files.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {
namespace {

// Reads a source completely into memory, expands it if it carries the signature, and only then
// replaces the destination. Because of this order, a missing or damaged source never touches the
// destination. The expander works on memory alone and checks for the end of its input before
// taking each coded byte, so short data ends in an error result.
constexpr std::string_view Signature("SZDD\x88\xF0\x27\x33", 8);
constexpr std::size_t WindowSize = 4096;
constexpr std::size_t WindowStart = WindowSize - 16;

std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

// Reads a whole file (or pipe) into memory; false when it cannot be opened or read.
bool ReadAll(const std::string& path, std::string& bytes, mode_t& mode) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Keeps only the read, write and execute bits; set-user-ID, set-group-ID and sticky bits are
    // not carried over.
    mode = st.st_mode & 0777;
    bytes.clear();
    std::array<char, 65536> buffer;
    for (;;) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // A signal that interrupts the read is no failure, so the read is repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

}  // namespace

// substr shortens itself to what is there, so input under 8 bytes simply compares unequal.
bool HasSzddSignature(std::string_view bytes) { return bytes.substr(0, Signature.size()) == Signature; }

ExpandResult ExpandSzdd(std::string_view in, std::string& out) {
    out.clear();
    // The size test comes first because the reads of in[8] and of bytes 10 to 13 rely on it.
    if (in.size() < SzddHeaderSize || !HasSzddSignature(in) || in[8] != 'A') return ExpandResult::BadHeader;
    // The factor 9 in the reservation below is the best possible ratio: two coded bytes yield at
    // most 15 + 3 = 18.
    const std::uint32_t length = ReadLe32(in, 10);
    std::array<unsigned char, WindowSize> window;
    // A match may point at positions not yet written, which must read as blanks.
    window.fill(' ');
    std::size_t pos = WindowStart;
    std::size_t at = SzddHeaderSize;
    // The header's length is trusted only as far as the coded data bears it out.
    out.reserve(std::min<std::size_t>(length, in.size() * 9));
    while (out.size() < length) {
        if (at >= in.size()) return ExpandResult::Truncated;
        const unsigned flags = static_cast<unsigned char>(in[at++]);
        // Stops in the middle of a flag byte once the length is reached, so unused flag bits are
        // ignored.
        for (int bit = 0; bit < 8 && out.size() < length; ++bit) {
            if (flags & (1u << bit)) {
                if (at >= in.size()) return ExpandResult::Truncated;
                const unsigned char c = static_cast<unsigned char>(in[at++]);
                out.push_back(static_cast<char>(c));
                window[pos] = c;
                pos = (pos + 1) % WindowSize;
            } else {
                if (at + 1 >= in.size()) return ExpandResult::Truncated;
                const unsigned b0 = static_cast<unsigned char>(in[at]);
                const unsigned b1 = static_cast<unsigned char>(in[at + 1]);
                at += 2;
                // The position has 12 bits and so always lies inside the window. For example, F0
                // F1 gives 0xF0 | 0xF00 = 4080, the first position written, and a count of 1 + 3 =
                // 4.
                std::size_t from = b0 | ((b1 & 0xF0u) << 4);
                const unsigned count = (b1 & 0x0Fu) + 3;
                // Goes byte by byte because a match may read what it has just written: after a
                // single literal x at 4080, the pair F0 F1 adds four more x.
                for (unsigned k = 0; k < count && out.size() < length; ++k) {
                    const unsigned char c = window[from];
                    from = (from + 1) % WindowSize;
                    out.push_back(static_cast<char>(c));
                    window[pos] = c;
                    pos = (pos + 1) % WindowSize;
                }
            }
        }
    }
    return ExpandResult::Ok;
}

CopyResult ReadExpanded(const std::string& source, std::string& bytes, unsigned& mode) {
    mode_t bits = 0644;
    if (!ReadAll(source, bytes, bits)) return CopyResult::SourceMissing;
    mode = bits;
    if (HasSzddSignature(bytes)) {
        // A separate string is needed, since the expander reads from bytes while it writes.
        std::string expanded;
        if (ExpandSzdd(bytes, expanded) != ExpandResult::Ok) return CopyResult::Damaged;
        bytes = std::move(expanded);
    }
    return CopyResult::Copied;
}

CopyResult CopyExpanded(const std::string& source, const std::string& destination) {
    std::string bytes;
    unsigned mode = 0644;
    if (const CopyResult read = ReadExpanded(source, bytes, mode); read != CopyResult::Copied) return read;
    return platform::ReplaceFile(destination, bytes, mode) ? CopyResult::Copied : CopyResult::WriteFailed;
}

}  // namespace setup
