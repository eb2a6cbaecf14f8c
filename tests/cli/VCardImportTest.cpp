// Black-box tests of knot --import-vcard: python3-vobject reads the same address books as the
// referee of the names and dates stored, a second import adds nothing, bad files change nothing.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace clitest;
using namespace testsupport;

namespace {

// The expected rows come from a second vCard reader and not from a fixed list, so Book can grow
// without rows being worked out by hand; only the counts in the reports must follow.
class VCardImportTest : public KnotProgramTest {
protected:
    // The memo file is included because notes are kept there and not in the dbf file, so a change
    // to either one shows.
    std::string TableBytes() {
        return ReadFile(program_.file("KNOTAN.dbf")) + "|" + ReadFile(program_.file("KNOTAN.dbt"));
    }

    // "NAME|EVENT|0|DAY|MONTH|0|0|STARTYR|" of each date vobject finds in the file, sorted: the
    // name from FN (else N, given name first), the year none for 1604, 0000 and "--MMDD".
    std::string RefereeRows(const std::string& path) {
        // A date without a year matches the first pattern and gives two groups: "--0229" becomes
        // year 0, month 2, day 29. The break after an anniversary lets a card give only one, even
        // if it has it under several property names. newline='' keeps the file's \r\n as it is.
        const CommandResult r = RunPython(
            "import vobject, re\n"
            "rows = []\n"
            "for card in vobject.readComponents(open(" + PythonText(path) + ", encoding='utf-8', newline='').read()):\n"
            "    name = card.fn.value.strip() if hasattr(card, 'fn') and card.fn.value.strip() else ''\n"
            "    if not name and hasattr(card, 'n'):\n"
            "        n = card.n.value\n"
            "        name = ' '.join(p for p in [n.prefix, n.given, n.additional, n.family, n.suffix] if p)\n"
            "    for key, event in (('bday', 'Birthday'), ('anniversary', 'Wedding Anniversary'),\n"
            "                       ('x-anniversary', 'Wedding Anniversary'), ('x-evolution-anniversary', 'Wedding Anniversary')):\n"
            "        if key not in card.contents: continue\n"
            "        value = card.contents[key][0].value.split('T')[0]\n"
            "        m = re.fullmatch(r'--(\\d\\d)-?(\\d\\d)', value) or re.fullmatch(r'(\\d{4})-?(\\d\\d)-?(\\d\\d)', value)\n"
            "        g = m.groups()\n"
            "        year, month, day = (0,) + tuple(map(int, g)) if len(g) == 2 else tuple(map(int, g))\n"
            "        if year in (1604, 0): year = 0\n"
            "        rows.append('%s|%s|0|%d|%d|0|0|%d|' % (name, event, day, month, year))\n"
            "        if event != 'Birthday': break\n"
            "print(''.join(r + '\\n' for r in sorted(rows)), end='')\n");
        // The script prints once, at its very end, so a failure in it gives an empty text, which
        // cannot equal the rows of a filled table.
        return r.out;
    }

