// Tests of the file layer: case-blind path resolution, listing by extension, the byte lock.
#include "platform/Files.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The comma goes before every name but the first, so {"a", "b"} gives "a,b" and an empty list
// gives "", which is what the rows without a match expect.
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
    // Two rows catch a fold that flips the case bit 0x20 without asking whether the byte is a
    // letter: "[" (0x5B) and "{" (0x7B) differ in just that bit, and so do 0xC9 and 0xE9. Both
    // pairs must stay different.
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
        // The three names in Both differ in case alone, so the tests need a file system that tells
        // case apart; elsewhere they would fall together into one file.
        for (const char* name : {"Data/KNOTAN.DBF", "Data/knotan.dbt", "Data/Sub Dir/Note.Txt",
                                 "Both/ABC.txt", "Both/abc.txt", "Both/Abc.TXT"})
            WriteFile(root.file(name), name);
        // A directory that carries a table's extension, to show that a matching name is not enough
        // to count as a file.
        std::filesystem::create_directories(root.file("Data/Folder.DBF"));
        // Expected paths are put together as base + "/Data/...", and the row for "C:" alone
        // expects the home directory with no separator after it.
        base = root.path().substr(0, root.path().size() - 1);  // without the final "/"
        // Saved before the move, because the current directory belongs to the whole process and
        // later tests would inherit the change.
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(root.path());
    }
    // TearDown runs before the fixture's members are destroyed, so the process has left the tree
    // by the time root goes.
    void TearDown() override { std::filesystem::current_path(oldCwd); }

    TempDir root;
    std::string base;
    std::filesystem::path oldCwd;
};

TEST_F(FileTree, ResolvePathMatchesExistingNamesWhateverTheirCase) {
    // Home is the tree itself, which gives the drive C rows a known answer: "C:\DATA\KNOTAN.DBF"
    // must become base + "/Data/KNOTAN.DBF".
    testsupport::ScopedEnv home("HOME", base);
    struct Row {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Each component is matched on its own, an exact name first. "both/ABC.TXT" has no exact match
    // among ABC.txt, Abc.TXT and abc.txt; "B" (0x42) sorts before "b" (0x62), so ABC.txt wins.
    // Below the missing "nope" there is nothing to match, so "data" keeps its lower case although
    // the tree has a Data. Dot components are kept, not folded away. A drive other than C gives an
    // empty path, unlike a missing file, whose path is still returned so that it can be created.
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
        // One column serves both calls: a path is expected exactly where FileExists says true, so
        // the two functions cannot drift apart unnoticed.
        EXPECT_EQ(platform::FileExists(row.input), !row.found.empty());
        EXPECT_EQ(platform::FindExistingFile(row.input), row.found);
    }
}

TEST_F(FileTree, ListFilesByExtensionIsCaseBlindSortedAndFilesOnly) {
    // "dbf" has no dot and "x.dbf.bak" ends in another extension, so neither counts as a DBF file.
    // The order is by byte, capitals first: "C.Dbf" (0x43) comes before "a.DBF" (0x61).
    for (const char* name : {"b.dbf", "a.DBF", "C.Dbf", "old.KNT", "dbf", "x.dbf.bak", "NoDot"})
        WriteFile(root.file("List/") + name, "x");
    std::filesystem::create_directories(root.file("List/dir.DBF"));
    // A link to a regular file is listed under the link's own name; the dangling one made next has
    // no file behind it and must be left out.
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
    // Ties the test to the program's file name: renaming the test executable means changing this
    // string. The directory already ends in "/", so the name is appended directly.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "platform_tests"));
}

// Reads one byte from fd; the two processes take turns through a pair of pipes.
char Receive(int fd) {
    // The read blocks until the other side has written, which is what keeps the two processes in
    // step. A failed read gives "?", a letter no test expects, so the comparison at the caller
    // fails.
    char c = 0;
    return ::read(fd, &c, 1) == 1 ? c : '?';
}
// A failed ASSERT leaves only this helper; the calling test goes on.
void Send(int fd, char c) { ASSERT_EQ(::write(fd, &c, 1), 1); }

