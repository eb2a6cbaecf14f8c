// The installer's steps: the installation directory, copying, program groups and uninstalling.
#include "setup/SetupSteps.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "setup/FileCopy.h"
#include "setup/GroupCommand.h"
#include "setup/GroupManager.h"
#include "setup/SetupSettings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace setup {
namespace {

std::vector<std::string> Pieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == '\\' || c == '/') {
            if (!piece.empty()) pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string CurrentDirectory() {
    std::string buffer(PATH_MAX, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

// The real path of an existing directory, or the text itself when it cannot be resolved.
std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return WithoutTrailingSlash(path);
    std::string out(real);
    std::free(real);
    return out;
}

bool IsRootOrHome(const std::string& path) {
    const std::string real = RealPath(path);
    const std::string home = platform::HomeDirectory();
    return real == "/" || (!home.empty() && real == RealPath(home));
}

bool HasUnsafeCharacter(std::string_view text) {
    for (char c : text)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::string GroupCommandText(std::string_view verb, const std::vector<std::string>& args) {
    std::string text = "[" + std::string(verb) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += QuoteGroupArgument(args[i]);
    }
    return text + " )]";
}

int SendCommands(const std::vector<std::string>& texts) {
    GroupManager manager;
    int done = 0;
    for (const std::string& text : texts) done += manager.Execute(text);
    return done;
}

}  // namespace

std::string SourceDirectory() { return WithoutTrailingSlash(platform::ExecutableDirectory()); }

bool IsKeptDataFile(std::string_view name) {
    const std::string upper = platform::UpperAscii(name);
    for (std::string_view kept : {"KNOTAN", "KNOTQ", "HOLIDAY"})
        if (upper.find(kept) != std::string::npos) return true;
    return false;
}

std::optional<std::string> MakeInstallDir(std::string_view typed) {
    if (HasUnsafeCharacter(typed)) return std::nullopt;
    std::string built;
    std::string_view rest = typed;
    if (!typed.empty() && typed.front() == '/') {
        built = "";
    } else if (typed.size() >= 2 && typed[1] == ':' &&
               ((typed[0] >= 'A' && typed[0] <= 'Z') || (typed[0] >= 'a' && typed[0] <= 'z'))) {
        // Only drive C: exists: the home directory.
        if (platform::ResolvePath(typed.substr(0, 2)).empty()) return std::nullopt;
        built = WithoutTrailingSlash(platform::HomeDirectory());
        if (built == "/") built.clear();
        rest = typed.substr(2);
    } else {
        built = CurrentDirectory();
        if (built.empty()) return std::nullopt;
        if (built == "/") built.clear();
    }
    const std::vector<std::string> pieces = Pieces(rest);
    for (const std::string& piece : pieces) {
        if (piece == "..") return std::nullopt;
        if (piece == ".") continue;
        built = platform::ResolvePath(built + "/" + piece);
        if (built.empty()) return std::nullopt;
        (void)::mkdir(built.c_str(), 0755);  // existing directories pass
    }
    built = WithoutTrailingSlash(built.empty() ? std::string("/") : built);
    if (built.size() > MaxInstallDirLength || IsRootOrHome(built)) return std::nullopt;
    if (::chdir(built.c_str()) != 0) return std::nullopt;
    return built;
}

bool SameDirectory(const std::string& a, const std::string& b) {
    struct stat sa{}, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

CopyOutcome CopyOneFile(const std::string& sourceDir, const std::string& installDir, std::string_view name) {
    const std::string source = platform::FindExistingFile(sourceDir + "/" + std::string(name));
    std::string destination = platform::FindExistingFile(installDir + "/" + std::string(name));
    if (!destination.empty() && IsKeptDataFile(name)) return CopyOutcome::Kept;
    if (destination.empty()) destination = installDir + "/" + std::string(name);
    // A pipe is no regular file, yet it can be read like one.
    const std::string from = source.empty() ? sourceDir + "/" + std::string(name) : source;
    return CopyExpanded(from, destination) == CopyResult::Copied ? CopyOutcome::Copied : CopyOutcome::Failed;
}

int ProgressPercent(int done) { return done * 100 / static_cast<int>(DistributionFiles.size()); }

std::vector<std::string> ProgramGroupCommands(const std::string& dir, AutostartMode mode) {
    const std::string exe = dir + "\\KNOT.EXE";
    std::vector<std::string> texts;
    if (mode != AutostartMode::NoAutostart) {
        texts.push_back("[creategroup(Startup)]");
        texts.push_back("[DeleteItem(Knot!)]");
        texts.push_back(GroupCommandText("AddItem", {mode == AutostartMode::OnceADay ? exe + " ONCE" : exe, "Knot!"}));
    }
    texts.push_back("[creategroup(Knot!, knot)]");
    texts.push_back("[DeleteItem(Knot!)]");
    texts.push_back(GroupCommandText("AddItem", {exe, "Knot!"}));
    texts.push_back("[DeleteItem(Read Me)]");
    texts.push_back(GroupCommandText("AddItem", {"NOTEPAD.EXE " + dir + "\\README.DOC", "Read Me", dir + "\\KNOTRM.ICO"}));
    texts.push_back("[DeleteItem(Using KNOT!)]");
    texts.push_back(GroupCommandText("AddItem", {dir + "\\KNOT.HLP", "Using KNOT!", dir + "\\KNOTHLP.ICO"}));
    return texts;
}

std::vector<std::string> RemoveGroupCommands() {
    return {"[showgroup(Startup,1)]", "[DeleteItem(Knot!)]", "[showgroup(Startup,6)]", "[DeleteGroup(Knot!)]"};
}

std::string RemoveFromWriteError() {
    return "Can not write " + platform::ProfilePath() +
           ": without the installation directory noted there, Setup can not uninstall Knot! Keepmind! later.";
}

int MakeProgramGroups(const std::string& installDir, AutostartMode mode) {
    return SendCommands(ProgramGroupCommands(installDir, mode));
}

int RemoveProgramGroups() { return SendCommands(RemoveGroupCommands()); }

std::optional<std::string> RemoveFromRefusal(std::string_view directory) {
    if (directory.empty()) return std::string();
    const std::string text(directory);
    const std::string path = WithoutTrailingSlash(platform::ResolvePath(text));
    bool dotdot = false;
    for (const std::string& piece : Pieces(text))
        if (piece == "..") dotdot = true;
    if (path.empty() || path.front() != '/' || dotdot || IsRootOrHome(path))
        return "Setup removes the files of Knot! only from the directory it installed them in; it will not "
               "remove files from " + text + ".";
    return std::nullopt;
}

std::string RemoveInstallDir(const std::string& directory) {
    const std::string path = WithoutTrailingSlash(platform::ResolvePath(directory));
    if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return {};
    std::vector<std::string> files;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            struct stat st{};
            if (::lstat((path + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.emplace_back(e->d_name);
        }
        ::closedir(dir);
    }
    if (files.empty()) return "Can not remove subdirectory " + directory + "!";
    std::sort(files.begin(), files.end());
    return "Can not remove subdirectory " + directory + " because it contains files, including " + files.front() + ".";
}

UninstallResult UninstallFiles() {
    UninstallResult result;
    result.directory = RemoveFrom.Text();
    if (auto refusal = RemoveFromRefusal(result.directory)) {
        result.kind = refusal->empty() ? UninstallResult::Kind::NotInstalled : UninstallResult::Kind::Refused;
        result.message = *refusal;
        return result;
    }
    const std::string dir = WithoutTrailingSlash(platform::ResolvePath(result.directory));
    for (std::string_view name : DistributionFiles) {
        const std::string path = dir + "/" + std::string(name);
        if (std::string found = platform::FindExistingFile(path); !found.empty()) ::unlink(found.c_str());
        if (name.find(".EXE") == std::string_view::npos) continue;
        // The help viewer's index beside the program; a read-only one goes as well.
        const std::string index = path.substr(0, path.size() - 3) + "GID";
        if (std::string found = platform::FindExistingFile(index); !found.empty()) {
            ::chmod(found.c_str(), 0644);
            ::unlink(found.c_str());
        }
    }
    RemoveProgramGroups();
    platform::DeleteProfileFile();
    // The settings directory goes too when nothing else is in it.
    ::rmdir(platform::DirectoryOf(platform::ProfilePath()).c_str());
    result.kind = UninstallResult::Kind::Done;
    result.message = RemoveInstallDir(result.directory);
    return result;
}

}  // namespace setup
