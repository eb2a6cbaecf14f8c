// Tables shared with other programs at the same time: python3-dbf appending, two list builds, an editor.
#include "core/ComingList.h"
#include "core/Dates.h"
#include "core/Occurrences.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "storage/EventsTable.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace knot;
using storagetest::MakeEvent;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Appends rows "py0".."py<n-1>", opening the table for each, as a user's script run now and
// then would while knot runs.
constexpr const char* AppendWithDbf = R"(
import sys, dbf
for i in range(int(sys.argv[2])):
    table = dbf.Table(sys.argv[1])
    table.open(dbf.READ_WRITE)
    table.append({"name": "py%d" % i, "event": "Appended", "type": 0, "day": 1, "month": 1})
    table.close()
)";

// A process of our own running work; its exit status is what work returns.
pid_t Start(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(work());
    return pid;
}

int ExitStatus(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool Exited(pid_t pid, int& status) {
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) != pid) return false;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

BuildResult BuildOnce() {
    TableEventRows rows;
    return BuildComingList(rows);
}

class ConcurrencyTest : public ::testing::Test {
public:
    storagetest::ProgramDirFixture fx;  // 7 May 2025
    void SetUp() override {
        ASSERT_TRUE(CreateEventsTable("KNOTAN"));
        ResetComingListState();
        SetMissedOffered(true);
        SetViewedDayToToday();
    }
    std::string dbf() const { return fx.file("KNOTAN.DBF"); }

    // n appointments on today's date, "Appt1".."Appt<n>".
    void AddTodaysAppointments(int n) {
        for (int i = 1; i <= n; ++i)
            ASSERT_GT(storagetest::AddEvent(MakeEvent("Appt" + std::to_string(i), "Dentist", Appointment, 7, 5, 9, 0, 2025), ""), 0);
    }
};

TEST_F(ConcurrencyTest, RowsAppendedByPythonDbfDuringBuildsAreKept) {
    constexpr int Ours = 30, Appended = 200;
    AddTodaysAppointments(Ours);
    testsupport::TempDir scripts;
    WriteFile(scripts.file("append.py"), AppendWithDbf);
    const std::string table = platform::FindExistingFile(dbf());
    const pid_t python = Start([&] {
        ::execl("/usr/bin/python3", "python3", scripts.file("append.py").c_str(), table.c_str(),
                std::to_string(Appended).c_str(), static_cast<char*>(nullptr));
        return 127;
    });

    // While python appends: the appointments are set back to unmarked (as an editor would) and
    // a build marks them again, over and over.
    int status = -1, builds = 0;
    while (!Exited(python, status)) {
        for (int n = 1; n <= Ours; ++n) {
            EventRecord r;
            if (ReadEvent(n, r, nullptr)) {
                r.TYPE = Appointment;
                WriteEvent(n, r, nullptr);
            }
        }
        BuildOnce();
        ++builds;
    }
    ASSERT_EQ(status, 0) << "python3-dbf failed";
    ASSERT_GT(builds, 1);
    BuildOnce();

    ASSERT_EQ(EventCount(), Ours + Appended);
    std::string wrong;
    for (int n = 1; n <= Ours + Appended; ++n) {
        EventRecord r;
        ASSERT_TRUE(ReadEvent(n, r, nullptr)) << "row " << n;
        const std::string expected =
            n <= Ours ? "Appt" + std::to_string(n) + " 6" : "py" + std::to_string(n - Ours - 1) + " 0";
        const std::string actual = std::string(r.NAME) + " " + std::to_string(static_cast<int>(r.TYPE));
        if (actual != expected) wrong += "row " + std::to_string(n) + ": " + actual + "; ";
    }
    EXPECT_EQ(wrong, "");
}

TEST_F(ConcurrencyTest, TwoProcessesAppendingKeepEveryRow) {
    constexpr int Each = 300;
    auto append = [](const std::string& prefix) {
        return [prefix] {
            for (int i = 0; i < Each; ++i) {
                EventRecord r = MakeEvent(prefix + std::to_string(i), "Appended", Annual, 1, 1);
                if (AppendEvent(r).number < 1) return 1;
            }
            return 0;
        };
    };
    const pid_t a = Start(append("a")), b = Start(append("b"));
    ASSERT_EQ(ExitStatus(a), 0);
    ASSERT_EQ(ExitStatus(b), 0);
    ASSERT_EQ(EventCount(), 2 * Each);
    // Each process's rows are all there, in the order it appended them.
    int nextA = 0, nextB = 0;
    for (int n = 1; n <= 2 * Each; ++n) {
        EventRecord r;
        ASSERT_TRUE(ReadEvent(n, r, nullptr));
        const std::string name = r.NAME;
        if (name == "a" + std::to_string(nextA)) ++nextA;
        else if (name == "b" + std::to_string(nextB)) ++nextB;
        else FAIL() << "row " << n << " is " << name;
    }
    EXPECT_EQ(nextA, Each);
    EXPECT_EQ(nextB, Each);
}

