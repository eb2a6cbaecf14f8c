// knot --print: the main list printed into a PDF file without any dialog (run in the window module).
#include "cli/PrintCommand.h"

#include "cli/CommandLineBuild.h"
#include "platform/Clock.h"
#include "platform/Profile.h"
#include "storage/EventsFiles.h"
#include "ui/Printing.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <ostream>

namespace knot {
namespace {

// Qt's notes about the session it runs in (no runtime directory in a cron job, and the like)
// are no business of a command-line run: only its errors reach standard error.
void ErrorsOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "knot: %s\n", qPrintable(message));
}

}  // namespace

void ShowQtErrorsOnly() { qInstallMessageHandler(ErrorsOnly); }

int RunPrintCommand(std::optional<MonthDay> day, bool all, const std::string& output, std::ostream& err) {
    platform::ReadProfileOnce();
    // One reading of the clock for the build and the wording of its lines.
    const platform::HeldClock clock;
    // The printer font and the PDF need a Qt application, but no window: none is opened.
    std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance() == nullptr) {
        ShowQtErrorsOnly();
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
    TableEventRows rows;
    const BuildResult result = BuildForCommandLine(day, rows, err, status);
    if (result.occurrencesLost) err << TooManyEventsText(result.daysAhead) << "\n";

    const int count = LinesToPrint(knot::LineCount(result.list), result.todayCount, all);
    // The lines are worded from the rows the build read.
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
