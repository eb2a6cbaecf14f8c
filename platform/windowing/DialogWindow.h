// A top-level dialog window built from a template: modal or modeless, Enter, Escape and centring.
#pragma once

#include "platform/windowing/ButtonIds.h"
#include "platform/windowing/ControlPanel.h"

#include <QDialog>

#include <functional>
#include <vector>

namespace platform {

// A dialog whose whole client area is a ControlPanel of its template. The caption, title bar
// and system menu follow the template's style; a template without DialogCaption gives a window
// without a frame or title bar (a splash window). The client size is the template's size.
//
// Keys and closing: Enter presses the default push button (or the focused push button, or, with
// neither, sends IdOk); Escape and the window's close box send IdCancel. These go through the
// panel's command callback like any button, so the owner decides whether the dialog ends. With no
// command callback set, IdOk and IdCancel end the dialog with that result and other buttons
// do nothing.
class DialogWindow : public QDialog {
    Q_OBJECT
public:
    // owner may be null. The window starts hidden.
    DialogWindow(const res::DialogTemplate& dialogTemplate, QWidget* owner);
    ~DialogWindow() override;

    ControlPanel& panel() { return *panel_; }
    const ControlPanel& panel() const { return *panel_; }
    int templateId() const { return panel_->templateId(); }

    // Called once, after the controls exist and before the window is first shown.
    void setInitCallback(std::function<void()> cb) { onInit_ = std::move(cb); }
    // Called when the window object is destroyed (not when it is merely ended or hidden).
    void setDestroyCallback(std::function<void()> cb) { onDestroy_ = std::move(cb); }

    // Runs the dialog modally and returns the result given to end(). While it runs, the
    // modal-dialog hook (below) is called once the dialog is on screen.
    int runModal();
    // Shows the dialog without a modal loop; returns at once.
    void showModeless();
    // Ends the dialog: a modal run returns `result`; a modeless dialog is hidden.
    void end(int result);
    bool isRunningModal() const { return runningModal_; }
    int result() const { return result_; }

    // Puts the dialog's centre over the centre of its owner's window (the screen's with no owner).
    void centerOverOwner();
    void centerOnScreen();
    // Places the dialog at the template position, in dialog units from the owner's client origin.
    void placeAtTemplatePosition();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    void pressEnter();
    void runInitOnce();
    void fitCaption();

    res::DialogTemplate template_;
    ControlPanel* panel_ = nullptr;
    std::function<void()> onInit_;
    std::function<void()> onDestroy_;
    bool initDone_ = false;
    bool runningModal_ = false;
    int result_ = 0;
};

// Test hook: called for every modal dialog once it is on screen (from its own modal loop).
// The hook drives the dialog through its panel (typeText, click, chooseItem, ...); the dialog
// ends as its buttons say, and runModal returns that result. A hook that leaves the dialog
// open leaves it to the user. Pass nullptr to remove the hook.
using ModalDialogHook = std::function<void(DialogWindow& dialog)>;
void SetModalDialogHook(ModalDialogHook hook);

// Installs a hook for the lifetime of the object and restores the previous one afterwards.
class ScopedModalDialogHook {
public:
    explicit ScopedModalDialogHook(ModalDialogHook hook);
    ~ScopedModalDialogHook();
    ScopedModalDialogHook(const ScopedModalDialogHook&) = delete;
    ScopedModalDialogHook& operator=(const ScopedModalDialogHook&) = delete;
private:
    ModalDialogHook previous_;
};

// The template ids of the modal dialogs run so far in this process (in order), for tests.
const std::vector<int>& ModalDialogsShown();
void ClearModalDialogLog();

}  // namespace platform
