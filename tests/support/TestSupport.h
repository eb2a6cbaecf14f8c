// Helpers shared by the tests: temporary directories, environment overrides, running programs.
#pragma once

#include "platform/ProcessState.h"

#include <csignal>
#include <optional>
#include <string>

#include <sys/resource.h>

namespace testsupport {

// Every process-wide value of the program (the viewed day, what the last list build recorded,
// the program directory and current list, the application's switches, the selected line, ...)
// as a new process has it, when the guard is made and again when it goes: every fixture holds
// one, first among its members, so no case sees what another left behind.
class ScopedProcessState {
public:
    ScopedProcessState() { platform::ResetProcessState(); }
    ~ScopedProcessState() { platform::ResetProcessState(); }
    ScopedProcessState(const ScopedProcessState&) = delete;
    ScopedProcessState& operator=(const ScopedProcessState&) = delete;
};

// A fresh directory under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // The directory, ending with "/".
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
private:
    std::string path_;
};

// Limits the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};

// Sets (or unsets, with nullopt) an environment variable for the object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
private:
    std::string name_;
    std::optional<std::string> old_;
};

// XDG_CONFIG_HOME pointed at a temporary directory, so KNOT.INI is the test's own.
class ScopedConfigHome {
public:
    ScopedConfigHome();
    const std::string& path() const { return dir_.path(); }
    // Full path of the settings file inside it.
    std::string iniPath() const;
private:
    TempDir dir_;
    ScopedEnv env_;
};

struct CommandResult {
    int exitCode = -1;       // the program's exit status, or -1 when it did not exit normally
    std::string out;         // standard output
    std::string err;         // standard error
};

// Runs a shell command line and captures its output.
CommandResult RunCommand(const std::string& commandLine);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);
// Quotes a text for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace testsupport
