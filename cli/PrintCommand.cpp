// knot --print: the main list printed into a PDF file without any dialog (run in the window module).
#include "cli/PrintCommand.h"

#include "cli/CommandLineBuild.h"
#include "platform/Files.h"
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

int RunPrintCommand(std::optional<MonthDay> day, bool all, const std::string& output, std::ostream& err) {
    platform::ReadProfileOnce();
    // One reading of the clock for the build and the wording of its lines.
    const platform::HeldClock clock;
    // The PDF is written beside its file and renamed into place once it is whole, so a failed
    // print leaves an existing file as it was and makes no new one. Making it first finds a file
    // that cannot be written before the build makes any table or row change.
    platform::ReplacementFile pdf;
    if (!pdf.Create(output, platform::ReplacementMode(output))) {
        err << "knot: cannot write " << output << "\n";
        return 2;
    }
    int status = 0;
    TableEventRows rows;
    const BuildResult result = BuildForCommandLine(day, rows, err, status);
    if (result.occurrencesLost) err << TooManyEventsText(result.daysAhead) << "\n";

    // The printer font and the PDF need a Qt application, but no window: none is opened.
    std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance() == nullptr) {
        qInstallMessageHandler(ErrorsOnly);
        static int argc = 3;
        static char program[] = "knot", option[] = "-platform", platformName[] = "offscreen";
        static char* argv[] = {program, option, platformName, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    platform::PrintAnswer answer;
    answer.outputFile = pdf.path();
    platform::PrintJob job(answer);
    const int count = LinesToPrint(knot::LineCount(result.list), result.todayCount, all);
    // The lines are worded from the rows the build read.
    switch (PrintListPages(job, count, [&](int i) { return PrintLineText(rows, result.list[i]); })) {
    case PrintOutcome::Printed:
        if (pdf.Commit()) return status;
        err << "knot: cannot write " << output << "\n";
        return 2;
    case PrintOutcome::StartFailed: err << "knot: cannot write " << output << "\n"; return 2;
    case PrintOutcome::PageFailed: err << "knot: printing to " << output << " failed\n"; return 1;
    }
    return 1;
}

}  // namespace knot
