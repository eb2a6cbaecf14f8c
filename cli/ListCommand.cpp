// knot --list: the main list on standard output, without windows.
#include "cli/ListCommand.h"

#include "cli/CommandLineBuild.h"
#include "core/ComingList.h"
#include "core/HeaderLine.h"
#include "core/Settings.h"
#include "core/Wording.h"
#include "storage/EventsFiles.h"
#include "storage/Quotations.h"

#include <ostream>

namespace knot {

int RunListCommand(std::optional<MonthDay> day, std::ostream& out, std::ostream& err) {
    int status = 0;
    TableEventRows rows;
    const BuildResult result = BuildForCommandLine(day, rows, err, status);

    out << HeaderLineText(result.viewedWeekday, DateSeparator()) << "\n";
    const bool quotesOn = settings::QuoteOn.Text() == "ON";
    if (quotesOn && QuotesFileExists()) {
        const std::string quote = ReadQuote(QuoteNumber());
        if (!quote.empty()) out << quote << "\n";
    }
    // One pass over the tables for the texts of all lines.
    TableEventRows texts;
    for (int i = 0; i < knot::LineCount(result.list); ++i) out << ListedLineText(texts, result.list[i], result.daysAhead) << "\n";
    out.flush();

    if (result.occurrencesLost) err << TooManyEventsText(result.daysAhead) << "\n";
    return status;
}

}  // namespace knot
