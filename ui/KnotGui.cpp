// The windowed program: the application object on the main view, run through its message loop.
#include "ui/KnotGui.h"

#include "ui/CKnotApp.h"
#include "framework/FrameWindow.h"
#include "ui/CMainFrame.h"
#include "ui/CMainView.h"

#include "platform/windowing/Appearance.h"
#include "platform/windowing/HelpViewer.h"
#include "platform/windowing/RunningInstance.h"
#include "platform/windowing/TextWindow.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <memory>
#include <string>
#include <strings.h>

namespace knot {
namespace {

// The window class (WM_CLASS "knot"), whatever the executable is called (KNOT.EXE in a setup
// installation), so the desktop entries' StartupWMClass matches; and the desktop entry's name
// for Wayland.
void NameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("knot"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.fernware.knot"));
}

// A plain start: no arguments but the word ONCE (any letter case) and --show-event ROW.
bool PlainStart(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || strcasecmp(argv[i], "ONCE") == 0 || std::strncmp(argv[i], "--show-event=", 13) == 0) continue;
        if (std::strcmp(argv[i], "--show-event") == 0) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

// The hand-over's request to select a row's line, and the row it names (from 1).
constexpr std::string_view ShowEventRequest = "show-event ";
std::string ShowEventText(std::optional<int> row) {
    return row ? std::string(ShowEventRequest) + std::to_string(*row) : std::string();
}
std::optional<int> ShowEventRow(const std::string& request) {
    if (!request.starts_with(ShowEventRequest)) return std::nullopt;
    const std::string number = request.substr(ShowEventRequest.size());
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int row = std::stoi(number);
    return row > 0 ? std::optional<int>(row) : std::nullopt;
}

// The main view selects the row's line (row from 1), when the list shows one.
void ShowEventLine(CKnotApp& app, std::optional<int> row) {
    fw::FrameWindow* frame = app.MainFrame();
    auto* view = frame ? dynamic_cast<CMainView*>(frame->GetActiveView()) : nullptr;
    if (view && row) view->SelectEventRow(*row - 1);
}

// The running copy is one per user and display: a window is brought to the front on its own
// display only.
std::string InstanceName() { return platform::RunningInstance::NameForDisplay("knot"); }

// The running window comes to the front with the keyboard: the modal dialog on it if one is open.
void BringToFront(CKnotApp& app) {
    QWidget* target = QApplication::activeModalWidget();
    fw::FrameWindow* frame = app.MainFrame();
    if (frame && frame->isMinimized()) frame->showNormal();
    platform::BringToFront(target ? target : frame);
}

}  // namespace

int RunWindowedProgram(int argc, char** argv, std::optional<int> showRow) {
    // One window for each user: a plain start while one runs brings that one to the front, at
    // the event it names.
    platform::RunningInstance instance(InstanceName());
    const bool plain = PlainStart(argc, argv);
    if (plain && instance.ClaimOrHandOver(ShowEventText(showRow)) == platform::RunningInstance::Claim::HandedOver)
        return 0;
    NameTheProgram();
    QApplication qt(argc, argv);
    CKnotApp app([] { return std::make_unique<CMainView>(); });
    if (plain) {
        instance.Listen([&app](const std::string& request) {
            ShowEventLine(app, ShowEventRow(request));
            BringToFront(app);
        });
    }
    // Once the first list is built, when the loop starts.
    if (showRow) QTimer::singleShot(0, &qt, [&app, showRow] { ShowEventLine(app, showRow); });
    return app.Run(argc, argv);
}

int RunHelpWindow(int argc, char** argv) {
    NameTheProgram();
    QApplication app(argc, argv);
    platform::ApplyDialogColours();
    SetKnotProgramIcon();
    platform::ShowHelp(CMainFrame::HelpFile(), platform::HelpRequestKind::Contents);
    return app.exec();
}

int RunTextWindow(int argc, char** argv, const std::string& file) {
    NameTheProgram();
    QApplication app(argc, argv);
    platform::ApplyDialogColours();
    SetKnotProgramIcon();
    platform::TextWindow window;
    window.load(file);
    window.show();
    return app.exec();
}

}  // namespace knot
