// knot --list: the main list on standard output, without windows.
#include "cli/ListCommand.h"

#include "cli/CommandLineBuild.h"
#include "core/ComingList.h"
#include "core/HeaderLine.h"
#include "core/Settings.h"
#include "core/Wording.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "storage/EventsFiles.h"
#include "storage/Quotations.h"

#include <ostream>

namespace knot {

int RunListCommand(std::optional<MonthDay> day, std::ostream& out, std::ostream& err) {
    platform::ReadProfileOnce();
    // One reading of the clock for the build and the wording of its lines.
    const platform::HeldClock clock;
    int status = 0;
    TableEventRows rows;
    const BuildResult result = BuildForCommandLine(day, rows, err, status);

    out << HeaderLineText(result.viewedWeekday, DateSeparator()) << "\n";
    const bool quotesOn = settings::QuoteOn.Text() == "ON";
    if (quotesOn && QuotesFileExists()) {
        const std::string quote = ReadQuote(QuoteNumber());
        if (!quote.empty()) out << quote << "\n";
    }
    // The lines are worded from the rows the build read: the tables are read once.
    const int lines = LineCount(result.list);
    for (int i = 0; i < lines; ++i) out << ListedLineText(rows, result.list[i], result.daysAhead) << "\n";
    out.flush();

    if (result.occurrencesLost) err << TooManyEventsText(result.daysAhead) << "\n";
    return status;
}

}  // namespace knot