TEST_F(ConcurrencyTest, TwoBuildsAtOnceMarkAndRollEachRowOverOnce) {
    // Fortnightly rows of last year, to be rolled over into this one, between today's appointments.
    constexpr int Rows = 300;
    std::vector<std::pair<int, int>> expected;  // month and day after one roll-over
    for (int i = 0; i < Rows; ++i) {
        if (i % 2 == 0) {
            ASSERT_GT(storagetest::AddEvent(MakeEvent("Appt" + std::to_string(i), "Dentist", Appointment, 7, 5, 9, 0, 2025), ""), 0);
            expected.emplace_back(5, 7);
        } else {
            int month = 1 + i % 12, day = 1 + i % 28;
            ASSERT_GT(storagetest::AddEvent(MakeEvent("Pay" + std::to_string(i), "Pay Day", EveryOtherWeek, day, month, 0, 0, 2024), ""), 0);
            ASSERT_TRUE(MoveFortnightAnchor(month, day, 2024, 2025));
            expected.emplace_back(month, day);
        }
    }
    const std::string fresh = ReadFile(dbf());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        WriteFile(dbf(), fresh);
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        auto build = [&] {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0) return 2;  // both start when the pipe closes
            for (int i = 0; i < 3; ++i) BuildOnce();
            return 0;
        };
        const pid_t first = Start(build), second = Start(build);
        ::close(go[0]);
        ::close(go[1]);
        ASSERT_EQ(ExitStatus(first), 0);
        ASSERT_EQ(ExitStatus(second), 0);

        ASSERT_EQ(EventCount(), Rows);
        std::string wrong;
        for (int n = 1; n <= Rows; ++n) {
            EventRecord r;
            ASSERT_TRUE(ReadEvent(n, r, nullptr));
            const bool appointment = (n - 1) % 2 == 0;
            const int type = appointment ? MarkedAppointment : EveryOtherWeek;
            if (FieldNumber(r.TYPE) != type || FieldNumber(r.STARTYR) != 2025 ||
                FieldNumber(r.MONTH) != expected[n - 1].first || FieldNumber(r.DAY) != expected[n - 1].second)
                wrong += "row " + std::to_string(n) + " " + storagetest::Describe(r) + "; ";
        }
        EXPECT_EQ(wrong, "");
    }
}

TEST_F(ConcurrencyTest, EditsMadeDuringBuildsAreKept) {
    constexpr int Rows = 8, Rounds = 300;
    AddTodaysAppointments(Rows);
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    // The builder builds (marking the rows the editor set back) until the editor is done.
    const pid_t builder = Start([&] {
        ::close(done[1]);
        int builds = 0;
        for (char c; ; ++builds) {
            BuildOnce();
            pollfd p{done[0], POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && ::read(done[0], &c, 1) == 0) break;
        }
        return builds > 0 ? 0 : 1;
    });
    ::close(done[0]);
    // The editor renames each row in turn and sets it back to unmarked; before each edit it
    // checks that the row still carries its previous edit. It answers the number of edits lost.
    const pid_t editor = Start([&] {
        int lost = 0;
        for (int round = 1; round <= Rounds; ++round) {
            for (int n = 1; n <= Rows; ++n) {
                EventRecord r;
                if (!ReadEvent(n, r, nullptr)) return 100;
                const std::string before = round == 1 ? "Appt" + std::to_string(n) : "Edit" + std::to_string(round - 1);
                if (std::string(r.NAME) != before) ++lost;
                SetField(r.NAME, NameWidth, "Edit" + std::to_string(round));
                r.TYPE = Appointment;
                if (WriteEvent(n, r, nullptr) != 1) return 101;
            }
        }
        return std::min(lost, 99);
    });
    const int lost = ExitStatus(editor);
    ::close(done[1]);
    EXPECT_EQ(lost, 0) << "edits lost to a build's rewrite of the rows it had read";
    EXPECT_EQ(ExitStatus(builder), 0);
    for (int n = 1; n <= Rows; ++n) {
        EventRecord r;
        ASSERT_TRUE(ReadEvent(n, r, nullptr));
        EXPECT_EQ(std::string(r.NAME), "Edit" + std::to_string(Rounds));
    }
}

