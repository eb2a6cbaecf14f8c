// Tests of the address-book import: vCards of phones and desktop address books in versions
// 2.1, 3.0 and 4.0 read into birthday and anniversary rows, and damaged files refused whole.
#include "ExchangeTestSupport.h"

#include "exchange/VCardImport.h"

using namespace exchangetest;
using namespace knot;

namespace {

// Read turns a whole reading into one string, so a case can state rows, messages or an error in
// the same field.
class VCardImportTest : public ExchangeTest {
protected:
    // The rows read, described, then the lines said; or the error.
    static std::string Read(const std::string& text) {
        const AddressBookReading reading = ReadAddressBook(text);
        // An error hides the rest: rows or lines left in the reading would not show in the result.
        // The error text has no newline after it, unlike rows and lines.
        if (!reading.error.empty()) return "error: " + reading.error;
        std::string out;
        // Notes are not passed to Describe, so each row ends in "|" with nothing after it,
        // whatever notes the event holds.
        for (const ImportedEvent& e : reading.events) out += Describe(e.record) + "\n";
        for (const std::string& line : reading.lines) out += line + "\n";
        return out;
    }
};

TEST_F(VCardImportTest, ContactsGiveTheirBirthdaysAndAnniversaries) {
    struct Case {
        const char* name;
        // A std::string, not a char pointer, because the zero-byte case must carry text past its
        // "\0"; that case passes an explicit length for the same reason.
        std::string card;
        std::string expected;
    };
    // The numbers in a row are type, day, month, minutes, hours, year: "0 12 4 0 0 1985" is 12
    // April 1985. A year of 0 means none is known, which "--0229", Apple's omitted year 1604 and
    // the year 0000 all come to. Some literals are split, as in "\xA9" "e", because a hex escape
    // would otherwise take the following letter as another digit. Line numbers in the messages
    // count the card's lines from 1, BEGIN:VCARD included.
    const std::vector<Case> cases = {
        {"Evolution 3.0 with its anniversary",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pas-id-1\r\nFN:Anna Schmidt\r\nN:Schmidt;Anna;;;\r\n"
         "BDAY:1985-04-12\r\nX-EVOLUTION-ANNIVERSARY:2010-06-19\r\nEMAIL;TYPE=HOME:anna@example.org\r\nEND:VCARD\r\n",
         "Anna Schmidt|Birthday|0 12 4 0 0 1985|\nAnna Schmidt|Wedding Anniversary|0 19 6 0 0 2010|\n"},
        {"Nextcloud 4.0: no year, and ANNIVERSARY",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Leo Park\r\nBDAY:--0229\r\nANNIVERSARY:20120901\r\nEND:VCARD\r\n",
         "Leo Park|Birthday|0 29 2 0 0 0|\nLeo Park|Wedding Anniversary|0 1 9 0 0 2012|\n"},
        {"Android 2.1: quoted-printable UTF-8 with a soft line break",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=BCrgen;;;\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=\r\n=BCller\r\nTEL;CELL:+49 170 1234567\r\n"
         "BDAY:1979-02-28\r\nEND:VCARD\r\n",
         "J\xC3\xBCrgen M\xC3\xBCller|Birthday|0 28 2 0 0 1979|\n"},
        {"2.1 in ISO-8859-1, the encoding a bare parameter",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:Ren=E9e Dubois\r\nBDAY:19680704\r\nEND:VCARD\r\n",
         "Ren\xC3\xA9" "e Dubois|Birthday|0 4 7 0 0 1968|\n"},
        {"8-bit text naming no charset is Windows-1252",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Dvo\x9Ar\xE1k;Anton\r\nBDAY:18410908\r\nEND:VCARD\r\n",
         "Anton Dvo\xC5\xA1r\xC3\xA1k|Birthday|0 8 9 0 0 1841|\n"},
        {"Apple's year 1604 for none", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kim Lee\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-03-15\r\nEND:VCARD\r\n",
         "Kim Lee|Birthday|0 15 3 0 0 0|\n"},
        {"the year 0000 for none", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sam Roe\r\nBDAY:0000-11-03\r\nEND:VCARD\r\n",
         "Sam Roe|Birthday|0 3 11 0 0 0|\n"},
        {"a birthday with a time, a folded name, escapes",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Maria de los Angeles Garc\xC3\xAD\r\n a\\, PhD\r\nBDAY:1953-10-15T23:10:00Z\r\nEND:VCARD\r\n",
         "Maria de los Angeles Garc\xC3\xAD" "a, PhD|Birthday|0 15 10 0 0 1953|\n"},
        {"Thunderbird 4.0 with VALUE=DATE, 29 February of a leap year",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nN:Berg;Ola;;;\r\nFN:Ola Berg\r\nBDAY;VALUE=DATE:19960229\r\nEND:VCARD\r\n",
         "Ola Berg|Birthday|0 29 2 0 0 1996|\n"},
        {"N only, in its order", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John;Q.;Dr.;Jr.\r\nBDAY:19700101\r\nEND:VCARD\r\n",
         "Dr. John Q. Doe Jr.|Birthday|0 1 1 0 0 1970|\n"},
        {"a group name and X-ANNIVERSARY",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Pat Ames\r\nitem1.X-ANNIVERSARY:2001-05-05\r\nEND:VCARD\r\n",
         "Pat Ames|Wedding Anniversary|0 5 5 0 0 2001|\n"},
        {"a contact without a date is passed over",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No Date\r\nTEL:555-0100\r\nEND:VCARD\r\n", ""},
        {"dates that are no dates get a line",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Old Friend\r\nBDAY;VALUE=text:circa 1800\r\nANNIVERSARY:2010-02-30\r\nEND:VCARD\r\n",
         "'Old Friend': its birthday 'circa 1800' (line 4) is not a date; not imported\n"
         "'Old Friend': its anniversary '2010-02-30' (line 5) is not a date; not imported\n"},
        {"a 2.1 AGENT's card inside is not a contact of its own",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Boss\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Assistant\r\nBDAY:19900101\r\n"
         "END:VCARD\r\nBDAY:19600606\r\nEND:VCARD\r\n",
         "Boss|Birthday|0 6 6 0 0 1960|\n"},
        {"several contacts, LF line ends, a byte order mark",
         "\xEF\xBB\xBF" "BEGIN:VCARD\nVERSION:3.0\nFN:A\nBDAY:2000-01-02\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nFN:B\nBDAY:--1224\nEND:VCARD\n",
         "A|Birthday|0 2 1 0 0 2000|\nB|Birthday|0 24 12 0 0 0|\n"},
        {"not a vCard", "Dear John,\nsee you on Friday.\n",
         "error: it is not a vCard file (it does not begin with BEGIN:VCARD)"},
        {"an iCalendar file", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n",
         "error: it is not a vCard file (it does not begin with BEGIN:VCARD)"},
        {"empty", "", "error: it is not a vCard file (it holds no BEGIN:VCARD)"},
        {"cut short", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nBDAY:2000-01-02\r\n", "error: it is cut short (the vCard of line 1 has no END:VCARD)"},
        {"a line that is no property", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nBDAY:2000-01-02\r\njunk\r\nEND:VCARD\r\n",
         "error: line 5 is not a vCard property"},
        {"a line between cards", "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\nFN:B\r\n",
         "error: it is damaged (line 4 stands outside BEGIN:VCARD and END:VCARD)"},
        {"a zero byte", std::string("BEGIN:VCARD\r\nFN:A\0\r\nEND:VCARD\r\n", 30), "error: it is not a vCard file (it holds zero bytes)"},
    };
    // Several cases pin an order of work. In the Android card the soft break falls between =C3 and
    // =BC, the two bytes of one letter, so the lines must be joined before the charset is decoded.
    // Byte 9A is a letter in Windows-1252 but a control code in ISO-8859-1, so the Dvorak-like
    // name tells the two apart. The name "Doe;John;Q.;Dr.;Jr." is reordered to prefix, given,
    // middle, family, suffix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the trace
        // names the one that failed.
        EXPECT_EQ(Read(c.card), c.expected);
    }
}

TEST_F(VCardImportTest, ASecondImportAddsNothing) {
    // The table must exist before EnsureEventsFile is called; the Existed state confirms that it
    // found this one and did not have to make another.
    ASSERT_TRUE(CreateEventsTable("KNOTAN"));
    ASSERT_EQ(EnsureEventsFile(), knot::EventsFileState::Existed);
    // Two contacts but three rows: Anna gives a birthday and an anniversary, Leo a birthday alone.
    // Leo's has no year, so the check for duplicates must also match a stored row whose year is 0.
    const std::string book = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nBDAY:1985-04-12\r\nANNIVERSARY:2010-06-19\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Leo\r\nBDAY:--0229\r\nEND:VCARD\r\n";
    const AddressBookReading reading = ReadAddressBook(book);
    const ImportOutcome first = AddNewEvents(reading.events);
    // The summary joins two sources: added and already there come from the outcome, the kinds and
    // contacts from the reading. The one anniversary also checks the singular form.
    EXPECT_EQ(AddressBookSummary(reading, first, "KNOTAN"),
              "3 events added to KNOTAN, 0 already there; 2 birthdays and 1 anniversary of 2 contacts, 0 skipped");
    // The text is read afresh, so the match has to rest on what the rows contain, not on the
    // reading used before.
    const ImportOutcome second = AddNewEvents(ReadAddressBook(book).events);
    EXPECT_EQ(second.added, 0);
    EXPECT_EQ(second.alreadyThere, 3);
    // Counting the stored rows checks the table itself, as the outcome's own numbers could be
    // right while extra rows had been written.
    EXPECT_EQ(EventCount(), 3);
}

}  // namespace

// The limit is on rows, not contacts: the number of cards here is far below it, and only their two
// dates each carry the total past it.
TEST_F(VCardImportTest, ABookThatWouldAddTooManyRowsIsRefusedWhole) {
    std::string book;
    // Half the limit plus one, at two rows a card, is just over it: for 50000 that is 25001 cards
    // and 50002 rows. The quotient rounds down, but the added card still takes an odd limit over,
    // as 5 gives 3 cards and 6 rows.
    for (std::size_t i = 0; i < knot::MaxImportRows / 2 + 1; ++i)
        book += "BEGIN:VCARD\nFN:P" + std::to_string(i) + "\nBDAY:19800101\nX-MS-ANNIVERSARY:20050101\nEND:VCARD\n";
    // The number is written out here while the loop follows MaxImportRows, so this text must be
    // kept in step with the reader's message.
    EXPECT_EQ(Read(book), "error: it would add more than 50000 events");
}
