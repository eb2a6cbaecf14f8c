// Tests of the file layer: case-blind path resolution, listing by extension, the byte lock.
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ",") + n;
    return text;
}

TEST(SameNoCase, FoldsAsciiLettersOnly) {
    struct Row {
        const char* name;
        std::string a;
        std::string b;
        bool same;
    };
    const Row rows[] = {
        {"equal", "KNOTAN.DBF", "KNOTAN.DBF", true},
        {"other case", "KNOTAN.DBF", "knotan.dbf", true},
        {"mixed case", "Recent File List", "recent FILE list", true},
        {"different length", "KNOT", "KNOTS", false},
        {"different letter", "KNOT", "KNIT", false},
        {"punctuation is not folded", "[", "{", false},
        {"bytes above ASCII compared as they are", "\xC9", "\xE9", false},
        {"both empty", "", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::SameNoCase(row.a, row.b), row.same);
    }
}

// A tree with mixed-case names, and the current directory moved into it for relative paths.
class FileTree : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Data/KNOTAN.DBF", "Data/knotan.dbt", "Data/Sub Dir/Note.Txt",
                                 "Both/ABC.txt", "Both/abc.txt", "Both/Abc.TXT"})
            WriteFile(root.file(name), name);
        std::filesystem::create_directories(root.file("Data/Folder.DBF"));
        base = root.path().substr(0, root.path().size() - 1);  // without the final "/"
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(root.path());
    }
    void TearDown() override { std::filesystem::current_path(oldCwd); }

    TempDir root;
    std::string base;
    std::filesystem::path oldCwd;
};

TEST_F(FileTree, ResolvePathMatchesExistingNamesWhateverTheirCase) {
    testsupport::ScopedEnv home("HOME", base);
    struct Row {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Row rows[] = {
        {"exact relative", "Data/KNOTAN.DBF", "Data/KNOTAN.DBF"},
        {"other case", "data/knotan.dbf", "Data/KNOTAN.DBF"},
        {"backslashes", "DATA\\KNOTAN.DBT", "Data/knotan.dbt"},
        {"blank in a name", "data\\sub dir\\NOTE.TXT", "Data/Sub Dir/Note.Txt"},
        {"missing file kept as given", "data\\NewList.DBF", "Data/NewList.DBF"},
        {"missing directory and below kept", "nope\\data\\KNOTAN.DBF", "nope/data/KNOTAN.DBF"},
        {"exact case preferred", "both/abc.txt", "Both/abc.txt"},
        {"exact case preferred, upper", "both/ABC.txt", "Both/ABC.txt"},
        {"several case matches: first by byte order", "both/ABC.TXT", "Both/ABC.txt"},
        {"doubled separators", "Data\\\\knotan.DBF", "Data/KNOTAN.DBF"},
        {"trailing separator kept", "data\\", "Data/"},
        {"dot components", "./data/../DATA/knotan.dbf", "./Data/../Data/KNOTAN.DBF"},
        {"absolute", base + "/DATA/KNOTAN.dbf", base + "/Data/KNOTAN.DBF"},
        {"drive C is home", "C:\\DATA\\KNOTAN.DBF", base + "/Data/KNOTAN.DBF"},
        {"drive c, lower case", "c:/data", base + "/Data"},
        {"drive C alone", "C:", base},
        {"drive C relative to home", "C:data", base + "/Data"},
        {"other drive does not exist", "D:\\KNOT4W", ""},
        {"other drive, lower case", "a:", ""},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::ResolvePath(row.input), row.expected);
    }
}

