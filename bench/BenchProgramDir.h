// A program directory and settings of a benchmark's own under /tmp, with its events list made, removed at exit.
#pragma once

#include "storage/EventsFiles.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

struct ProgramDir {
    std::string dir;  // ends with "/"
    ProgramDir() {
        char pattern[] = "/tmp/knot-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir = std::string(pattern) + "/";
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        knot::SetProgramDirectory(dir);
        knot::EnsureEventsFile();
    }
    ~ProgramDir() { std::filesystem::remove_all(dir); }
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;
};

}  // namespace bench
