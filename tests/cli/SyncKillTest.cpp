// A round of knot --sync-vdir killed at each write it makes (SIGKILL injected by strace at the
// n-th call of each writing system call): the next round finishes it, and the end is the one
// of a round never killed.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

using testsupport::CommandResult;
using testsupport::ShellQuote;

namespace {

namespace fs = std::filesystem;

// The report of a round that found nothing to carry either way. It is compared whole, so one count
// other than 0, or an added "row removed" part, fails the test.
constexpr const char* Quiet = "knot: 0 events written, 0 removed, 0 rows changed from the folder, 0 added\n";
// strace's list of calls to trace. The names searched for in the log further down repeat this list
// with "(" added, so both must change together: a call named only here would be logged but never
// counted, and so never killed.
constexpr const char* WritingCalls = "pwrite64,write,rename,unlink,fsync,ftruncate";

// Each line in lines must bring its own \r\n, since END:VEVENT is joined on directly behind it.
std::string Item(const std::string& uid, const std::string& lines) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20260501T000000Z\r\n" + lines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Save and Restore give each kill the same starting point, and State turns the table and the
// folder into one text, so that the end after a kill can be compared with the end of an
// undisturbed round.
class SyncKillTest : public clitest::KnotProgramTest {
protected:
    std::string vdir() const { return program_.file("vdir/"); }
    // The text in before goes straight in front of env and so must end with a space. env is there
    // because strace needs a program to run: a bare TZ=UTC after strace's options would be taken
    // as the program's name.
    CommandResult Round(const std::string& before = "") {
        return testsupport::RunCommand(before + "env TZ=UTC LANG=C.UTF-8 " + clitest::OnDay("2026-05-08 09:41:00") +
                                       ShellQuote(program_.file("knot")) + " --sync-vdir " + ShellQuote(vdir()));
    }

    // The rows, sorted, and each item's UID, title and description, sorted; and files that are no item.
    std::string State() {
        std::string rows = TableRowsOf(program_.file("KNOTAN.DBF"));
        std::vector<std::string> lines;
        std::istringstream in(rows);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        for (const auto& entry : fs::directory_iterator(vdir())) {
            const std::string name = entry.path().filename().string();
            // A file left behind by a killed round becomes a line of its own, so the state differs
            // from that of a round that left none.
            if (!name.ends_with(".ics")) {
                lines.push_back("stray file " + name);
                continue;
            }
            std::string item;
            std::istringstream text(testsupport::ReadFile(entry.path().string()));
            // getline cuts at \n and leaves the \r, which the substr drops: "SUMMARY:Golf\r"
            // becomes "SUMMARY:Golf ". File names and DTSTAMP are not taken in, so two ends may
            // differ there and still count as equal.
            for (std::string line; std::getline(text, line);) {
                for (const char* name : {"UID:", "SUMMARY:", "DESCRIPTION:"})
                    if (line.starts_with(name)) item += line.substr(0, line.size() - 1) + " ";
            }
            lines.push_back("item " + item);
        }
        // A directory is read in no fixed order, so without sorting two equal states could give
        // different texts.
        std::sort(lines.begin(), lines.end());
        std::string state;
        for (const std::string& line : lines) state += line + "\n";
        return state;
    }

    // Everything beside the program is kept: the table, the folder and whatever else the rounds
    // have put there. Only the executable is left out, as it does not change.
    void Save(const std::string& to) {
        fs::remove_all(to);
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(program_.path())) {
            if (entry.path().filename() == "knot") continue;
            fs::copy(entry.path(), to + "/" + entry.path().filename().string(), fs::copy_options::recursive);
        }
    }
    // The removal must come first. It clears what a killed round made new, and fs::copy without an
    // overwrite option fails on a file that already exists.
    void Restore(const std::string& from) {
        for (const auto& entry : fs::directory_iterator(program_.path())) {
            if (entry.path().filename() != "knot") fs::remove_all(entry.path());
        }
        for (const auto& entry : fs::directory_iterator(from))
            fs::copy(entry.path(), program_.file(entry.path().filename().string()), fs::copy_options::recursive);
    }

    // Holds the saved state and strace's log outside program_, where Restore would delete them.
    testsupport::TempDir saved_;
};

