// knot --list: the main list printed to standard output, without windows.
#include "ui/ListCommand.h"
#include "core/Settings.h"

#include "core/ComingList.h"
#include "core/HeaderLine.h"
#include "core/Wording.h"
#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"
#include "storage/Quotations.h"

#include <ostream>

namespace knot {
namespace {

constexpr int NewEventsFileMessage = 57346;

// The text of one list line as the window shows it; the blank separator is an empty line.
std::string LineText(const ListItem& line, int daysAhead) {
    if (line.heading) {
        if (line.code == BlankSeparator) return {};
        return HeadingText(line.code, daysAhead);
    }
    EventRecord record;
    if (line.fromHoliday == 1) {
        ReadHoliday(line.code + 1, record, nullptr);
    } else {
        ReadEvent(line.code + 1, record, nullptr);
    }
    return ListLineText(record, line);
}

}  // namespace

int RunListCommand(std::optional<MonthDay> day, std::ostream& out, std::ostream& err) {
    int status = 0;
    if (EnsureEventsFile() == 1) {
        err << res::LoadString(NewEventsFileMessage) << "\n";
        if (!TableExists(CurrentListName())) {
            err << "knot: cannot create " << EventsListPath(EventsList::Current) << ".DBF\n";
            status = 1;
        }
    }

    SetViewedDayToToday();
    if (day) SetViewedDay(day->month, day->day);

    // Nothing offers missed appointments in a listing: do not collect them.
    SetMissedOffered(true);
    TableEventRows rows;
    const BuildResult result = BuildComingList(rows);

    out << HeaderLineText(result.viewedWeekday, DateSeparator()) << "\n";
    const bool quotesOn = settings::QuoteOn.Text() == "ON";
    if (quotesOn && QuotesFileExists()) {
        const std::string quote = ReadQuote(QuoteNumber());
        if (!quote.empty()) out << quote << "\n";
    }
    for (int i = 0; i < result.lineCount; ++i) out << LineText(result.list[i], result.daysAhead) << "\n";
    out.flush();

    if (result.occurrencesLost) err << TooManyEventsText(result.daysAhead) << "\n";
    return status;
}

}  // namespace knot
