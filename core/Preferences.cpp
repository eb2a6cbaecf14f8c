// The Preferences dialog's settings: reading them with their two flag readings, the checks, the write order.
#include "core/Preferences.h"

#include "core/Settings.h"
#include "platform/Profile.h"

#include <string_view>

namespace knot {
namespace {

std::string Cut(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

}  // namespace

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
    return p;
}

PreferencesFault CheckPreferences(const Preferences& p) {
    if (platform::LeadingNumber(Cut(p.daysAhead, LookAheadTextLimit)) > MaxLookAheadDays)
        return PreferencesFault::LookAheadTooLong;
    if (Cut(p.dateSeparator, LookAheadTextLimit).find_first_of("\r\n=") != std::string::npos)
        return PreferencesFault::BadSeparator;
    return PreferencesFault::None;
}

bool WritePreferences(const Preferences& p) {
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    bool written = settings::DaysAhead.Write(Cut(p.daysAhead, LookAheadTextLimit));
    written = settings::Datetyp.Write(p.dayFirst ? "2" : "1") && written;
    written = settings::Datesep.Write(Cut(p.dateSeparator, LookAheadTextLimit)) && written;
    written = settings::PrintHead.Write(Cut(p.printHead, PrintHeadTextLimit)) && written;
    written = settings::PurgeDays.Write(Cut(p.purgeDays, LookAheadTextLimit)) && written;
    written = settings::PicSz.Write(flag(p.bigPictures)) && written;
    written = settings::TodayOnly.Write(flag(p.todayOnly)) && written;
    written = settings::Archive.Write(flag(p.archive)) && written;
    written = settings::PurgeWarn.Write(flag(p.purgeWarn)) && written;
    return written;
}

}  // namespace knot