TEST_F(SyncKillTest, ARoundKilledAtAnyWriteIsFinishedByTheNext) {
    ASSERT_TRUE(testsupport::Exists("/usr/bin/strace")) << "scripts/install-deps.sh installs strace";
    WriteEventsTable("KNOTAN", {{"", "Alpha", 4, 1, 0, 0, 0, 0, ""},
                                {"", "Bravo", 4, 2, 0, 0, 0, 0, ""},
                                {"", "Charlie", 4, 3, 0, 0, 0, 0, ""},
                                {"", "Delta", 4, 4, 0, 0, 0, 0, ""},
                                {"", "Echo", 4, 5, 0, 0, 0, 0, ""}});
    fs::create_directories(vdir());
    // Brings table and folder to agree on five events, so that what follows are changes on each
    // side and not a first export.
    ASSERT_EQ(Round().exitCode, 0);
    // Both sides change: here a row's notes, a row removed, a row added; in the folder an item
    // changed, one removed, one new.
    WriteEventsTable("KNOTAN", {{"", "Alpha", 4, 1, 0, 0, 0, 0, "alpha notes"},
                                {"", "Charlie", 4, 3, 0, 0, 0, 0, ""},
                                {"", "Delta", 4, 4, 0, 0, 0, 0, ""},
                                {"", "Echo", 4, 5, 0, 0, 0, 0, ""},
                                {"", "Foxtrot", 3, 20, 5, 9, 30, 2026, "new here"}});
    for (const auto& entry : fs::directory_iterator(vdir())) {
        std::string text = testsupport::ReadFile(entry.path().string());
        if (text.find("SUMMARY:Charlie") != std::string::npos) {
            // 15 is the length of "SUMMARY:Charlie", so only the title grows and the rest of the
            // item stays.
            text.replace(text.find("SUMMARY:Charlie"), 15, "SUMMARY:Charlie two");
            testsupport::WriteFile(entry.path().string(), text);
        }
        if (text.find("SUMMARY:Delta") != std::string::npos) fs::remove(entry.path());
    }
    testsupport::WriteFile(vdir() + "g1.ics", Item("golf@phone", "SUMMARY:Golf\r\nDESCRIPTION:clubs\r\n"
                                                                 "DTSTART:20260521T080000Z\r\n"));
    // Saved after both sides have changed and before any round has seen it: each killed round
    // starts with all the work still to do.
    Save(saved_.file("before"));

    // The round never killed, and how often it makes each writing call.
    const CommandResult whole = Round("strace -f -qq -o " + ShellQuote(saved_.file("calls")) + " -e trace=" + WritingCalls + " ");
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    // Written are Alpha's notes and the new Foxtrot, removed is Bravo's item; from the folder come
    // Charlie's new title, the added Golf and the removal of Delta's row.
    ASSERT_EQ(whole.out, "knot: 2 events written, 1 removed, 1 row changed from the folder, 1 added, 1 row removed\n");
    const std::string expected = State();
    ASSERT_EQ(Round().out, Quiet);
    std::map<std::string, int> calls;
    std::istringstream log(testsupport::ReadFile(saved_.file("calls")));
    for (std::string line; std::getline(log, line);) {
        // With -f and -o each log line starts with the process number and a space, so " write("
        // does not also match pwrite64. The key is stored without the parenthesis, as strace's
        // inject option wants it: "rename(" becomes "rename".
        for (const char* call : {"pwrite64(", "write(", "rename(", "unlink(", "fsync(", "ftruncate("}) {
            if (line.find(std::string(" ") + call) != std::string::npos) ++calls[std::string(call, std::strlen(call) - 1)];
        }
    }
    // Also keeps the loops below from passing with nothing to do, as they would if the log had
    // been read as empty.
    ASSERT_GE(calls["rename"], 4) << "items, table and side file";

    int kills = 0;
    for (const auto& [call, count] : calls) {
        // Each pass kills at one call only: a count of 4 renames gives four passes, each from the
        // saved state.
        for (int n = 1; n <= count; ++n) {
            SCOPED_TRACE(call + " #" + std::to_string(n));
            Restore(saved_.file("before"));
            const CommandResult killed = Round("strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
                                               ":signal=SIGKILL:when=" + std::to_string(n) + " ");
            if (killed.exitCode == 0) continue;  // a call of the module's loading or of output, not reached
            ++kills;
            const CommandResult next = Round();
            ASSERT_EQ(next.exitCode, 0) << next.err;
            // The round after the kill must leave nothing over. If it had, this further round
            // would report a count other than 0.
            EXPECT_EQ(Round().out, Quiet);
            EXPECT_EQ(State(), expected);
        }
    }
    // Passes that were not killed are skipped above, so without this floor the test would succeed
    // even if no kill ever struck.
    EXPECT_GE(kills, calls["rename"]);
}

}  // namespace
