// The main frame of knot: fixed size, toolbar, status panes, status refresh and help commands.
#include "ui/CMainFrame.h"
#include "core/Settings.h"

#include "core/ComingList.h"
#include "framework/Commands.h"
#include "framework/StatusBar.h"
#include "framework/ToolBar.h"
#include "platform/windowing/HelpViewer.h"
#include "resources/Images.h"
#include "storage/EventsFiles.h"
#include "ui/CKnotApp.h"
#include "ui/CToolTipBar.h"

#include <string>

namespace knot {
namespace {

constexpr int ToolbarBitmap = 2;
// One more than the entries in StatusPaneWidths: OnCreate reads widths [0] to [2] for panes 1 to
// 3, so a fifth pane without a fourth width would read past the array's end.
constexpr int StatusPaneCount = 4;

}  // namespace

const std::vector<int> MainToolbarItems = {
    32790,           // Open an Events List
    0,
    32774,           // Edit Events List
    32793,           // View a Different Day
    0,
    32788,           // Print Today's List
    0,
    fw::cmd::Help,   // Help
    fw::cmd::AppAbout,
    0,
    fw::cmd::AppExit,
};

CMainFrame::CMainFrame() {
    AddCommands({
        {framecmd::StatusRefresh, framecmd::StatusRefresh, [this](int) { OnStatusRefresh(); }},
        {fw::cmd::Help, fw::cmd::Help, [this](int) { OnHelp(); }},
    });
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::PreCreateWindow(fw::FrameStyle& style) {
    // The base class goes first, so that nothing it puts into style can undo the two flags cleared
    // below.
    fw::FrameWindow::PreCreateWindow(style);
    style.maximizeBox = false;
    style.sizingBorder = false;
}

int CMainFrame::OnCreate() {
    if (fw::FrameWindow::OnCreate() == -1) return -1;

    auto* toolBar = new CToolTipBar(this);
    toolBar->setObjectName(QString::number(fw::ToolBarId));
    // The buttons are set only once the bitmap has loaded. Until SetToolBar the frame has not been
    // given the bar, so a failure deletes it here.
    if (!toolBar->LoadBitmapData(res::FindBitmap(ToolbarBitmap)) || !toolBar->SetButtons(MainToolbarItems)) {
        delete toolBar;
        return -1;
    }
    SetToolBar(toolBar);
    toolBar->SetBoxStyle(TipBoxRounded);

    auto* statusBar = new fw::StatusBar(this);
    statusBar->setObjectName(QString::number(fw::StatusBarId));
    // A failure here deletes only the status bar; the toolbar has already been handed to the
    // frame.
    if (!statusBar->SetPanes(StatusPaneCount)) {
        delete statusBar;
        return -1;
    }
    // Pane 0 keeps its width and changes style, while the others keep their style and change
    // width: pane 1 gets 170, panes 2 and 3 get 40 each.
    statusBar->SetPaneInfo(0, fw::PaneStretch, statusBar->GetPaneWidth(0));
    for (int pane = 1; pane < StatusPaneCount; ++pane)
        statusBar->SetPaneInfo(pane, statusBar->GetPaneStyle(pane), StatusPaneWidths[pane - 1]);
    SetStatusBar(statusBar);
    // The prompt line starts with the idle text.
    SetMessageText(fw::IdleMessageString);
    return 0;
}

// Runs from a posted command, so the panes show the list name and counts as they are when it is
// handled, not when it was posted.
void CMainFrame::OnStatusRefresh() {
    fw::StatusBar* bar = GetStatusBar();
    if (bar == nullptr) return;
    const std::string daysAhead =
        std::to_string(settings::DaysAhead.Number());
    bar->SetPaneText(1, "Reading " + CurrentListName() + ".DBF");
    bar->SetPaneText(3, daysAhead);
    bar->SetPaneText(2, std::to_string(EventLineCount()));
    bar->SetPaneText(3, daysAhead);
}

std::string CMainFrame::HelpFile() { return SuppliedFilePath("KNOT.HLP"); }

void CMainFrame::ShowHelpTopic(int context) {
    platform::ShowHelp(HelpFile(), platform::HelpRequestKind::Context, context);
}

// The handler holds its own copy of context and calls a static method, so the row needs no frame
// and stays valid after this returns.
fw::CommandEntry CMainFrame::HelpButtonCommand(int buttonId, int context) {
    return {buttonId, buttonId, [context](int) { ShowHelpTopic(context); }};
}

void CMainFrame::OnHelp() { ShowHelpTopic(HelpTopic()); }

}  // namespace knot
