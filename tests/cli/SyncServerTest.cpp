// End-to-end rounds of knot --sync-vdir against a real CalDAV server: Debian's Radicale, started
// here on 127.0.0.1 on a free port with its own storage, and vdirsyncer between it and the folder.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

using testsupport::CommandResult;
using testsupport::ShellQuote;

namespace {

// A port of 127.0.0.1 that nothing listens on now.
int FreePort() {
    // Returns 0 when no port could be had, which SetUp checks for. The socket is closed again so
    // that the server can bind the port itself.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves sin_port at 0, which asks the kernel to choose a port; getsockname then tells
    // which one it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Only connects and sends nothing, so true means that something listens there, not that it answers
// requests.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// The lines of text holding what.
int LinesWith(const std::string& text, const std::string& what) {
    int count = 0;
    // Each place found adds one, so a line holding the text twice counts 2. Moving on by a single
    // character lets overlapping places count too: "aa" is found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Events travel in two steps: Round carries them between the table and the vdir folder, Sync
// between that folder and the server. A change in the table therefore needs Round and then Sync to
// reach the server, and a change on the server needs Sync and then Round to reach the table.
class SyncServerTest : public clitest::KnotProgramTest {
protected:
    void SetUp() override {
        KnotProgramTest::SetUp();
        ASSERT_TRUE(testsupport::Exists("/usr/bin/radicale") && testsupport::Exists("/usr/bin/vdirsyncer"))
            << "scripts/install-deps.sh installs radicale and vdirsyncer";
        // Chosen before any file is written, because the server's settings and url() both carry
        // the number.
        port_ = FreePort();
        ASSERT_NE(port_, 0);
        std::filesystem::create_directories(collection());
        std::filesystem::create_directories(vdir());
        // This file marks the folder as a calendar collection, so the server has one from its
        // start and none has to be created over HTTP.
        testsupport::WriteFile(collection() + ".Radicale.props", "{\"tag\": \"VCALENDAR\"}");
        // With owner_only rights a user may reach only what lies under their own name. The
        // collection's path therefore begins with "user", the name that vdirsyncer and curl log in
        // with; without authentication any password will do.
        testsupport::WriteFile(work_.file("radicale.conf"),
                               "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                                   "\n[auth]\ntype = none\n[rights]\ntype = owner_only\n[storage]\nfilesystem_folder = " +
                                   work_.file("store") + "\n[logging]\nlevel = warning\n");
        // Conflict resolution left off: vdirsyncer itself never overwrites an item.
        testsupport::WriteFile(work_.file("vdirsyncer.conf"),
                               "[general]\nstatus_path = \"" + work_.file("status/") +
                                   "\"\n[pair cal]\na = \"cal_local\"\nb = \"cal_server\"\ncollections = null\n"
                                   "[storage cal_local]\ntype = \"filesystem\"\npath = \"" + vdir() +
                                   "\"\nfileext = \".ics\"\n[storage cal_server]\ntype = \"caldav\"\nurl = \"" + url() +
                                   "\"\nusername = \"user\"\npassword = \"none\"\n");
        // The shell puts the server in the background and prints its process number. Both of the
        // server's outputs go to the log, so that number is all that started.out holds.
        const CommandResult started = testsupport::RunCommand(
            "radicale --config " + ShellQuote(work_.file("radicale.conf")) + " >" + ShellQuote(work_.file("radicale.log")) +
            " 2>&1 & echo $!");
        // atoi gives 0 for a text without a number, so a start that printed nothing stops here.
        pid_ = std::atoi(started.out.c_str());
        ASSERT_GT(pid_, 0) << started.err;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The process number is known before the server listens, so connections are tried every 50
        // ms for up to 20 seconds.
        while (!Accepts(port_)) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << testsupport::ReadFile(work_.file("radicale.log"));
            // Signal 0 sends nothing and only asks whether the process exists. A server that ended
            // at once is reported now, with its log, and not after the full wait.
            ASSERT_EQ(::kill(pid_, 0), 0) << "radicale ended: " << testsupport::ReadFile(work_.file("radicale.log"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // vdirsyncer will not sync a pair it has not discovered. Discovery talks to the server, so
        // it has to come after the wait.
        const CommandResult discovered = Vdirsyncer("discover");
        ASSERT_EQ(discovered.exitCode, 0) << discovered.out << discovered.err;
    }

    void TearDown() override {
        // TearDown runs even when SetUp failed before the server started. pid_ is then 0, and kill
        // with 0 would signal the test's own process group.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        // The server gets 10 seconds to end by itself before SIGKILL. It should be gone before
        // work_ is destroyed, since its storage lies in there.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::kill(pid_, 0) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (::kill(pid_, 0) == 0) ::kill(pid_, SIGKILL);
    }

    std::string vdir() const { return work_.file("vdir/"); }
    // The closing slash matters here and in url(), as file names are joined on directly.
    std::string collection() const { return work_.file("store/collection-root/user/cal/"); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/user/cal/"; }

    CommandResult Vdirsyncer(const std::string& command) {
        return testsupport::RunCommand("vdirsyncer -c " + ShellQuote(work_.file("vdirsyncer.conf")) + " " + command);
    }
    // vdirsyncer's sync, which must succeed; its report.
    std::string Sync() {
        // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
        const CommandResult r = Vdirsyncer("sync");
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        // Both streams are joined, so a search in the report does not depend on which one
        // vdirsyncer wrote to.
        return r.out + r.err;
    }
    CommandResult Round() { return Knot("--sync-vdir " + ShellQuote(vdir())); }

    // The server's items by file name.
    std::map<std::string, std::string> ServerItems() const {
        // Read from the server's storage on disk, not over HTTP. The filter leaves out
        // .Radicale.props and folders. An item's file name is also the last part of its address,
        // which is why Put and Delete can use these names.
        std::map<std::string, std::string> items;
        for (const auto& entry : std::filesystem::directory_iterator(collection())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name.ends_with(".ics")) items[name] = testsupport::ReadFile(entry.path().string());
        }
        return items;
    }
    std::string ServerItemHolding(const std::string& what) const {
        for (const auto& [name, text] : ServerItems()) {
            if (text.find(what) != std::string::npos) return name;
        }
        // An empty name means that no item holds the text; callers must not pass it on as an
        // item's name.
        return {};
    }
    // Puts or deletes an item on the server as a phone would, over HTTP.
    void Put(const std::string& name, const std::string& text) {
        testsupport::WriteFile(work_.file("put.ics"), text);
        // --data-binary sends the file byte for byte, where curl's plain --data would drop the
        // line ends that iCalendar needs. -f turns an HTTP error into an exit code other than 0.
        const CommandResult r = testsupport::RunCommand(
            "curl -sf --max-time 20 -u user:none -X PUT -H 'Content-Type: text/calendar' --data-binary @" +
            ShellQuote(work_.file("put.ics")) + " " + ShellQuote(url() + name));
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    void Delete(const std::string& name) {
        // The name must not be empty: url() alone is the address of the whole collection.
        const CommandResult r =
            testsupport::RunCommand("curl -sf --max-time 20 -u user:none -X DELETE " + ShellQuote(url() + name));
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // The server's item with from replaced by to.
    void EditOnServer(const std::string& holding, const std::string& from, const std::string& to) {
        // The whole item is read, changed at the first place found and put back, since a PUT
        // replaces all of it. A failed ASSERT leaves only this helper, and the test goes on.
        const std::string name = ServerItemHolding(holding);
        ASSERT_FALSE(name.empty()) << holding;
        std::string text = ServerItems()[name];
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, from.size(), to);
        Put(name, text);
    }

    testsupport::TempDir work_;
    int port_ = 0;
    // Stays 0 until the server has been started, which TearDown relies on.
    int pid_ = 0;
};

// After the type come day, month, hour, minute and start year: the dentist is on 20 May 2026 at
// 10:00. The test picks rows by position, so their order must stay.
const std::vector<clitest::EventRow> StartRows = {
    {"Anna", "Birthday", 0, 12, 6, 0, 0, 1980, ""},
    {"", "Dentist", 3, 20, 5, 10, 0, 2026, "bring card"},
    {"", "Yoga", 4, 2, 0, 0, 0, 0, ""},
    {"", "Team meeting", 3, 1, 7, 14, 0, 2026, ""},
};

TEST_F(SyncServerTest, RoundsCarryEditsBothWaysThroughRadicaleWithoutDuplicates) {
    WriteEventsTable("KNOTAN", StartRows);
    CommandResult round = Round();
    ASSERT_EQ(round.exitCode, 0) << round.err;
    EXPECT_EQ(round.out, "knot: 4 events written, 0 removed, 0 rows changed from the folder, 0 added\n");
    std::string report = Sync();
    // Each of the four items is new to the server and is uploaded once.
    EXPECT_EQ(LinesWith(report, "(uploading)"), 4) << report;
    EXPECT_EQ(ServerItems().size(), 4u);

    // Edits in the table are updates; a removed row is one delete.
    std::vector<clitest::EventRow> rows = StartRows;
    rows[1].notes = "bring card and list";
    rows[2].phone = "555 0101";
    // Takes out the team meeting, the last of the four rows.
    rows.erase(rows.begin() + 3);
    WriteEventsTable("KNOTAN", rows);
    round = Round();
    ASSERT_EQ(round.exitCode, 0) << round.err;
    EXPECT_EQ(round.out, "knot: 2 events written, 1 removed, 0 rows changed from the folder, 0 added\n");
    report = Sync();
    // Updates and no uploads show that the two changed events are still the same items to
    // vdirsyncer. Written as new items, they would appear as uploads with extra deletions.
    EXPECT_EQ(LinesWith(report, "(updating)"), 2) << report;
    EXPECT_EQ(LinesWith(report, "Deleting item "), 1) << report;
    EXPECT_EQ(LinesWith(report, "(uploading)"), 0) << report;
    EXPECT_EQ(ServerItems().size(), 3u);
    EXPECT_NE(ServerItems()[ServerItemHolding("Dentist")].find("bring card and list"), std::string::npos);

    // A rename, a notes change, a removal and a new event with DTEND and VALARM on the server.
    EditOnServer("SUMMARY:Anna's Birthday", "SUMMARY:Anna's Birthday", "SUMMARY:Anna Smith's Birthday");
    // iCalendar writes a comma inside a text as "\,". The table must later hold it without the
    // backslash, as "bring card, list and pen".
    EditOnServer("SUMMARY:Dentist", "DESCRIPTION:bring card and list", "DESCRIPTION:bring card\\, list and pen");
    Delete(ServerItemHolding("SUMMARY:Yoga"));
    Put("concert-1.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:concert@phone\r\n"
                         "DTSTAMP:20260501T000000Z\r\nSUMMARY:Concert\r\nDTSTART:20260610T190000Z\r\n"
                         "DTEND:20260610T220000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT1H\r\n"
                         "DESCRIPTION:go\r\nEND:VALARM\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // Brings the server's changes into the folder; the round after it sees nothing but the folder.
    Sync();
    round = Round();
    ASSERT_EQ(round.exitCode, 0) << round.err;
    // Changed are Anna's name and the dentist's notes, added is the concert, and the row removed
    // is Yoga.
    EXPECT_EQ(round.out, "knot: 0 events written, 0 removed, 2 rows changed from the folder, 1 added, 1 row removed\n");
    // The concert's row has its start, 10 June at 19:00, but nothing of its end or alarm. These
    // live on only in the item, which the last edit below depends on.
    EXPECT_EQ(TableRowsOf(program_.file("KNOTAN.DBF")),
              "Anna Smith|Birthday|0|12|6|0|0|1980|\n"
              "|Dentist|3|20|5|10|0|2026|bring card, list and pen\n"
              "|Concert|3|10|6|19|0|2026|\n");

    // A second round is quiet, on both sides.
    round = Round();
    EXPECT_EQ(round.out, "knot: 0 events written, 0 removed, 0 rows changed from the folder, 0 added\n");
    EXPECT_EQ(round.err, "");
    // The table's new state must not come back to the server as changes either.
    report = Sync();
    EXPECT_EQ(LinesWith(report, "Copying"), 0) << report;
    EXPECT_EQ(LinesWith(report, "Deleting item "), 0) << report;

    // Knot's change of the concert keeps what the server's item has and knot cannot hold.
    rows = {{"Anna Smith", "Birthday", 0, 12, 6, 0, 0, 1980, ""},
            {"", "Dentist", 3, 20, 5, 10, 0, 2026, "bring card, list and pen"},
            {"", "Concert", 3, 10, 6, 19, 0, 2026, "row 12"}};
    WriteEventsTable("KNOTAN", rows);
    round = Round();
    // The other two rows equal what the table already held, so only the concert is written.
    EXPECT_EQ(round.out, "knot: 1 event written, 0 removed, 0 rows changed from the folder, 0 added\n");
    report = Sync();
    EXPECT_EQ(LinesWith(report, "(updating)"), 1) << report;
    // Found by the phone's UID, so this also shows that the item kept its identity when knot wrote
    // it.
    const std::string concert = ServerItems()[ServerItemHolding("UID:concert@phone")];
    for (const char* kept : {"DTEND:20260610T220000Z", "BEGIN:VALARM", "TRIGGER:-PT1H", "DESCRIPTION:row 12"})
        EXPECT_NE(concert.find(kept), std::string::npos) << kept << " in " << concert;

    // An emptied table is refused, and the server keeps every event.
    WriteEventsTable("KNOTAN", {});
    // The refusal has to leave the folder alone as well: had its items been deleted, the next sync
    // would carry that to the server.
    round = Round();
    EXPECT_EQ(round.exitCode, 1);
    EXPECT_NE(round.err.find("would remove 3 of the 3 events"), std::string::npos) << round.err;
    report = Sync();
    EXPECT_EQ(LinesWith(report, "Deleting item "), 0) << report;
    EXPECT_EQ(ServerItems().size(), 3u);
}

}  // namespace
