// Dialogs on templates: run modally or modeless, with a command map, control binding and owner drawing.
//
// How a dialog hands back what the user chose: derive from ResultDialog<T> and give the caller
// the value, not the dialog's members. The OK handler reads the controls, checks them, and
// either calls Accept(value), which ends the run, or says what is wrong (a message box) and
// leaves the dialog open with the focus on the faulty control. Cancel, Escape and the close box
// give no value. The caller writes
//     if (std::optional<MonthDay> day = CDayToViewDlg().Run()) { ... }
// A dialog whose only outcome is OK or Cancel (an information box) stays a plain Dialog.
#pragma once

#include "framework/CommandTarget.h"
#include "framework/Commands.h"
#include "framework/Control.h"
#include "framework/DeviceContext.h"
#include "platform/windowing/DialogWindow.h"

#include <memory>
#include <optional>
#include <utility>

namespace fw {

// A dialog built from template `templateId` (res::FindDialog). Its own command map comes first;
// IdOk runs OnOK and IdCancel (the Cancel button, Escape, the close box) runs OnCancel unless
// the derived map handles them itself. Control notifications (Notify::SelChange, DoubleClick,
// Change, KillFocus, ...) are looked up in the same map with their code.
class Dialog : public CommandTarget {
public:
    // owner: the window the dialog belongs to; null means the application's main frame.
    explicit Dialog(int templateId, QWidget* owner = nullptr);
    ~Dialog() override;

    int TemplateId() const { return templateId_; }

    // Runs modally; returns the result of EndDialog, or -1 when the template does not exist.
    virtual int DoModal();
    // Creates the dialog modeless and shows it; false when the template does not exist.
    bool Create(QWidget* owner = nullptr);
    // Destroys the window (modeless or modal); OnDestroy runs first.
    void DestroyWindow();
    bool HasWindow() const { return window_ != nullptr; }

    // After the controls exist, before the dialog shows: base loads the controls
    // (UpdateData(false)). The result is ignored (the focus goes to the first control that
    // takes it unless the dialog moved it).
    virtual bool OnInitDialog();
    // Base: UpdateData(true); when that succeeds, EndDialog(IdOk).
    virtual void OnOK();
    // Base: EndDialog(IdCancel).
    virtual void OnCancel();
    // Called when the window goes away.
    virtual void OnDestroy();
    // Ends a modal run with result; destroys a modeless dialog's window.
    void EndDialog(int result);

    virtual void DoDataExchange(DataExchange& dx);
    bool UpdateData(bool saving = true);

    // Drawing: the client area beneath the controls (base paints nothing) and owner-drawn items.
    virtual void OnPaint(DeviceContext& dc);
    virtual void OnDrawItem(DrawItemInfo& item);
    virtual int OnMeasureItem(int controlId);  // base: the template font's height

    Control GetControl(int id);
    platform::DialogWindow* Window() const { return window_.get(); }
    platform::ControlPanel* Panel() const { return window_ ? &window_->panel() : nullptr; }
    QWidget* Owner() const;

    // Commands to this dialog: now, or queued after the events already waiting.
    bool SendCommand(int id, Notify code = Notify::Command);
    void PostCommand(int id);

    void CenterWindow();                 // over the owner
    void Invalidate();                   // repaint the client area soon
    void UpdateWindow();                 // repaint now
    void SetBackgroundColor(const QColor& colour);

private:
    bool makeWindow(QWidget* owner);
    int templateId_;
    QWidget* owner_;
    std::unique_ptr<platform::DialogWindow> window_;
    std::shared_ptr<bool> alive_;
};

// A modal dialog whose run yields a value of type T when the user confirms it.
template <typename T>
class ResultDialog : public Dialog {
public:
    using Dialog::Dialog;

    // Runs modally: the value accepted by the OK handler, or nullopt after Cancel (or when the
    // template does not exist).
    std::optional<T> Run() {
        result_.reset();
        if (DoModal() != IdOk) return std::nullopt;
        return std::move(result_);
    }

protected:
    // The checked value: keeps it and ends the run with OK.
    void Accept(T value) {
        result_ = std::move(value);
        EndDialog(IdOk);
    }

private:
    std::optional<T> result_;
};

}  // namespace fw
