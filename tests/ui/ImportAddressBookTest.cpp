// Tests of File, "Import Birthdays...": an address book chosen in the file dialog gives its
// birthdays to the events list, with a summary; a damaged one changes nothing.
#include "MainViewTestSupport.h"

#include "exchange/VCardImport.h"
#include "platform/windowing/FileDialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using viewtest::MainViewWorld;
using viewtest::MakeEvent;

// The world already holds Ann's birthday of 8 May when a test begins, so an imported card for Ann
// meets an entry that is there. Each test writes its vCard file, starts the view, and then
// compares messages and stored rows around its calls of Import.
class ImportAddressBook : public ::testing::Test {
public:
    MainViewWorld w;
    std::string asked;
    ImportAddressBook() { w.AddEvents({MakeEvent("Ann", "Birthday", knot::Annual, 8, 5)}); }
    // The installed answerer captures this fixture. It is removed here, before the members are
    // destroyed, or a later file dialog would write to a dead object.
    ~ImportAddressBook() override { platform::SetOpenFileAnswerer(nullptr); }

    // Chooses path (nothing: Cancel) in the file dialog of the menu command.
    void Import(const std::optional<std::string>& path) {
        // The answerer outlives this call, so path is captured by copy; the caption goes to the
        // fixture's member for the test to check.
        platform::SetOpenFileAnswerer([this, path](const std::string& caption) {
            asked = caption;
            return path;
        });
        platform::ClearMessageLog();
        EXPECT_TRUE(w.Command(knot::viewcmd::ImportAddressBook));
    }
    std::string Lines() {
        std::string out;
        knot::TableEventRows rows;
        for (int i = 0; i < w.panel().itemCount(knot::EventListControl); ++i)
            out += w.view().GetPrintLine(rows, i) + "\n";
        return out;
    }
};

TEST_F(ImportAddressBook, AddsTheBirthdaysAndSaysSo) {
    const std::string path = w.programDir() + "contacts.vcf";
    testsupport::WriteFile(path,
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoe Hart\r\nBDAY:1990-05-08\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Max Roe\r\nBDAY:--0510\r\nANNIVERSARY:circa 2000\r\nEND:VCARD\r\n"
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nBDAY:1960-05-08\r\nEND:VCARD\r\n");
    w.Start();
    w.EndSplash();
    const std::string before = Lines();
    Import(path);
    EXPECT_EQ(asked, knot::ImportAddressBookCaption);
    EXPECT_EQ(w.Messages(),
              "Import Birthdays... | information | OK | 2 events added to KNOTAN, 1 already there; "
              "3 birthdays and 0 anniversaries of 3 contacts, 1 skipped.\n'Max Roe': its anniversary 'circa 2000' (line 10) is "
              "not a date; not imported -> OK\n");
    // Ann's row plus the two added ones; the duplicate and the unreadable anniversary add none.
    EXPECT_EQ(knot::EventCount(), 3);
    // The list is built again: Zoe's birthday is today's, Max's is coming.
    const std::string after = Lines();
    EXPECT_EQ(before.find("Zoe"), std::string::npos);
    EXPECT_NE(after.find("Zoe Hart's 5th Birthday"), std::string::npos) << after;
    EXPECT_NE(after.find("Max Roe's Birthday"), std::string::npos) << after;

    // Again: nothing added.
    Import(path);
    EXPECT_NE(w.Messages().find("0 events added to KNOTAN, 3 already there"), std::string::npos) << w.Messages();
    EXPECT_EQ(knot::EventCount(), 3);
}

TEST_F(ImportAddressBook, CancelAndDamagedFilesChangeNothing) {
    const std::string path = w.programDir() + "broken.vcf";
    testsupport::WriteFile(path, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoe Hart\r\nBDAY:1990-05-08\r\n");
    w.Start();
    w.EndSplash();
    // Read after the start, so that anything start-up writes to the table does not count as a
    // change.
    const std::string table = testsupport::ReadFile(w.programDir() + "KNOTAN.DBF");
    Import(std::nullopt);
    EXPECT_EQ(w.Messages(), "");
    Import(path);
    EXPECT_EQ(w.Messages(), "Oh Knot! | stop | OK | broken.vcf: it is cut short (the vCard of line 1 has no END:VCARD); nothing was "
                            "imported. -> OK\n");
    EXPECT_EQ(testsupport::ReadFile(w.programDir() + "KNOTAN.DBF"), table);
}

}  // namespace
