// The windowed program: the application object on the main view, run through its message loop.
#include "ui/KnotGui.h"

#include "ui/CKnotApp.h"
#include "ui/CMainFrame.h"
#include "ui/CMainView.h"

#include "platform/windowing/Appearance.h"
#include "platform/windowing/HelpViewer.h"
#include "platform/windowing/TextWindow.h"

#include <QApplication>

#include <memory>

namespace knot {
namespace {

// The window class (WM_CLASS "knot"), whatever the executable is called (KNOT.EXE in a setup
// installation), so the desktop entries' StartupWMClass matches; and the desktop entry's name
// for Wayland.
void NameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("knot"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.fernware.knot"));
}

}  // namespace

int RunWindowedProgram(int argc, char** argv) {
    NameTheProgram();
    CKnotApp app([] { return std::make_unique<CMainView>(); });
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