TEST_F(FileTree, FileExistsOnlyForRegularFiles) {
    struct Row {
        std::string input;
        std::string found;  // FindExistingFile; empty when FileExists is false
    };
    const Row rows[] = {
        {"data\\knotan.dbf", "Data/KNOTAN.DBF"},
        {base + "/DATA/KNOTAN.DBT", base + "/Data/knotan.dbt"},
        {"Data/Missing.DBF", ""},
        {"Data", ""},             // a directory
        {"data/folder.dbf", ""},  // a directory with a file's name
        {"", ""},
        {"E:\\KNOTAN.DBF", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(platform::FileExists(row.input), !row.found.empty());
        EXPECT_EQ(platform::FindExistingFile(row.input), row.found);
    }
}

TEST_F(FileTree, ListFilesByExtensionIsCaseBlindSortedAndFilesOnly) {
    for (const char* name : {"b.dbf", "a.DBF", "C.Dbf", "old.KNT", "dbf", "x.dbf.bak", "NoDot"})
        WriteFile(root.file("List/") + name, "x");
    std::filesystem::create_directories(root.file("List/dir.DBF"));
    std::filesystem::create_symlink(root.file("List/b.dbf"), root.file("List/link.dbf"));
    std::filesystem::create_symlink(root.file("List/gone"), root.file("List/dangling.dbf"));
    struct Row {
        const char* name;
        std::string directory;
        const char* ext;
        const char* expected;
    };
    const Row rows[] = {
        {"tables", root.file("List"), "DBF", "C.Dbf,a.DBF,b.dbf,link.dbf"},
        {"lower-case extension asked", root.file("List"), "dbf", "C.Dbf,a.DBF,b.dbf,link.dbf"},
        {"old files", root.file("List"), "KNT", "old.KNT"},
        {"directory in other case, backslash", "list\\", "knt", "old.KNT"},
        {"no match", root.file("List"), "WAV", ""},
        {"missing directory", root.file("Nowhere"), "DBF", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Joined(platform::ListFilesByExtension(row.directory, row.ext)), row.expected);
    }
}

TEST(ExecutableDirectory, IsTheDirectoryOfThisTestProgram) {
    std::string dir = platform::ExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.front(), '/');
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "platform_tests"));
}

// Reads one byte from fd; the two processes take turns through a pair of pipes.
char Receive(int fd) {
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : '?';
}
void Send(int fd, char c) { ASSERT_EQ(::write(fd, &c, 1), 1); }

TEST(ByteLock, HeldByAnotherProcessFailsAtOnce) {
    TempDir dir;
    const std::string path = dir.file("KNOTAN.DBF");
    WriteFile(path, "table bytes");
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: lock, wait, unlock, then try again while the test holds the lock.
        int fd = ::open(path.c_str(), O_RDWR);
        platform::ByteLock lock(fd);
        char c = lock.Lock() ? 'L' : 'F';
        (void)::write(toParent[1], &c, 1);
        Receive(toChild[0]);
        lock.Unlock();
        c = lock.locked() ? 'l' : 'U';
        (void)::write(toParent[1], &c, 1);
        Receive(toChild[0]);
        c = lock.Lock() ? 'L' : 'F';
        (void)::write(toParent[1], &c, 1);
        ::_exit(0);
    }

    int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    {
        platform::ByteLock lock(fd);
        EXPECT_EQ(Receive(toParent[0]), 'L');
        EXPECT_FALSE(lock.Lock()) << "byte 0 is held by the other process";
        EXPECT_FALSE(lock.locked());
        Send(toChild[1], 'g');
        EXPECT_EQ(Receive(toParent[0]), 'U');
        EXPECT_TRUE(lock.Lock());
        EXPECT_TRUE(lock.locked());
        Send(toChild[1], 'g');
        EXPECT_EQ(Receive(toParent[0]), 'F') << "the other process must fail while we hold the lock";
    }  // released when the object goes

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Released: a fresh process gets it.
    pid_t again = ::fork();
    ASSERT_GE(again, 0);
    if (again == 0) {
        int fd2 = ::open(path.c_str(), O_RDWR);
        platform::ByteLock lock(fd2);
        ::_exit(lock.Lock() ? 0 : 1);
    }
    ASSERT_EQ(::waitpid(again, &status, 0), again);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(fd);

    platform::ByteLock bad(-1);
    EXPECT_FALSE(bad.Lock());
}

}  // namespace
