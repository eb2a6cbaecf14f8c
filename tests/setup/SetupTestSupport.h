// Shared pieces of setup's tests: a sandbox of home, XDG directories and a distribution directory.
#pragma once

#include "support/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace setuptest {

// Every file (relative path) under a directory, sorted; directories end with "/".
inline std::vector<std::string> Tree(const std::string& root) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string rel = std::filesystem::relative(it->path(), root).string();
        if (it->is_directory()) rel += "/";
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A home directory with XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and the system
// XDG_CONFIG_DIRS and XDG_DATA_DIRS of its own (no desktop's defaults leak in), and a
// distribution directory holding a copy of setup with twelve small files of the list, whose
// contents name them ("contents of KNOT.HLP"); KNOT.EXE is executable.
class Sandbox {
public:
    Sandbox()
        : home_("HOME", dir_.path() + "home"),
          config_("XDG_CONFIG_HOME", dir_.path() + "config"),
          data_("XDG_DATA_HOME", dir_.path() + "data"),
          runtime_("XDG_RUNTIME_DIR", dir_.path() + "runtime"),
          configDirs_("XDG_CONFIG_DIRS", dir_.path() + "sysconfig"),
          dataDirs_("XDG_DATA_DIRS", dir_.path() + "sysdata"),
          desktop_("XDG_CURRENT_DESKTOP", std::nullopt) {
        for (const char* sub : {"home", "config", "data", "runtime", "dist", "sysconfig", "sysdata"})
            ::mkdir((dir_.path() + sub).c_str(), 0700);
        original_ = std::filesystem::current_path();
    }
    ~Sandbox() {
        std::error_code ec;
        std::filesystem::current_path(original_, ec);
    }

    std::string home() const { return dir_.path() + "home"; }
    std::string config() const { return dir_.path() + "config"; }
    std::string data() const { return dir_.path() + "data"; }
    std::string dist() const { return dir_.path() + "dist"; }
    std::string root() const { return dir_.path(); }
    std::string sysdata() const { return dir_.path() + "sysdata"; }
    std::string ini() const { return config() + "/knot/KNOT.INI"; }

    // The twelve files of the distribution, and setup beside them when withSetup.
    void MakeDistribution(const std::vector<std::string>& names, bool withSetup) {
        for (const std::string& name : names) testsupport::WriteFile(dist() + "/" + name, Contents(name));
        ::chmod((dist() + "/KNOT.EXE").c_str(), 0755);
        if (withSetup)
            std::filesystem::copy_file(KNOT_SETUP_EXECUTABLE, dist() + "/setup",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    static std::string Contents(const std::string& name) { return "contents of " + name + "\n"; }

    // Runs the sandbox's copy of setup with the arguments (already quoted for the shell).
    testsupport::CommandResult Setup(const std::string& args) const {
        return testsupport::RunCommand(testsupport::ShellQuote(dist() + "/setup") + " " + args);
    }

private:
    testsupport::TempDir dir_;
    testsupport::ScopedEnv home_, config_, data_, runtime_, configDirs_, dataDirs_, desktop_;
    std::filesystem::path original_;
};

}  // namespace setuptest
