// The Preferences dialog's settings: reading them with their two flag readings, the checks, the write order.
#include "core/Preferences.h"

#include "core/Settings.h"
#include "platform/Profile.h"

#include <string_view>
#include <vector>

namespace knot {
namespace {

// Counts bytes; a text shorter than the limit, or empty, comes back whole.
std::string Cut(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

}  // namespace

// Datetyp and TodayOnly are judged by their first character alone, so a stored "2x" still means
// day first; PicSz, Archive and PurgeWarn go through IsOne.
Preferences ReadPreferences() {
    Preferences p;
    p.daysAhead = settings::DaysAhead.Text();
    p.printHead = settings::PrintHead.Text();
    p.purgeDays = settings::PurgeDays.Text();
    p.dayFirst = settings::Datetyp.First() == '2';
    p.todayOnly = settings::TodayOnly.First() == '1';
    p.dateSeparator = settings::Datesep.Text();
    p.bigPictures = settings::PicSz.IsOne();
    p.archive = settings::Archive.IsOne();
    p.purgeWarn = settings::PurgeWarn.IsOne();
    p.syncDir = settings::SyncDir.Text();
    p.leadTime = settings::LeadTime.Text();
    return p;
}

PreferencesFault CheckPreferences(const Preferences& p) {
    // The text is cut as WritePreferences cuts it, so the number judged is the one that would be
    // stored: 365 passes, 366 is refused. This fault is reported first when the separator is bad
    // too.
    if (platform::LeadingNumber(Cut(p.daysAhead, LookAheadTextLimit)) > MaxLookAheadDays)
        return PreferencesFault::LookAheadTooLong;
    if (Cut(p.dateSeparator, LookAheadTextLimit).find_first_of("\r\n=") != std::string::npos)
        return PreferencesFault::BadSeparator;
    return PreferencesFault::None;
}

// CheckPreferences is not called here, so a caller must run it first to keep refused values out of
// the file.
bool WritePreferences(const Preferences& p) {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    // The cut texts live in named strings because entry takes views; they must last until the
    // write at the end.
    const std::string daysAhead = Cut(p.daysAhead, LookAheadTextLimit);
    const std::string separator = Cut(p.dateSeparator, LookAheadTextLimit);
    const std::string printHead = Cut(p.printHead, PrintHeadTextLimit);
    const std::string purgeDays = Cut(p.purgeDays, LookAheadTextLimit);
    const auto entry = [](const settings::Setting& s, std::string_view value) {
        return platform::ProfileEntry{s.section, s.key, value};
    };
    const std::string syncDir = Cut(p.syncDir, SyncDirTextLimit);
    std::vector<platform::ProfileEntry> entries = {
        entry(settings::DaysAhead, daysAhead),
        entry(settings::Datetyp, p.dayFirst ? "2" : "1"),
        entry(settings::Datesep, separator),
        entry(settings::PrintHead, printHead),
        entry(settings::PurgeDays, purgeDays),
        entry(settings::PicSz, flag(p.bigPictures)),
        entry(settings::TodayOnly, flag(p.todayOnly)),
        entry(settings::Archive, flag(p.archive)),
        entry(settings::PurgeWarn, flag(p.purgeWarn)),
    };
    // An emptied box differs from a stored folder, so clearing the folder is written too.
    if (syncDir != settings::SyncDir.StoredText()) entries.push_back(entry(settings::SyncDir, syncDir));
    const std::string leadTime = Cut(p.leadTime, LeadTimeTextLimit);
    // An empty box leaves the stored lead time alone. Otherwise the cut text is compared, so
    // "12345" counts as "1234" and is added only if the setting reads differently.
    if (!p.leadTime.empty() && leadTime != settings::LeadTime.Text()) entries.push_back(entry(settings::LeadTime, leadTime));
    return platform::WriteProfileTexts(entries);
}

}  // namespace knot
