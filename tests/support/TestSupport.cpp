// Helpers shared by the tests: temporary directories, environment overrides, running programs.
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// Temporary directories and environment changes last as long as the objects that make them, so the
// destructors undo them even when a test returns early. RunCommand sends a command's two output
// streams to files in a TempDir and reads them back before that directory goes. ScopedConfigHome
// joins a TempDir and a ScopedEnv, and needs the directory built first because its path is the
// variable's value.
TempDir::TempDir() {
    char pattern[] = "/tmp/knot-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    path_ = std::string(pattern) + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied before setenv, which may invalidate the pointer from getenv. An unset variable leaves
    // old_ empty, and the destructor then unsets it again.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
}

ScopedConfigHome::ScopedConfigHome() : env_("XDG_CONFIG_HOME", dir_.path()) {}

std::string ScopedConfigHome::iniPath() const { return dir_.path() + "knot/KNOT.INI"; }

CommandResult RunCommand(const std::string& commandLine) {
    TempDir outDir;
    // The parentheses make the redirections cover the whole line, lists included; /dev/null gives
    // a reading program end of file instead of a wait.
    std::string full = "(" + commandLine + ") >" + outDir.file("out") + " 2>" + outDir.file("err") + " </dev/null";
    int status = std::system(full.c_str());
    CommandResult r;
    if (status != -1 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = ReadFile(outDir.file("out"));
    r.err = ReadFile(outDir.file("err"));
    return r;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::string ShellQuote(const std::string& text) {
    std::string q = "'";
    for (char c : text) {
        // A quote closes the text, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

}  // namespace testsupport
