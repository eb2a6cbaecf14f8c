// Dialog templates 102 and 104 to 109 of setup.
#include "platform/windowing/Resources.h"
#include "setup/SetupTemplates.h"

namespace {

using res::ControlKind;
using res::ControlTemplate;

// Describes the appearance of the setup dialogs as data: every template gives a size, a font and a
// list of controls, and is handed to a RegisterDialog object at namespace scope, so registration
// happens during static initialization and not through a call. No code here refers to those
// objects by name; a dialog is known by the id that starts its template. Controls with id -1 are
// fixed decoration, while the named ids must agree with the header that the dialog code uses.
// Buttons 1 and 2 are the standard OK and Cancel ids, which Enter and Esc also produce. Positions
// and sizes are dialog units, so they scale with the font.
constexpr unsigned Captioned = res::DialogPopup | res::DialogCaption | res::DialogModalFrame;
constexpr unsigned Tab = res::StyleTabStop;
// Starts a new group at this control; the controls after it belong to the group until the next one
// that has the group style.
constexpr unsigned GroupTab = res::StyleGroup | res::StyleTabStop;

// The four radio buttons form one group, opened by the first and closed by OK's own group style.
// Choosing one therefore clears the other three, and a radio button inserted between them must not
// carry GroupTab. The ids do not follow the screen order: from the top they are 1003, 1002, 1001
// and 1004, so 1003 minus the id gives the AutostartMode values 0, 1 and 2 for the first three.
const res::RegisterDialog setupOptions{res::DialogTemplate{
    setup::OptionsDialog, "Fernware Installation", 0, 0, 300, 150, "MS Sans Serif", 8, Captioned,
    {
        ControlTemplate{-1, ControlKind::StaticCenter, "Welcome to Knot! Keepmind! for Windows Installation!", 8, 8, 284, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "Pick the Setup option to make Knot! pop up one time each day when you start", 8, 24, 288, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "Windows, to make Knot! pop up every time you start Windows, or to not pop up", 8, 32, 288, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "automatically.  In any of these cases a program group is created for Knot! so ", 8, 40, 288, 8},
        ControlTemplate{-1, ControlKind::StaticLeft, "you can start it yourself at any time by double clicking on the Knot! icon.", 8, 48, 288, 8},
        ControlTemplate{setup::OnceADayButton, ControlKind::AutoRadioButton, "Knot! automatically starts the first time you start Windows each day", 20, 64, 270, 10, GroupTab},
        ControlTemplate{setup::EveryStartButton, ControlKind::AutoRadioButton, "Knot! automatically starts each time you start Windows", 20, 76, 270, 10},
        ControlTemplate{setup::NoAutostartButton, ControlKind::AutoRadioButton, "No automatic start.", 20, 88, 270, 10},
        ControlTemplate{setup::UninstallButton, ControlKind::AutoRadioButton, "Uninstall Knot!", 20, 104, 270, 10},
        ControlTemplate{1, ControlKind::DefPushButton, "OK", 76, 126, 60, 14, GroupTab},
        ControlTemplate{2, ControlKind::PushButton, "Exit Setup", 164, 126, 60, 14, Tab},
    },
}};

// Auto-scroll lets the edit field take a path wider than its box: 200 units hold about 50 average
// characters, while InstallDirLimit is 124. The template itself sets no length limit.
const res::RegisterDialog installDir{res::DialogTemplate{
    setup::InstallDirDialog, "Fernware Installation", 0, 0, 220, 64, "MS Sans Serif", 8, Captioned,
    {
        ControlTemplate{-1, ControlKind::StaticLeft, "Please tell Setup where you want to install the program:", 10, 8, 204, 8},
        ControlTemplate{setup::InstallDirEdit, ControlKind::Edit, "", 10, 20, 200, 12, res::StyleBorder | res::StyleAutoHScroll | GroupTab},
        ControlTemplate{1, ControlKind::DefPushButton, "OK", 46, 42, 56, 14, GroupTab},
        ControlTemplate{2, ControlKind::PushButton, "Cancel", 118, 42, 56, 14, Tab},
    },
}};

// The progress bar's shadow is a black rectangle one unit right of and below it.
const res::RegisterDialog copying{res::DialogTemplate{
    setup::CopyDialog, "Copying Files", 0, 0, 200, 72, "MS Sans Serif", 8, Captioned,
    {
        ControlTemplate{-1, ControlKind::BlackRect, "", 11, 11, 178, 14},
        ControlTemplate{setup::ProgressBarStatic, ControlKind::StaticLeft, "", 10, 10, 178, 14},
        ControlTemplate{-1, ControlKind::StaticLeft, "Copying:", 10, 32, 34, 8},
        ControlTemplate{setup::CopyingNameStatic, ControlKind::StaticLeft, "", 46, 32, 140, 8},
        ControlTemplate{2, ControlKind::PushButton, "Cancel", 72, 50, 56, 14, GroupTab},
    },
}};

// Has no caption, so the black frame draws the visible edge; its 140 by 50 must change together
// with the dialog's size. Enter means Abort here, and Esc gives id 2, which continues the
// installation.
const res::RegisterDialog abortQuestion{res::DialogTemplate{
    setup::AbortDialog, "", 0, 0, 140, 50, "MS Sans Serif", 8, res::DialogPopup | res::DialogModalFrame,
    {
        ControlTemplate{-1, ControlKind::BlackFrame, "", 0, 0, 140, 50},
        ControlTemplate{-1, ControlKind::StaticCenter, "Abort this installation?", 10, 10, 120, 8},
        ControlTemplate{1, ControlKind::DefPushButton, "Abort", 12, 28, 52, 14, GroupTab},
        ControlTemplate{2, ControlKind::PushButton, "Continue", 76, 28, 52, 14, Tab},
    },
}};

// Builds the closing dialogs, which differ only in id and in two centred lines of text. The single
// button has id 1, so there is no Cancel button to handle.
res::DialogTemplate Completion(int id, const char* first, const char* second) {
    return res::DialogTemplate{
        id, "Fernware Installation", 0, 0, 180, 64, "MS Sans Serif", 8, Captioned,
        {
            ControlTemplate{103, ControlKind::Icon, "", 12, 10, 20, 20},
            ControlTemplate{-1, ControlKind::StaticCenter, first, 40, 10, 130, 8},
            ControlTemplate{-1, ControlKind::StaticCenter, second, 40, 22, 130, 8},
            ControlTemplate{1, ControlKind::DefPushButton, "Exit Setup", 62, 42, 56, 14, GroupTab},
        },
    };
}

const res::RegisterDialog installed{Completion(setup::InstalledDialog, "Knot! Keepmind! Installation", "Is Complete!")};
const res::RegisterDialog uninstalled{Completion(setup::UninstalledDialog, "Knot! Keepmind! De-Installation", "Is Complete!")};
const res::RegisterDialog cannotUninstall{Completion(setup::CannotUninstallDialog, "Can Not Uninstall", "Knot! Keepmind!")};

}  // namespace
