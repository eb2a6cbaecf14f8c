// The main frame: menu, accelerators, toolbar, status bar with prompt line, and the view between them.
#pragma once

#include "framework/CommandTarget.h"
#include "platform/windowing/Resources.h"

#include <QMainWindow>

#include <map>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QKeyEvent;

namespace fw {

class View;
class ToolBar;
class StatusBar;
struct InputMessage;

// The frame's window style, adjustable before the window is created (PreCreateWindow).
struct FrameStyle {
    bool maximizeBox = true;
    bool minimizeBox = true;
    bool sizingBorder = true;   // without it, the user cannot resize the frame
};

// A frame window. LoadFrame (called by the document template) takes menu and accelerator table
// `resourceId` and the first part of string `resourceId` (up to '\n') as its title, runs
// PreCreateWindow and OnCreate. Commands from the menu, the accelerators and the toolbar are
// routed to the active view first, then the frame's own map, then the application.
//
// The frame's map handles: AppExit (close), HelpContents and HelpOnHelp (the application's
// help file), Help (its contents; frames override), NextPane/PreviousPane (nothing with one view).
class FrameWindow : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    FrameWindow();
    ~FrameWindow() override;

    bool LoadFrame(int resourceId);
    // Base leaves the style as it is.
    virtual void PreCreateWindow(FrameStyle& style);
    // After the menu exists: derived frames create their bars here. 0 goes on, -1 fails.
    virtual int OnCreate();
    // The user closes the frame (close box or AppExit). Base ends the application.
    virtual void OnClose();

    const FrameStyle& Style() const { return style_; }

    // The view in the client area.
    void SetActiveView(View* view);
    View* GetActiveView() const { return view_; }
    // Lays out toolbar, view and status bar again.
    void RecalcLayout();
    // Sizes the frame so that its client area between the bars is `clientSize`. With a fixed
    // frame (no sizing border) the new size is also its fixed size.
    void SizeClientTo(QSize clientSize);
    QSize ClientAreaSize() const;
    void CenterOnScreen();

    // Bars, made by OnCreate of a derived frame (the frame takes ownership).
    void SetToolBar(ToolBar* bar);
    ToolBar* GetToolBar() const { return toolBar_; }
    void SetStatusBar(StatusBar* bar);
    StatusBar* GetStatusBar() const { return statusBar_; }

    // The prompt line (pane 0 of the status bar): the string-table prompt of command id (the
    // text before any '\n'); empty for an id without a string. SetMessageText(IdleMessageString)
    // shows the idle text.
    void SetMessageText(int commandId);
    void SetMessageText(std::string_view text);
    std::string GetMessageText() const;

    // Menu items by command id.
    bool HasMenuItem(int commandId) const;
    // The item's text as the menu resource gives it ("&About Knot..."), empty when none.
    std::string MenuItemText(int commandId) const;
    void CheckMenuItem(int commandId, bool checked);
    bool IsMenuItemChecked(int commandId) const;
    void EnableMenuItem(int commandId, bool enabled);
    bool IsMenuItemEnabled(int commandId) const;
    // Chooses a menu item as the user would (for tests); false when absent or disabled.
    bool ChooseMenuItem(int commandId);
    // Opens the first menu of the menu bar, as F10 does; false when there is none.
    bool SelectFirstMenu();

    // The command of a key press in this frame's accelerator table.
    std::optional<int> TranslateAccelerator(const QKeyEvent& key) const;
    const res::AcceleratorTable* Accelerators() const { return accelerators_; }

    // Commands: routed now (true when some handler took it), or queued.
    bool SendCommand(int id, Notify code = Notify::Command);
    void PostCommand(int id);
    bool RouteCommand(int id, Notify code = Notify::Command) override;

    // Input before it reaches its window: F10 (the first menu) and the accelerators of the
    // frame (true: consumed).
    virtual bool PreTranslateMessage(const InputMessage& message);
    // Idle work: the toolbar's. True asks to be called again soon.
    virtual bool OnIdleUpdate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The frame's plain containers (its client area, the view, the view's form) are named by
    // the frame's caption, so that a screen reader stops at no part without a name.
    void nameContainers();
    void buildMenu(const res::Menu& menu);
    void hovered(QAction* action);
    int barsHeight() const;
    FrameStyle style_;
    int resourceId_ = 0;
    View* view_ = nullptr;
    ToolBar* toolBar_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    const res::AcceleratorTable* accelerators_ = nullptr;
    std::map<int, QAction*> actions_;
    std::string messageText_;
    bool menuOpen_ = false;
};

}  // namespace fw
