// Every KNOT.INI key that knot reads or writes, in one table: section, key, default, read length
// and how its text is read. Values are read from the file at each use and written at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace settings {

inline constexpr std::string_view Knot = "KNOT";
inline constexpr std::string_view ToolTips = "ToolTips";

// How a stored text is taken.
enum class ReadAs {
    Text,       // the text as stored, cut to the read length
    FirstChar,  // only its first character counts ('\0' for an empty text)
    Number,     // the decimal integer at its start; empty or non-numeric text is 0
    Count,      // as Number, and a value below 0 reads as 0
};

// One key of the settings file. Read and write it through its constant below only.
struct Setting {
    std::string_view section;
    std::string_view key;
    std::string_view def;       // the default when the key (or the file) is missing
    std::size_t length;         // at most this many characters are read
    ReadAs readAs;

    std::string Text() const;   // the stored text (or the default), cut to length
    std::string StoredText() const;  // the stored text, empty when the key is missing
    int Number() const;         // the leading integer of Text() (0 for a negative Count)
    char First() const;         // the first character of Text(), '\0' when empty
    // True when Number() is exactly 1: the switches that are stored as "1" or "0".
    bool IsOne() const { return Number() == 1; }

    // Writes the value at once; false when the file could not be written.
    bool Write(std::string_view value) const;
    bool Write(int value) const;
};

// ---- Section KNOT -----------------------------------------------------------------------
// Start-up and switches.
inline constexpr Setting TodaysMonth{Knot, "TodaysMonth", "", 255, ReadAs::Number};
inline constexpr Setting TodaysDay{Knot, "TodaysDay", "", 255, ReadAs::Number};
inline constexpr Setting QuoteOn{Knot, "QuoteOn", "ON", 255, ReadAs::Text};  // shown when exactly "ON"
inline constexpr Setting SoundOn{Knot, "SoundOn", "1", 255, ReadAs::Number};
// The list and its last run.
inline constexpr Setting DaysAhead{Knot, "DaysAhead", "21", 13, ReadAs::Count};
inline constexpr Setting LstMo{Knot, "LstMo", "", 255, ReadAs::Number};
inline constexpr Setting LstDa{Knot, "LstDa", "", 255, ReadAs::Number};
inline constexpr Setting LstYe{Knot, "LstYe", "", 255, ReadAs::Number};
inline constexpr Setting TurnOver{Knot, "TurnOver", "", 255, ReadAs::Number};  // written only
// Dates and pictures.
inline constexpr Setting Datetyp{Knot, "Datetyp", "1", 1, ReadAs::FirstChar};   // '2': day first
inline constexpr Setting Datesep{Knot, "Datesep", "/", 1, ReadAs::FirstChar};
inline constexpr Setting PicSz{Knot, "PicSz", "1", 8, ReadAs::Number};
// Events lists.
inline constexpr Setting LastDataAn{Knot, "LastDataAn", "KNOTAN", 48, ReadAs::Text};
inline constexpr Setting LastArchive{Knot, "LastArchive", "KNOTARCH", 255, ReadAs::Text};
// The purge.
inline constexpr Setting PurgeDays{Knot, "PurgeDays", "14", 13, ReadAs::Number};
inline constexpr Setting LstPurge{Knot, "LstPurge", "", 255, ReadAs::Number};
inline constexpr Setting Archive{Knot, "Archive", "1", 8, ReadAs::Number};
inline constexpr Setting PurgeWarn{Knot, "PurgeWarn", "1", 8, ReadAs::Number};
// Quotations, sort, printing, event detail.
inline constexpr Setting qtNum{Knot, "qtNum", "1", 255, ReadAs::Number};
inline constexpr Setting m_Sorted{Knot, "m_Sorted", "", 255, ReadAs::Text};  // written only
inline constexpr Setting TodayOnly{Knot, "TodayOnly", "1", 2, ReadAs::FirstChar};  // '1': today's part only
inline constexpr Setting PrintHead{Knot, "PrintHead", "Knot! Keepmind! Things to remember...", 73, ReadAs::Text};
inline constexpr Setting ClrNm{Knot, "ClrNm", "0", 4, ReadAs::Number};
// The folder of calendar files the window keeps in step with the events list (none when empty).
inline constexpr Setting SyncDir{Knot, "SyncDir", "", 1024, ReadAs::Text};
// The notifier (knot --notify): minutes before an appointment its reminder comes (0: at its time).
inline constexpr Setting LeadTime{Knot, "LeadTime", "5", 13, ReadAs::Count};

// The calendar's month names (default: the key itself) and weekday headings, by index.
inline constexpr Setting MonthNames[12] = {
    {Knot, "January", "January", 23, ReadAs::Text},     {Knot, "February", "February", 23, ReadAs::Text},
    {Knot, "March", "March", 23, ReadAs::Text},         {Knot, "April", "April", 23, ReadAs::Text},
    {Knot, "May", "May", 23, ReadAs::Text},             {Knot, "June", "June", 23, ReadAs::Text},
    {Knot, "July", "July", 23, ReadAs::Text},           {Knot, "August", "August", 23, ReadAs::Text},
    {Knot, "September", "September", 23, ReadAs::Text}, {Knot, "October", "October", 23, ReadAs::Text},
    {Knot, "November", "November", 23, ReadAs::Text},   {Knot, "December", "December", 23, ReadAs::Text},
};
// Sunday first; Wednesday's key is "Wedday".
inline constexpr Setting WeekdayHeadings[7] = {
    {Knot, "Sunday", "SUN", 3, ReadAs::Text},   {Knot, "Monday", "MON", 3, ReadAs::Text},
    {Knot, "Tuesday", "TUE", 3, ReadAs::Text},  {Knot, "Wedday", "WED", 3, ReadAs::Text},
    {Knot, "Thursday", "THU", 3, ReadAs::Text}, {Knot, "Friday", "FRI", 3, ReadAs::Text},
    {Knot, "Saturday", "SAT", 3, ReadAs::Text},
};

// ---- Section ToolTips: read when the toolbar is made, written back when it goes -----------
inline constexpr Setting FlyBy{ToolTips, "FlyBy", "1", 255, ReadAs::Number};
inline constexpr Setting Tips{ToolTips, "Tips", "1", 255, ReadAs::Number};
inline constexpr Setting BoxStyle{ToolTips, "BoxStyle", "0", 255, ReadAs::Number};
inline constexpr Setting Wait{ToolTips, "Wait", "500", 255, ReadAs::Number};
inline constexpr Setting Display{ToolTips, "Display", "1", 255, ReadAs::Number};
inline constexpr Setting SystemFont{ToolTips, "SystemFont", "0", 255, ReadAs::Number};

}  // namespace settings
