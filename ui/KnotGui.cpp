// The windowed program: the application object on the main view, run through its message loop.
#include "ui/KnotGui.h"

#include "ui/CKnotApp.h"
#include "ui/CMainView.h"

#include <memory>

namespace knot {

int RunWindowedProgram(int argc, char** argv) {
    CKnotApp app([] { return std::make_unique<CMainView>(); });
    return app.Run(argc, argv);
}

}  // namespace knot