    // Puts the table's rows in the order the script uses. Python sorts by code point and std::sort
    // by byte, which is the same order for UTF-8, so names such as Jürgen do not part the two.
    static std::string Sorted(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }
};

// An address book as a phone, Evolution, Thunderbird and Nextcloud write one, in one file.
const std::string Book =
    "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\nTEL;CELL;PREF:+49 170 1234567\r\n"
    "BDAY:1979-02-28\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pas-id-1\r\nFN:Anna Schmidt\r\nN:Schmidt;Anna;;;\r\nBDAY:1985-04-12\r\n"
    "X-EVOLUTION-ANNIVERSARY:2010-06-19\r\nEMAIL;TYPE=HOME:anna@example.org\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.0//EN\r\nN:Lee;Kim;;;\r\nFN:Kim Lee\r\n"
    "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-15\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Leo Park\r\nBDAY:--0229\r\nANNIVERSARY:20120901\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Berg;Ola;;;\r\nFN:Ola Berg\r\nBDAY;VALUE=DATE:19960229\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Maria de los \xC3\x81ngeles Garc\xC3\xAD\r\n a\r\nBDAY:1953-10-15\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;Q.;Dr.;Jr.\r\nBDAY:19700101\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No Date\r\nTEL:555-0100\r\nEND:VCARD\r\n";

// The table starts empty, so each row in it afterwards comes from the import.
TEST_F(VCardImportTest, BirthdaysAreStoredAsTheRefereeReadsThem) {
    WriteEventsTable("KNOTAN", {});
    WriteFile(program_.file("contacts.vcf"), Book);
    const CommandResult first = Knot("--import-vcard " + ShellQuote(program_.file("contacts.vcf")));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    // Seven of the eight cards have a birthday, and Anna Schmidt and Leo Park also have an
    // anniversary: 7 + 2 = 9. The card without any date is counted as a contact but not as
    // skipped.
    EXPECT_EQ(first.out, "knot: 9 events added to KNOTAN, 0 already there; 7 birthdays and 2 anniversaries of 8 contacts, 0 skipped\n");
    const std::string rows = Sorted(TableRowsOf(program_.file("KNOTAN.dbf")));
    EXPECT_EQ(rows, RefereeRows(program_.file("contacts.vcf")));
    // Checked against fixed bytes as well, so an error in the quoted-printable name that both
    // readers shared would still show.
    EXPECT_NE(rows.find("J\xC3\xBCrgen M\xC3\xBCller|Birthday|0|28|2|0|0|1979|"), std::string::npos) << rows;

    // The list counts the years of those whose year is known.
    const std::string list = Knot("--list", "2026-04-12 09:41:00").out;
    // Born on 1985-04-12 and listed on 2026-04-12: 2026 - 1985 = 41.
    EXPECT_NE(list.find("Anna Schmidt's 41st Birthday"), std::string::npos) << list;

    const std::string before = TableBytes();
    const CommandResult second = Knot("--import-vcard " + ShellQuote(program_.file("contacts.vcf")));
    EXPECT_EQ(second.out, "knot: 0 events added to KNOTAN, 9 already there; 7 birthdays and 2 anniversaries of 8 contacts, 0 skipped\n");
    // Bytes are compared and not rows, so even rewriting the table with equal rows would show if
    // it altered a single byte.
    EXPECT_EQ(TableBytes(), before);
}

// The table starts with one event, so a failed import that emptied it would be noticed as well as
// one that added to it.
TEST_F(VCardImportTest, BadFilesLeaveTheTableAsItWas) {
    WriteEventsTable("KNOTAN", {{"Mom", "Birthday", 0, 12, 3, 0, 0, 1950, ""}});
    const std::string before = TableBytes();
    struct Case {
        const char* name;
        std::string file;  // empty: no file
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no such file", "", "no such file"},
        {"a shopping list", "milk\neggs\n", "it is not a vCard file (it does not begin with BEGIN:VCARD)"},
        {"cut short", Book.substr(0, Book.size() / 2), "it is cut short (the vCard of line 17 has no END:VCARD)"},
        {"a damaged line", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nBDAY:2000-01-02\r\n\x01\x02garbage\r\nEND:VCARD\r\n",
         "line 5 is not a vCard property"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the case before. For the case with an empty text nothing is written
        // afterwards, so the file is really absent.
        std::filesystem::remove(program_.file("bad.vcf"));
        if (!c.file.empty()) WriteFile(program_.file("bad.vcf"), c.file);
        const CommandResult r = Knot("--import-vcard " + ShellQuote(program_.file("bad.vcf")));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "knot: " + program_.file("bad.vcf") + ": " + c.message + "; nothing was imported\n");
        EXPECT_EQ(TableBytes(), before);
    }
    EXPECT_EQ(Knot("--import-vcard").err, "knot: --import-vcard needs a file name (try 'knot --help')\n");
}

}  // namespace