// The turns are: the child locks and reports L, the parent is refused and sends g, the child
// unlocks and reports U, the parent locks and sends g, the child is refused and reports F.
TEST(ByteLock, HeldByAnotherProcessFailsAtOnce) {
    TempDir dir;
    const std::string path = dir.file("KNOTAN.DBF");
    WriteFile(path, "table bytes");
    // toChild carries the parent's go-aheads and toParent the child's results; index 0 is the
    // reading end, 1 the writing end. Both must exist before the fork for the child to inherit
    // them.
    int toChild[2], toParent[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(toParent), 0);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has to end in _exit: falling out of this block would run the rest of the test, and
    // the tests after it, a second time in the copy.
    if (child == 0) {
        // The other program: lock, wait, unlock, then try again while the test holds the lock.
        int fd = ::open(path.c_str(), O_RDWR);
        platform::ByteLock lock(fd);
        // L means the lock was gained, F that it was refused; further down U means released and a
        // small l that the object still thinks it holds the lock.
        char c = lock.Lock() ? 'L' : 'F';
        (void)::write(toParent[1], &c, 1);
        // Keeps the lock held until the parent has tried for it and failed.
        Receive(toChild[0]);
        lock.Unlock();
        c = lock.locked() ? 'l' : 'U';
        (void)::write(toParent[1], &c, 1);
        Receive(toChild[0]);
        c = lock.Lock() ? 'L' : 'F';
        (void)::write(toParent[1], &c, 1);
        ::_exit(0);
    }

    // Opened after the fork, so that each process has its own open file description. A lock tied
    // to the description would not conflict through a descriptor inherited from the other process.
    int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    {
        platform::ByteLock lock(fd);
        // Must come before the attempt below: without it the parent could be first to the byte and
        // the refusal would not be tested.
        EXPECT_EQ(Receive(toParent[0]), 'L');
        EXPECT_FALSE(lock.Lock()) << "byte 0 is held by the other process";
        EXPECT_FALSE(lock.locked());
        Send(toChild[1], 'g');
        EXPECT_EQ(Receive(toParent[0]), 'U');
        EXPECT_TRUE(lock.Lock());
        EXPECT_TRUE(lock.locked());
        Send(toChild[1], 'g');
        // Read inside the block, while lock is still alive; after the closing brace the child's
        // attempt could succeed.
        EXPECT_EQ(Receive(toParent[0]), 'F') << "the other process must fail while we hold the lock";
    }  // released when the object goes

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Released: a fresh process gets it.
    pid_t again = ::fork();
    ASSERT_GE(again, 0);
    // This child reports through its exit status, 0 for a lock gained. The parent's fd is still
    // open here, so the release it finds comes from the destroyed ByteLock and not from closing
    // the file.
    if (again == 0) {
        int fd2 = ::open(path.c_str(), O_RDWR);
        platform::ByteLock lock(fd2);
        ::_exit(lock.Lock() ? 0 : 1);
    }
    ASSERT_EQ(::waitpid(again, &status, 0), again);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(fd);

    // With no valid descriptor, Lock reports failure by its result.
    platform::ByteLock bad(-1);
    EXPECT_FALSE(bad.Lock());
}

TEST(ByteLock, LockWithinWaitsForTheHolderButNotForEver) {
    TempDir dir;
    const std::string path = dir.file("KNOTAN.DBF");
    WriteFile(path, "table bytes");
    const int holderFd = ::open(path.c_str(), O_RDWR), waiterFd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(holderFd, 0);
    ASSERT_GE(waiterFd, 0);
    {
        // Two descriptors of one file conflict even in one process.
        platform::ByteLock holder(holderFd), waiter(waiterFd);
        ASSERT_TRUE(holder.Lock());
        EXPECT_FALSE(waiter.Lock());
        // A steady clock, since a change of the system time would falsify the measured wait.
        const auto start = std::chrono::steady_clock::now();
        // The holder never lets go here, so the call must fail, and not before the full 150 ms
        // have passed.
        EXPECT_FALSE(waiter.LockWithin(150));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    }
    // A holder in another process that lets go a while after the waiter found the byte taken:
    // the waiter gets the lock then.
    int ready[2], go[2];
    // ready carries the child's report that it holds the byte, go the parent's permission to start
    // letting it go.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        platform::ByteLock lock(fd);
        const char c = lock.Lock() ? 'L' : 'F';
        (void)::write(ready[1], &c, 1);
        Receive(go[0]);
        ::usleep(200 * 1000);
        ::_exit(0);  // the lock goes with the process
    }
    EXPECT_EQ(Receive(ready[0]), 'L');
    platform::ByteLock waiter(waiterFd);
    // Proves the byte is taken before the child gets its go-ahead, so the success below can only
    // come from waiting.
    EXPECT_FALSE(waiter.Lock());
    Send(go[1], 'g');
    // The child sleeps 200 ms after the go-ahead and then exits, so this passes only while
    // LockWaitMilliseconds is longer than that.
    EXPECT_TRUE(waiter.LockWithin(platform::LockWaitMilliseconds));
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    // A descriptor open for reading gets its (read) lock at once when nobody writes, and
    // waits while a writer holds the byte.
    const int readerFd = ::open(path.c_str(), O_RDONLY);
    platform::ByteLock reader(readerFd);
    EXPECT_FALSE(reader.LockWithin(100)) << "the waiter holds the byte";
    waiter.Unlock();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(reader.LockWithin(platform::LockWaitMilliseconds));
    // The byte is free by now, so the call has to return at once instead of using up the time it
    // was allowed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // reader and waiter outlive the close calls below, so both are unlocked while their
    // descriptors are still open.
    reader.Unlock();
    ::close(readerFd);
    ::close(holderFd);
    ::close(waiterFd);
}

