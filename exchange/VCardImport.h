// Birthdays and wedding anniversaries read from an address book's vCard file (.vcf).
#pragma once

#include "exchange/ContentLines.h"
#include "exchange/NewEvents.h"

#include <string>
#include <string_view>
#include <vector>

namespace knot {

// Files larger than MaxImportBytes, or that would add more than MaxImportRows rows, are
// refused whole.
inline constexpr std::size_t MaxAddressBookBytes = MaxImportBytes;

struct AddressBookReading {
    std::string error;                  // empty when the whole file was read
    std::vector<ImportedEvent> events;  // in the file's order
    // One for each date not imported (at most MaxReportedLines, a last one counting the others).
    std::vector<std::string> lines;
    int skipped = 0;                    // the dates not imported
    int contacts = 0;                   // the file's vCards (not those inside another)
    int birthdays = 0;
    int anniversaries = 0;
};

// Reads a file of one or many vCards (versions 2.1, 3.0 and 4.0). Each contact with a BDAY gives
// an Annual "Birthday" row, and with an ANNIVERSARY (or X-ANNIVERSARY, X-EVOLUTION-ANNIVERSARY,
// X-MS-ANNIVERSARY, or an X-ABDATE whose X-ABLabel of the same group names an anniversary, as
// "_$!<Anniversary>!$_") an Annual "Wedding Anniversary" row, NAME the contact's FN (else its N
// parts, given name first). A card's other dates (X-ABDATE of another label or none, a second
// anniversary) are skipped, each with a line naming its line in the file. The date's year is STARTYR; a date without one (vCard 4's "--MMDD"), or with the
// year 1604 or 0000 that some programs write for none, gives STARTYR 0. Lines are unfolded;
// lines may end in any mix of CR and LF (CR CR LF among them);
// quoted-printable values (with their soft line breaks) are decoded, and 2.1's CHARSET is
// followed; text that is not UTF-8 and names no charset is read as Windows-1252. A contact
// without a date is passed over; one whose date cannot be read gets a line. A file that is not
// a vCard file or is damaged (BEGIN and END not paired, a line that is no property) gives error
// and no events.
AddressBookReading ReadAddressBook(std::string_view text);
AddressBookReading ReadAddressBookFile(const std::string& path);

// "2 events added to KNOTAN, 1 already there; 2 birthdays and 1 anniversary of 4 contacts,
// 1 skipped".
std::string AddressBookSummary(const AddressBookReading& reading, const ImportOutcome& outcome,
                               std::string_view listName);

}  // namespace knot
