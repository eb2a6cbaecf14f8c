// The main frame of knot: fixed-size frame with menu 2, accelerators 2, the toolbar and a four-pane status bar.
#pragma once

#include "framework/FrameWindow.h"

#include <array>
#include <string>
#include <vector>

namespace knot {

namespace framecmd {
inline constexpr int StatusRefresh = 31000;   // posted after every list build
}  // namespace framecmd

// The toolbar's items left to right: command ids, 0 for a separator.
extern const std::vector<int> MainToolbarItems;
// Widths of status panes 1..3 in pixels (pane 0 stretches).
inline constexpr std::array<int, 3> StatusPaneWidths = {170, 40, 40};

class CMainFrame : public fw::FrameWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // No maximize box and no sizing border: the frame has a fixed size.
    void PreCreateWindow(fw::FrameStyle& style) override;
    // The toolbar and the status bar; -1 when either cannot be made.
    int OnCreate() override;

    // Command 31000: pane 1 "Reading <list>.DBF", pane 2 EventLineCount, pane 3 DaysAhead.
    void OnStatusRefresh();
    // Command 57669 (F1, toolbar): the help file at HelpTopic.
    void OnHelp();

    // The help file beside the program.
    static std::string HelpFile();
    // Opens the help file at topic `context`.
    static void ShowHelpTopic(int context);
    // The command row of a dialog's Help button: button `buttonId` opens the help file at topic
    // `context`. Every dialog with a topic gives fw::cmd::Help (the F1 key) a row too.
    static fw::CommandEntry HelpButtonCommand(int buttonId, int context);
};

}  // namespace knot
