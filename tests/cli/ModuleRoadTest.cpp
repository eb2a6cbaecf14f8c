// Each module runs the commands the command table gives it by name and no other: a name it does
// not have is refused with a word and status 2. The layers below the modules live once, in the
// program: what the program sets before a module runs is what the module sees.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace clitest;
using namespace testsupport;

namespace {

class ModuleRoadTest : public KnotProgramTest {
protected:
    void SetUp() override {
        KnotProgramTest::SetUp();
        std::filesystem::copy_file(KNOT_MODULE_PROBE, program_.file("probe"));
        std::filesystem::permissions(program_.file("probe"), std::filesystem::perms::owner_all);
    }

    CommandResult Probe(const std::string& arguments) {
        return RunCommand("TZ=UTC LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen " + OnDay("2026-05-08 09:41:00") +
                          ShellQuote(program_.file("probe")) + " " + arguments);
    }
};

TEST_F(ModuleRoadTest, AModuleRefusesACommandItDoesNotOwn) {
    struct Case {
        const char* module;
        const char* entry;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"window", "export-ics", "knot: the window module does not run 'export-ics'\n"},
        {"window", "list", "knot: the window module does not run 'list'\n"},
        {"window", "", "knot: the window module does not run ''\n"},
        {"exchange", "window", "knot: the calendar exchange module does not run 'window'\n"},
        {"exchange", "print", "knot: the calendar exchange module does not run 'print'\n"},
        {"exchange", "--import-ics", "knot: the calendar exchange module does not run '--import-ics'\n"},
    };
    const std::string file = ShellQuote(program_.file("cal.ics"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.entry);
        const CommandResult r = Probe(std::string(c.module) + " " + ShellQuote(c.entry) + " " + file);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, c.said);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(Exists(program_.file("cal.ics")));
    }
}

TEST_F(ModuleRoadTest, TheModuleSeesWhatTheProgramSet) {
    // The program sets its tables' directory (elsewhere than its own), then the exchange module
    // exports: the events come from there, and nothing is made beside the program.
    TempDir tables;
    WriteEventsTable("KNOTAN", {{"Ann Lee", "Birthday", 0, 4, 3, 0, 0, 1980, ""}});
    for (const auto& entry : std::filesystem::directory_iterator(program_.path())) {
        if (entry.path().filename().string().starts_with("KNOTAN"))
            std::filesystem::rename(entry.path(), tables.file(entry.path().filename().string()));
    }
    const CommandResult r = Probe("exchange export-ics - " + ShellQuote(tables.path()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("SUMMARY:Ann Lee"), std::string::npos) << r.out << r.err;
    for (const auto& entry : std::filesystem::directory_iterator(program_.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("KNOTAN")) << "the module looked beside the program";
}

}  // namespace

namespace {

// KNOT.EXE where no memory file can be made: its module goes to a private file in the user's
// runtime directory, written once and used again by later starts; a runtime directory others may
// enter is not used.
TEST_F(ModuleRoadTest, WithoutMemoryFilesKnotExeUsesAPrivateFile) {
    namespace fs = std::filesystem;
    fs::copy_file(KNOT_DIST_EXECUTABLE, program_.file("KNOT.EXE"));
    WriteEventsTable("KNOTAN", {{"Ann Lee", "Birthday", 0, 4, 3, 0, 0, 1980, ""}});
    TempDir runtime;
    const auto exportIcs = [&](const std::string& file) {
        return RunCommand("LD_PRELOAD=" + ShellQuote(KNOT_NO_MEMORY_FILE) + " XDG_RUNTIME_DIR=" +
                          ShellQuote(runtime.path()) + " TZ=UTC LANG=C.UTF-8 " + ShellQuote(program_.file("KNOT.EXE")) +
                          " --export-ics " + ShellQuote(program_.file(file)));
    };
    const CommandResult first = exportIcs("a.ics");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(ReadFile(program_.file("a.ics")).find("SUMMARY:Ann Lee"), std::string::npos);
    const fs::path directory = runtime.file("knot");
    EXPECT_EQ(fs::status(directory).permissions() & fs::perms::all, fs::perms::owner_all);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(directory)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].filename().string().starts_with("knot-exchange-")) << files[0];
    const auto written = fs::last_write_time(files[0]);

    // A later start loads the same file; it writes nothing again.
    const CommandResult second = exportIcs("b.ics");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(fs::last_write_time(files[0]), written);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);

    // A directory others may enter is refused, and nothing is written into it.
    fs::remove(files[0]);
    fs::permissions(directory, fs::perms(0755));
    const CommandResult open = exportIcs("c.ics");
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_NE(open.err.find("knot: cannot load its calendar exchange module: "), std::string::npos) << open.err;
    EXPECT_NE(open.err.find("is not a private directory"), std::string::npos) << open.err;
    EXPECT_TRUE(fs::is_empty(directory));
    EXPECT_FALSE(Exists(program_.file("c.ics")));
}

}  // namespace
