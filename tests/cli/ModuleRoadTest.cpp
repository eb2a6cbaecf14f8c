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
