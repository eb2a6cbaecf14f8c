// The windowed program: the application object on the main view, run through its message loop.
#include "ui/KnotGui.h"

#include "ui/CKnotApp.h"
#include "ui/CMainFrame.h"
#include "ui/CMainView.h"

#include "platform/windowing/Appearance.h"
#include "platform/windowing/HelpViewer.h"

#include <QApplication>

#include <memory>

namespace knot {

int RunWindowedProgram(int argc, char** argv) {
    CKnotApp app([] { return std::make_unique<CMainView>(); });
    return app.Run(argc, argv);
}

int RunHelpWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ApplyDialogColours();
    platform::ShowHelp(CMainFrame::HelpFile(), platform::HelpRequestKind::Contents);
    return app.exec();
}

}  // namespace knot
