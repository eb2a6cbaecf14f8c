// Tests of where the program's files live: the package tree, the user's tables directory and
// its seeding from the supplied tables.
#include "platform/ProgramFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::ReadFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The rows hold the rule from both sides: a bin directory leads to share/knot only when that
// directory exists beside it. In every other row the answer is the executable's own directory,
// ending in a slash. The second row shows that a missing trailing slash on the input makes no
// difference to the result.
TEST(ProgramFiles, SuppliedFilesAreInTheShareDirectoryOfAPackageTreeOnly) {
    TempDir root;
    WriteFile(root.file("pkg/usr/bin/knot"), "program");
    std::filesystem::create_directories(root.file("pkg/usr/share/knot"));
    WriteFile(root.file("build/program/knot"), "program");
    WriteFile(root.file("lonely/bin/knot"), "program");  // a bin directory without share/knot
    struct Row {
        const char* name;
        std::string executableDirectory;
        std::string expected;
    };
    const Row rows[] = {
        {"package tree, unpacked anywhere", root.file("pkg/usr/bin/"), root.file("pkg/usr/share/knot/")},
        {"package tree, no trailing slash", root.file("pkg/usr/bin"), root.file("pkg/usr/share/knot/")},
        {"build directory", root.file("build/program/"), root.file("build/program/")},
        {"bin without share/knot", root.file("lonely/bin/"), root.file("lonely/bin/")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::SuppliedFilesDirectory(row.executableDirectory), row.expected);
    }
}

TEST(ProgramFiles, UserTablesDirectoryFollowsXdgDataHome) {
    // HOME is fixed for the whole test, so the two fallback results below do not depend on the
    // account that runs it.
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv data("XDG_DATA_HOME", "/data/here");
        EXPECT_EQ(platform::UserTablesDirectory(), "/data/here/knot/");
    }
    {
        // A relative value counts as unset: the result is the same as with no XDG_DATA_HOME at
        // all, below.
        ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
        EXPECT_EQ(platform::UserTablesDirectory(), "/home/someone/.local/share/knot/");
    }
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(platform::UserTablesDirectory(), "/home/someone/.local/share/knot/");
}

// A package tree: bin/knot and share/knot/ with the supplied tables and a sound.
class PackageTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Each file's text names the file, so a test can tell a supplied copy from a user's file
        // and from a copy under the wrong name.
        WriteFile(tree.file("usr/bin/knot"), "program");
        for (const char* name : {"HOLIDAY.DBF", "HOLIDAY.DBT", "KNOTQ.DBF", "KNOTAN.DBF", "KNOTAN.DBT", "KNOTDO.WAV"})
            WriteFile(tree.file(std::string("usr/share/knot/") + name), std::string("supplied ") + name);
    }
    std::string bin() const { return tree.file("usr/bin/"); }
    // Relies on path() ending in a slash; without one this would name a sibling of the temporary
    // directory, not a directory in it.
    std::string user() const { return data.path() + "knot/"; }
    TempDir tree, data;
    // Must stay declared after data: members are initialised in order of declaration, and this
    // initialiser reads data.path().
    ScopedEnv dataHome{"XDG_DATA_HOME", data.path()};
};

TEST_F(PackageTree, FirstStartCopiesTheSuppliedTablesOnly) {
    // This one call does the whole first start: it names the user's directory, makes it and fills
    // it from share/knot.
    EXPECT_EQ(platform::TablesDirectory(bin()), user());
    for (const char* name : {"HOLIDAY.DBF", "HOLIDAY.DBT", "KNOTQ.DBF", "KNOTAN.DBF", "KNOTAN.DBT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadFile(user() + name), std::string("supplied ") + name);
    }
    EXPECT_FALSE(std::filesystem::exists(user() + "KNOTDO.WAV"));
    // Nothing of the copies' temporary files stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(user()), std::filesystem::directory_iterator()), 5);
}

TEST_F(PackageTree, ATableThatIsThereIsNeverReplaced) {
    // The user's directory exists before the first start here, holding two tables, one of them
    // under a lower-case name.
    WriteFile(user() + "KNOTAN.DBF", "the user's events");
    WriteFile(user() + "holiday.dbf", "the user's holidays, named in lower case");
    EXPECT_EQ(platform::TablesDirectory(bin()), user());
    EXPECT_EQ(ReadFile(user() + "KNOTAN.DBF"), "the user's events");
    EXPECT_EQ(ReadFile(user() + "holiday.dbf"), "the user's holidays, named in lower case");
    // Names are matched without regard to case: holiday.dbf already stands for HOLIDAY.DBF. A
    // second file differing only in case would leave two candidates for one table.
    EXPECT_FALSE(std::filesystem::exists(user() + "HOLIDAY.DBF"));
    // Seeding is decided table by table, so a directory that already holds some tables still gets
    // a missing one.
    EXPECT_EQ(ReadFile(user() + "KNOTQ.DBF"), "supplied KNOTQ.DBF");
    // A later start copies nothing again.
    EXPECT_EQ(platform::SeedTables(tree.file("usr/share/knot/"), user()), 0);
}

TEST(ProgramFiles, NoTablesDirectoryWithoutTheProgramsOwn) {
    TempDir data;
    ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    // An empty argument means that the program's own directory is not known. The answer is then
    // empty too, and it must be given before anything is created.
    EXPECT_EQ(platform::TablesDirectory(""), "");
    EXPECT_FALSE(std::filesystem::exists(data.path() + "knot")) << "no directory is made";
}

TEST(ProgramFiles, AWritableProgramDirectoryKeepsItsTables) {
    TempDir program;
    TempDir data;
    ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    // No share/knot stands beside this program, so its own directory is the one tested for
    // writing. XDG_DATA_HOME is set only to show that nothing is made there.
    WriteFile(program.file("knot"), "program");
    WriteFile(program.file("KNOTAN.DBF"), "events");
    EXPECT_EQ(platform::TablesDirectory(program.path()), program.path());
    EXPECT_FALSE(std::filesystem::exists(data.path() + "knot"));
}

TEST(ProgramFiles, AReadOnlyProgramDirectoryKeepsItsTablesInTheUserDirectory) {
    TempDir program;
    TempDir data;
    WriteFile(program.file("knot"), "program");
    WriteFile(program.file("KNOTQ.DBF"), "quotes");
    ::chmod(program.path().c_str(), 0555);
    ::chmod(program.file("KNOTQ.DBF").c_str(), 0444);
    ::chmod(data.path().c_str(), 0777);
    // Root writes into any directory: the program runs as another user, as it would be installed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, since a process that has given up root may no longer change
        // it. The child leaves by _exit, so it runs no destructors or exit handlers and the
        // temporary directories stay for the parent.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        ::_exit(platform::TablesDirectory(program.path()) == data.path() + "knot/" ? 0 : 1);
    }
    int status = 0;
    // The wait has to come before the mode is restored, as the child must find the program
    // directory read-only.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(program.path().c_str(), 0755);
    // The mode is already restored here, since a failed ASSERT returns at once and the temporary
    // directory must still be removable.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the user could not be changed; 1: another directory";
    // With no share/knot in this layout, the tables beside the program serve as the supplied ones.
    EXPECT_EQ(ReadFile(data.path() + "knot/KNOTQ.DBF"), "quotes");
}

}  // namespace
