// The record of the files an installation wrote: identities, reading and writing the record.
#include "setup/InstallManifest.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {
namespace {

// Identifies a file by its size and a 64-bit FNV-1a hash, and turns a list of such identities into
// a text record and back. Read parses a directory's record line by line and gives up on the whole
// record at the first malformed line; Text produces the same form. Add and Find search the entries
// one after another by exact name, and HoldsCopy hashes the file on disk again to compare it with
// its entry. Nothing here writes the record to disk: the caller stores what Text returns.
constexpr std::uint64_t FnvOffset = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

// Takes the running hash as its start, so IdentityOfFile can feed a file in chunks and get the
// same value as IdentityOf over all bytes at once.
std::uint64_t Hash(std::uint64_t hash, std::string_view bytes) {
    for (char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be sign-extended without the cast and
        // would disturb the upper bits too.
        hash ^= static_cast<unsigned char>(c);
        hash *= FnvPrime;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    std::array<char, 17> text{};
    // 64 bits need at most 16 hexadecimal digits, so the conversion cannot run out of room and ec
    // needs no check.
    auto [end, ec] = std::to_chars(text.data(), text.data() + 16, value, 16);
    return std::string(text.data(), end);
}

bool ParseHex(std::string_view text, std::uint64_t& value) {
    if (text.empty() || text.size() > 16) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars stops at the first character that is no digit: "12g" yields 0x12 with end before
    // the g, and is refused here.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

FileIdentity IdentityOf(std::string_view bytes) { return FileIdentity{bytes.size(), Hash(FnvOffset, bytes)}; }

std::optional<FileIdentity> IdentityOfFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    FileIdentity identity{0, FnvOffset};
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        identity.size += static_cast<std::uint64_t>(got);
        identity.hash = Hash(identity.hash, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    ::close(fd);
    return identity;
}

std::optional<InstallManifest> InstallManifest::Read(const std::string& directory) {
    const std::string path = directory + "/" + std::string(ManifestName);
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    InstallManifest manifest;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') continue;
        const std::size_t first = line.find(' ');
        const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        // The name is all that follows the second space, so it may hold spaces itself: "1f 2a READ
        // ME" gives size 31, hash 42 and the name "READ ME". An empty name is refused.
        if (second == std::string::npos || second + 1 >= line.size()) return std::nullopt;
        Entry entry;
        entry.name = line.substr(second + 1);
        if (!ParseHex(std::string_view(line).substr(0, first), entry.identity.size) ||
            !ParseHex(std::string_view(line).substr(first + 1, second - first - 1), entry.identity.hash) ||
            entry.name.find('/') != std::string::npos || entry.name == "." || entry.name == "..")
            return std::nullopt;
        manifest.entries_.push_back(std::move(entry));
    }
    // getline ends the loop both at the end of the file and on a read error; only the latter sets
    // bad, and a half-read record must not pass as whole.
    if (in.bad()) return std::nullopt;
    return manifest;
}

void InstallManifest::Add(std::string name, FileIdentity identity) {
    for (Entry& entry : entries_)
        if (entry.name == name) {
            entry.identity = identity;
            return;
        }
    entries_.push_back(Entry{std::move(name), identity});
}

const InstallManifest::Entry* InstallManifest::Find(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

bool InstallManifest::HoldsCopy(const std::string& directory, std::string_view name) const {
    const Entry* entry = Find(name);
    if (entry == nullptr) return false;
    const std::optional<FileIdentity> now = IdentityOfFile(directory + "/" + std::string(name));
    return now && *now == entry->identity;
}

std::string InstallManifest::Text() const {
    std::string text = "# The files Setup installed here: uninstalling removes these, while they are as Setup wrote them.\n";
    for (const Entry& entry : entries_)
        text += Hex(entry.identity.size) + " " + Hex(entry.identity.hash) + " " + entry.name + "\n";
    return text;
}

}  // namespace setup