TEST_F(ConcurrencyTest, ABuildThatCannotGetTheLockReadsAndRewritesNothing) {
    // The lock is held here on purpose: the work gives up after a short wait, not the full one.
    platform::SetLockWaitForTesting(100);
    AddTodaysAppointments(2);
    ASSERT_GT(storagetest::AddEvent(MakeEvent("Pay", "Pay Day", EveryOtherWeek, 3, 1, 0, 0, 2024), ""), 0);
    const std::string before = ReadFile(dbf());
    // Another program holds the lock (a descriptor of its own conflicts even in this process).
    const int other = ::open(dbf().c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    platform::ByteLock held(other);
    ASSERT_TRUE(held.Lock());

    const BuildResult busy = BuildOnce();
    EXPECT_TRUE(busy.rowsNotRewritten);
    EXPECT_EQ(ReadFile(dbf()), before) << "no marking, no roll-over";
    EXPECT_EQ(platform::ReadProfileText(platform::KnotSection, "TurnOver", "none"), "none");

    held.Unlock();
    ::close(other);
    const BuildResult free = BuildOnce();
    EXPECT_FALSE(free.rowsNotRewritten);
    EXPECT_EQ(busy.list, free.list) << "the busy build read the rows all the same";
    EXPECT_EQ(platform::ReadProfileText(platform::KnotSection, "TurnOver", "none"), "2025");
    EventRecord r;
    ASSERT_TRUE(ReadEvent(1, r, nullptr));
    EXPECT_EQ(FieldNumber(r.TYPE), MarkedAppointment) << "the next build marks";
}

}  // namespace

namespace {

// The three lines of Python the README gives other programs for the table's lock.
std::string ReadmeLockExample() {
    const std::string readme = testsupport::ReadFile(std::string(KNOT_SOURCE_DIR) + "/README.md");
    const std::size_t intro = readme.find("in Python on the open table file `f`:");
    if (intro == std::string::npos) return "";
    std::string code;
    std::size_t at = readme.find('\n', intro) + 1;
    while (at < readme.size()) {
        const std::size_t end = readme.find('\n', at);
        const std::string line = readme.substr(at, end - at);
        at = end + 1;
        if (line.empty() && code.empty()) continue;
        if (line.rfind("      ", 0) != 0) break;
        code += line.substr(6) + "\n";
    }
    return code;
}

// Another program that takes the lock as the README says keeps knot out, also once it has opened
// and closed a second descriptor of the table (which drops a process-owned lock).
TEST_F(ConcurrencyTest, TheReadmesLockKeepsKnotOutThroughAnotherDescriptorsClose) {
    ASSERT_GT(storagetest::AddEvent(MakeEvent("Ann", "Birthday", Annual, 7, 5), ""), 0);
    const std::string example = ReadmeLockExample();
    ASSERT_NE(example.find("F_OFD_SETLKW"), std::string::npos) << example;
    testsupport::TempDir scripts;
    WriteFile(scripts.file("hold.py"), "import os, sys, time\nf = open(sys.argv[1], 'r+b')\n" + example +
                                           "open(sys.argv[1], 'rb').close()\n"
                                           "open(sys.argv[2] + '/locked', 'w').close()\n"
                                           "for i in range(600):\n"
                                           "    if os.path.exists(sys.argv[2] + '/release'): break\n"
                                           "    time.sleep(0.05)\n");
    const std::string table = platform::FindExistingFile(dbf());
    const pid_t python = Start([&] {
        ::execl("/usr/bin/python3", "python3", scripts.file("hold.py").c_str(), table.c_str(), scripts.path().c_str(),
                static_cast<char*>(nullptr));
        return 127;
    });
    for (int i = 0; i < 600 && !testsupport::Exists(scripts.file("locked")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(testsupport::Exists(scripts.file("locked"))) << "python took the lock";
    EventRecord r;
    ASSERT_TRUE(ReadEvent(1, r, nullptr));
    EXPECT_EQ(ChangeEvent(1, r, nullptr).failure, TableFailure::Busy);
    WriteFile(scripts.file("release"), "");
    ASSERT_EQ(ExitStatus(python), 0);
    EXPECT_TRUE(ChangeEvent(1, r, nullptr));
}

}  // namespace
