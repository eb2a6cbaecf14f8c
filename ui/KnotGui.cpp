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

#include <cstdlib>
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

// A plain start: no arguments but the word ONCE (any letter case).
bool PlainStart(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && strcasecmp(argv[i], "ONCE") != 0) return false;
    return true;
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

int RunWindowedProgram(int argc, char** argv) {
    // One window for each user: a plain start while one runs brings that one to the front.
    platform::RunningInstance instance(InstanceName());
    const bool plain = PlainStart(argc, argv);
    if (plain && instance.ClaimOrHandOver() == platform::RunningInstance::Claim::HandedOver) return 0;
    NameTheProgram();
    QApplication qt(argc, argv);
    CKnotApp app([] { return std::make_unique<CMainView>(); });
    if (plain) instance.Listen([&app] { BringToFront(app); });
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
