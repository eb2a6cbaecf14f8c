// The scratch directory of a fuzz target: made at the first call, in memory-backed /dev/shm where there is one, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace fuzzsupport {

// ".../knot-fuzz-NAME-XXXXXX/"; the name of the first call stands for every later one.
inline const std::string& ScratchDirectory(const char* name) {
    // Never destroyed: the clean-up at exit still needs it.
    static const std::string& directory = *new std::string([name] {
        std::string pattern = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                              std::string("/knot-fuzz-") + name + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { std::filesystem::remove_all(ScratchDirectory(nullptr)); });
        return pattern + "/";
    }());
    return directory;
}

}  // namespace fuzzsupport
