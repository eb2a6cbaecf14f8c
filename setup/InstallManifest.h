// The record an installation keeps of the files it wrote, so that uninstall removes those and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The record's file in the installation directory. Its text, one line a file:
//   # a comment line
//   <size> <hash> <name>
// size in bytes and hash (64-bit FNV-1a of the contents) in lower-case hexadecimal, name as the
// directory holds it. A line of any other form makes the whole record unreadable.
inline constexpr std::string_view ManifestName = "KNOTSETUP.LST";

// What identifies one copy: its size and a hash of its contents.
struct FileIdentity {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(std::string_view bytes);
// The identity of a regular file (a link is no file of setup's); nullopt when there is none or
// it cannot be read.
std::optional<FileIdentity> IdentityOfFile(const std::string& path);

class InstallManifest {
public:
    struct Entry {
        std::string name;
        FileIdentity identity;
    };

    // The record of a directory; nullopt when it has none or it cannot be read whole.
    static std::optional<InstallManifest> Read(const std::string& directory);

    void Add(std::string name, FileIdentity identity);
    const std::vector<Entry>& entries() const { return entries_; }
    // The entry of a name (as the directory holds it), or null.
    const Entry* Find(std::string_view name) const;
    // Whether the file `name` of directory is still the copy this record names: the same
    // name, size and contents.
    bool HoldsCopy(const std::string& directory, std::string_view name) const;

    std::string Text() const;

private:
    std::vector<Entry> entries_;
};

}  // namespace setup
