// A folder of calendar files, one event a file, as vdirsyncer keeps it (a vdir): its items read
// by the UID inside them, and the texts knot writes into it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace knot::sync {

// One .ics file of the folder.
struct VdirItem {
    std::string name;        // file name, no directory
    std::string text;        // its bytes
    std::uint64_t hash = 0;  // StableHash of text
    std::string uid;         // the UID of its VEVENT; empty when it has none or cannot be read
    std::string problem;     // why it cannot be used, or empty
};

// What a file was last seen as: its hash and UID, so an unchanged file is not parsed again.
struct SeenFile {
    std::uint64_t hash = 0;
    std::string uid;
};

// Every regular file of dir whose name ends in ".ics" (any letter case), by name; false, with
// the reason in error, when dir is not a folder that can be read. A file is parsed only when its
// hash is not the one seen under its name.
bool ReadVdir(const std::string& dir, const std::map<std::string, SeenFile>& seen, std::vector<VdirItem>& items,
              std::string& error);

// A name for a new item's file: the UID with every character but letters, digits and "@._-"
// made "_" (and a leading dot too), then ".ics".
std::string FileNameOfUid(const std::string& uid);

// Which parts of an event a patch takes from knot's text.
enum PatchPart : unsigned {
    PatchTitle = 1,  // SUMMARY, X-KNOT-NAME, X-KNOT-EVENT
    PatchTexts = 2,  // DESCRIPTION, LOCATION, X-KNOT-ADDRESS1..3, X-KNOT-PHONE
    PatchDates = 4,  // DTSTART (DTEND or DURATION moved with it), RRULE, X-KNOT-STARTYR, CATEGORIES, TRANSP
};

// The item text with the parts named taken from knot's own item text (one VEVENT, as
// ExportEventItem writes it); every other property and component (DTEND, VALARM, ATTENDEE, ...)
// stays as it was. A time zone knot's text names is added when the item has none of that
// name. DTSTAMP is made now and SEQUENCE, when there is one, counted up. Knot's text itself
// when the item cannot be read.
std::string PatchItem(const std::string& item, const std::string& knotItem, unsigned parts);

}  // namespace knot::sync
