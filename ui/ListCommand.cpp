// knot --list and knot --print: the main list on standard output or in a PDF file, without windows.
#include "ui/ListCommand.h"
#include "core/Settings.h"
#include "ui/Printing.h"

#include "core/ComingList.h"
#include "core/HeaderLine.h"
#include "core/Wording.h"
#include "platform/windowing/Resources.h"
#include "storage/EventsFiles.h"
#include "storage/Quotations.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <ostream>


namespace knot {
namespace {

constexpr int NewEventsFileMessage = 57346;

// The build of a command-line run: makes sure the current events table exists (reporting a new
// one on err; status 1 when it cannot be made), views today or day, and builds the list with
// its row changes, without collecting missed appointments.
BuildResult BuildForCommandLine(std::optional<MonthDay> day, std::ostream& err, int& status) {
    status = 0;
    if (!EnsureTableForCommandLine(err)) status = 1;

    SetViewedDayToToday();
    if (day) SetViewedDay(day->month, day->day);

    // Nothing offers missed appointments in a listing: do not collect them.
    SetMissedOffered(true);
    TableEventRows rows;
    return BuildComingList(rows);
}

// Qt's notes about the session it runs in (no runtime directory in a cron job, and the like)
// are no business of a command-line run: only its errors reach standard error.
void ErrorsOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "knot: %s\n", qPrintable(message));
}

}  // namespace

bool EnsureTableForCommandLine(std::ostream& err) {
    switch (EnsureEventsFile()) {
    case EventsFileState::Existed: return true;
    case EventsFileState::Created: err << res::LoadString(NewEventsFileMessage) << "\n"; return true;
    case EventsFileState::NotCreated: break;
    }
    err << "knot: cannot create " << EventsListPath(EventsList::Current) << ".DBF\n";
    return false;
}

int RunListCommand(std::optional<MonthDay> day, std::ostream& out, std::ostream& err) {
    int status = 0;
    const BuildResult result = BuildForCommandLine(day, err, status);

    out << HeaderLineText(result.viewedWeekday, DateSeparator()) << "\n";
    const bool quotesOn = settings::QuoteOn.Text() == "ON";
    if (quotesOn && QuotesFileExists()) {
        const std::string quote = ReadQuote(QuoteNumber());
        if (!quote.empty()) out << quote << "\n";
    }
    // One pass over the tables for the texts of all lines.
    TableEventRows rows;
    for (int i = 0; i < knot::LineCount(result.list); ++i) out << ListedLineText(rows, result.list[i], result.daysAhead) << "\n";
    out.flush();

    if (result.occurrencesLost) err << TooManyEventsText(result.daysAhead) << "\n";
    return status;
}

int RunPrintCommand(std::optional<MonthDay> day, bool all, const std::string& output, std::ostream& err) {
    // The printer font and the PDF need a Qt application, but no window: none is opened.
    std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance() == nullptr) {
        qInstallMessageHandler(ErrorsOnly);
        static int argc = 3;
        static char program[] = "knot", option[] = "-platform", platformName[] = "offscreen";
        static char* argv[] = {program, option, platformName, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // The job writes the PDF beside its file and renames it into place once it is whole, so a
    // failed print leaves an existing file as it was and makes no new one. Making it first finds
    // a file that cannot be written before the build makes any table or row change.
    platform::PrintAnswer answer;
    answer.outputFile = output;
    platform::PrintJob job(answer);
    if (!job.outputReady()) {
        err << "knot: cannot write " << output << "\n";
        return 2;
    }
    int status = 0;
    const BuildResult result = BuildForCommandLine(day, err, status);
    if (result.occurrencesLost) err << TooManyEventsText(result.daysAhead) << "\n";

    const int count = LinesToPrint(knot::LineCount(result.list), result.todayCount, all);
    TableEventRows rows;
    const PrintOutcome outcome = PrintListPages(job, count, [&](int i) { return PrintLineText(rows, result.list[i]); });
    switch (outcome) {
    case PrintOutcome::Printed: return status;
    case PrintOutcome::StartFailed: err << "knot: cannot write " << output << "\n"; return 2;
    case PrintOutcome::PageFailed:
    case PrintOutcome::EndFailed: err << "knot: " << PrintFailureText(outcome, job) << "\n"; return 1;
    }
    return 1;
}

}  // namespace knot
