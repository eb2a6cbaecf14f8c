// The nine settings of the Preferences dialog: read as the dialog shows them, checked, written back.
#pragma once

#include <cstddef>
#include <string>

namespace knot {

// Longest texts the dialog's boxes take and store.
inline constexpr std::size_t SyncDirTextLimit = 1024;
inline constexpr std::size_t LookAheadTextLimit = 13;   // DaysAhead, PurgeDays, Datesep
inline constexpr std::size_t PrintHeadTextLimit = 73;
inline constexpr std::size_t LeadTimeTextLimit = 4;
// The most days the list may look ahead.
inline constexpr int MaxLookAheadDays = 365;

struct Preferences {
    std::string daysAhead;      // DaysAhead as typed
    std::string printHead;      // PrintHead
    std::string purgeDays;      // PurgeDays as typed
    bool dayFirst = false;      // Datetyp: "Day/Month" when its first character is '2'
    bool todayOnly = true;      // TodayOnly: checked when its first character is '1'
    std::string dateSeparator;  // Datesep (only its first character is read back)
    bool bigPictures = true;    // PicSz, Archive, PurgeWarn: checked when the text reads as 1
    bool archive = true;
    bool purgeWarn = true;
    std::string syncDir;        // SyncDir: the folder kept in step, empty for none
    std::string leadTime;       // LeadTime as typed: minutes before an appointment its reminder comes
    friend bool operator==(const Preferences&, const Preferences&) = default;
};

// Reads the nine keys in the order DaysAhead, PrintHead, PurgeDays, Datetyp, TodayOnly,
// Datesep, PicSz, Archive, PurgeWarn, each with its default and read length.
Preferences ReadPreferences();

enum class PreferencesFault {
    None,
    LookAheadTooLong,  // DaysAhead reads as more than 365 (message 57463)
    BadSeparator,      // the separator holds a line break or "=", which KNOT.INI cannot keep as typed
};
PreferencesFault CheckPreferences(const Preferences& preferences);

// Writes the nine keys in the order DaysAhead, Datetyp ("2" or "1"), Datesep, PrintHead,
// PurgeDays, PicSz, TodayOnly, Archive, PurgeWarn ("1" or "0"), texts cut to their box's limit,
// in one replacement of the settings file, and SyncDir and LeadTime after them when they differ
// from what is stored: false, with the file as it was, when it could not be written.
bool WritePreferences(const Preferences& preferences);

}  // namespace knot