TEST(ReplacementFile, ReplacesTheTargetOnlyWhenCommitted) {
    TempDir dir;
    const std::string target = dir.file("KNOT.INI");
    WriteFile(target, "old");
    // The rows share one target and depend on their order: the first turns "old" into "new bytes",
    // and the second, never committed, must leave those in place.
    struct Row {
        const char* name;
        std::string bytes;
        bool commit;
        std::string after;
    } rows[] = {{"committed: the new bytes, nothing beside", "new bytes", true, "new bytes"},
                {"not committed: the old file, nothing beside", "dropped", false, "new bytes"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string before = ReadFile(target);
        {
            // Lives in a block of its own so that it is destroyed before the directory is listed;
            // a replacement that was not committed has to be gone by then.
            platform::ReplacementFile file;
            ASSERT_TRUE(file.Create(target, 0640));
            EXPECT_NE(file.path(), target);
            // Written in two parts, "new" and " bytes", to show that Append adds to what is there.
            // Each row needs at least 3 bytes, or the size of the second part would wrap around.
            ASSERT_TRUE(file.Append(row.bytes.data(), 3));
            ASSERT_TRUE(file.Append(row.bytes.data() + 3, row.bytes.size() - 3));
            EXPECT_EQ(ReadFile(target), before) << "untouched until the commit";
            if (row.commit) {
                ASSERT_TRUE(file.Commit());
            }
        }
        EXPECT_EQ(ReadFile(target), row.after);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"KNOT.INI"});
    }
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type from st_mode. 0640 is the mode given to Create in the committed
    // row; it is checked before ReplaceFile below passes its own.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(platform::ReplaceFile(target, "whole", 0600));
    EXPECT_EQ(ReadFile(target), "whole");
    platform::ReplacementFile nowhere;
    // The directory does not exist, so nothing can be created beside the target, and a Commit
    // after the failed Create must fail too.
    EXPECT_FALSE(nowhere.Create(dir.file("missing/KNOT.INI")));
    EXPECT_FALSE(nowhere.Commit());
}

// A replacement left by a killed write is removed; those of running processes and other files,
// another program's temporary files among them, stay.
TEST(ReplacementFile, WhatKilledWritesLeftIsRemovedLater) {
    testsupport::TempDir dir;
    const pid_t child = ::fork();
    // The child ends at once; its process number is all the test wants. The wait that follows
    // matters, because an ended child keeps its number until it has been waited for and would
    // still look alive.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);  // a process that no longer runs
    const std::string gone = std::to_string(child);
    const std::string self = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    // Only the first two names have the full form, ".knot.tmp", process number, "-", count, with a
    // process that has ended; hence the 2 below. The test itself and its parent still run. The
    // rest break the form: "-x" is no count, one name has no count, one has no process number, and
    // the last lacks ".knot".
    for (const std::string& name :
         std::vector<std::string>{"KNOTAN.DBF.knot.tmp" + gone + "-3", "KNOT.INI.knot.tmp" + gone + "-12",
                                  "KNOTAN.DBT.knot.tmp" + self + "-1", "KNOTAN.DBF.knot.tmp" + parent + "-2", "KNOTAN.DBF",
                                  "notes.knot.tmp" + gone + "-x", "list.knot.tmp" + gone, "old.knot.tmp-4",
                                  "other.desktop.tmp" + gone + "-1"})
        testsupport::WriteFile(dir.file(name), "x");
    EXPECT_EQ(platform::RemoveStaleReplacements(dir.path()), 2);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path().filename());
    // A directory is read in no particular order, so both lists are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected{"KNOTAN.DBF", "KNOTAN.DBF.knot.tmp" + parent + "-2",
                                      "KNOTAN.DBT.knot.tmp" + self + "-1", "list.knot.tmp" + gone,
                                      "notes.knot.tmp" + gone + "-x", "old.knot.tmp-4", "other.desktop.tmp" + gone + "-1"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    // A directory that does not exist counts as nothing removed, not as an error.
    EXPECT_EQ(platform::RemoveStaleReplacements(dir.file("missing")), 0);
}

}  // namespace
