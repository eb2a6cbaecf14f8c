// The name of the local time zone, as the zone database names it.
#include "exchange/LocalZone.h"

#include "platform/Text.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace knot {
namespace {

// The part of a zone file path below its "zoneinfo/" directory; empty when there is none.
std::string NameBelowZoneinfo(std::string_view path) {
    constexpr std::string_view marker = "zoneinfo/";
    const std::size_t at = path.rfind(marker);
    if (at == std::string_view::npos) return {};
    std::string name(path.substr(at + marker.size()));
    // The "posix/" and "right/" trees hold the same zones under the same names.
    for (std::string_view tree : {"posix/", "right/"}) {
        if (name.starts_with(tree)) name.erase(0, tree.size());
    }
    return name;
}

}  // namespace

std::string LocalZoneName() {
    if (const char* tz = std::getenv("TZ")) {
        std::string_view value = tz;
        if (value.starts_with(':')) value.remove_prefix(1);
        if (value.empty()) return "UTC";  // the C library reads an empty TZ as UTC
        if (value.starts_with('/')) return NameBelowZoneinfo(value);
        return std::string(value);
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    if (file && std::getline(file, line)) {
        if (std::string name = platform::Trimmed(line); !name.empty()) return name;
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink("/etc/localtime", error);
    if (!error) return NameBelowZoneinfo(target.string());
    return {};
}

bool IsUniversalZone(std::string_view name) {
    for (std::string_view utc : {"UTC", "UTC0", "Etc/UTC", "Etc/UCT", "UCT", "Etc/Universal", "Universal",
                                 "Etc/Zulu", "Zulu", "GMT", "Etc/GMT", "GMT0", "Etc/GMT0", "Greenwich"}) {
        if (name == utc) return true;
    }
    return false;
}

}  // namespace knot
