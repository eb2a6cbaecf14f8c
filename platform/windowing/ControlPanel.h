// A client area built from a dialog template: its controls, addressed by id, and their values.
#pragma once

#include "platform/windowing/DialogUnits.h"
#include "platform/windowing/Resources.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;

namespace platform {

// What a control tells its parent. Command is a menu item, an accelerator or a button click.
enum class Notify {
    Command = 0,
    SelChange,     // a list's selection changed by the user
    DoubleClick,   // a double click on a list item
    Change,        // an edit's text changed (by the user or by setText)
    SetFocus,      // a list or edit gained the focus
    KillFocus,     // a list or edit lost the focus
};

// What an owner-drawn item asks for.
enum class DrawAction { Entire, Select, Focus };

// One owner-draw request. Drawing goes into `canvas`, whose top-left corner is the point
// `canvasOrigin` of the control's client area; `rect` is in the control's client coordinates.
// Both are in logical pixels; the canvas has as many pixels per logical pixel as the screen.
// The canvas holds what the control showed before (so a drawing can read the destination)
// and is copied onto the control when the callback returns.
struct OwnerDrawItem {
    int controlId = 0;
    int itemIndex = -1;            // -1 for an owner-drawn button
    std::intptr_t itemData = 0;
    QRect rect;
    DrawAction action = DrawAction::Entire;
    bool selected = false;
    bool focused = false;
    bool disabled = false;
    QImage* canvas = nullptr;      // Format_RGB32, with the screen's device pixel ratio
    QPoint canvasOrigin;
};

using CommandCallback = std::function<void(int id, Notify code)>;
using DrawItemCallback = std::function<void(const OwnerDrawItem& item)>;
// The fixed line height of an owner-drawn list; asked when the list is created and on remeasure.
using MeasureItemCallback = std::function<int(int controlId)>;
// Paints the client area (beneath the controls) into `canvas`, which covers the whole client
// area and is pre-filled with the background colour; `dirty` is the area to repaint.
using PaintCallback = std::function<void(QImage& canvas, const QRect& dirty)>;

// The controls of a template laid out in a widget: static texts (left, centred, right), edits
// (single-line, multi-line, read-only, upper-case, password, digits only), push buttons, default
// push buttons, auto check boxes, auto radio buttons (grouped by StyleGroup), group boxes,
// list boxes (sorted, notifying, owner-drawn fixed, no strings), drop-down list combo boxes,
// owner-drawn buttons, black rectangles and frames, icons. Positions come from dialog units of the
// template's font (TemplateFont, MeasureBaseUnits, DialogToPixels). Controls without an id (-1)
// are laid out but cannot be addressed. Every id-taking operation ignores unknown ids (getters
// then return empty values): bad ids never crash.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit ControlPanel(const res::DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~ControlPanel() override;

    int templateId() const { return templateId_; }
    const BaseUnits& baseUnits() const { return units_; }
    const QFont& templateFont() const { return font_; }
    // The template's size in pixels.
    QSize templateSize() const { return templateSize_; }
    QRect mapDialogRect(const QRect& dialogUnits) const { return DialogToPixels(dialogUnits, units_); }

    // Callbacks to the owner (a dialog or a form view).
    void setCommandCallback(CommandCallback cb) { onCommand_ = std::move(cb); }
    void setDrawItemCallback(DrawItemCallback cb) { onDrawItem_ = std::move(cb); }
    void setMeasureItemCallback(MeasureItemCallback cb);
    void setPaintCallback(PaintCallback cb) { onPaint_ = std::move(cb); }
    // Sends a command as a control would (used for Enter, Escape and programmatic commands).
    void notify(int id, Notify code);

    // Controls.
    QWidget* control(int id) const;
    bool hasControl(int id) const { return control(id) != nullptr; }
    res::ControlKind controlKind(int id) const;  // StaticLeft for unknown ids
    unsigned controlStyle(int id) const;         // the template's style bits; 0 for unknown ids
    std::vector<int> controlIds() const;         // in template order
    // The id of the default push button, or 0 when there is none.
    int defaultButtonId() const;

    // Texts: statics, edits, buttons, group boxes; for a drop-down list the selected item's text.
    std::string text(int id) const;
    void setText(int id, std::string_view text);
    // Limits an edit to maxChars characters (0: no limit beyond the control's own).
    void setTextLimit(int id, int maxChars);
    // Selects characters [start, end) of an edit; end -1 selects to the end.
    void selectText(int id, int start = 0, int end = -1);

    // Check boxes and radio buttons: 0 unchecked, 1 checked.
    int checked(int id) const;
    void setChecked(int id, int state);
    // Checks checkId and unchecks every other radio button with an id in [firstId, lastId].
    void checkRadioButton(int firstId, int lastId, int checkId);
    // The checked radio button with an id in [firstId, lastId], or 0.
    int checkedRadioButton(int firstId, int lastId) const;

    // List boxes and drop-down lists. A sorted list inserts by text, without regard to case.
    int addItem(int id, std::string_view text, std::intptr_t data = 0);  // index, or -1
    int insertItem(int id, int index, std::string_view text, std::intptr_t data = 0);  // -1 appends
    bool deleteItem(int id, int index);
    void clearItems(int id);
    int itemCount(int id) const;
    std::string itemText(int id, int index) const;
    std::intptr_t itemData(int id, int index) const;
    // The text a screen reader reads for an item (of a list that draws its items itself).
    void setItemAccessibleText(int id, int index, std::string_view text);
    void setItemData(int id, int index, std::intptr_t data);
    int currentIndex(int id) const;              // -1 when nothing is selected
    void setCurrentIndex(int id, int index);     // -1 clears; sends no notification
    int findItemExact(int id, std::string_view text) const;  // case-blind; -1 when none
    int topIndex(int id) const;
    // Asks the measure callback again for the line height of an owner-drawn list.
    void remeasureItems(int id);
    int itemHeight(int id) const;
    // The rectangle of an item in the list's client coordinates (empty when out of range).
    QRect itemRect(int id, int index) const;
    // Repaints a list's items (after their data changed).
    void redrawItems(int id);

    // State.
    void setControlEnabled(int id, bool enabled);
    bool isControlEnabled(int id) const;
    void setControlVisible(int id, bool visible);
    // The name a screen reader speaks for the control (and the parts it scrolls with), where
    // no label before it in the template names it.
    void setControlName(int id, std::string_view name);
    bool isControlVisible(int id) const;   // the control's own flag, whatever the window's state
    void setFocusTo(int id);
    int focusedControlId() const;          // 0 when the focus is on no addressed control
    // The background colour of the client area (statics and buttons show it too).
    void setBackgroundColor(const QColor& colour);
    QColor backgroundColor() const;

    // What a user does, for tests and scripted runs. Each acts only on an enabled, visible
    // control and returns false otherwise.
    bool click(int id);                                  // press and release a button
    bool typeText(int id, std::string_view text);        // replace an edit's text as typed
    bool chooseItem(int id, int index);                  // select an item: SelChange
    bool doubleClickItem(int id, int index);             // select it, then DoubleClick

    // Renders the panel with its controls into an image (for tests and screenshots).
    QImage grabImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry;
    Entry* entry(int id) const;
    void build(const res::DialogTemplate& t);
    QWidget* makeControl(const res::ControlTemplate& c, Entry& e);
    void nameInputsByTheirLabels();
    void nameScrollParts(QWidget* widget);
    // One maker for each kind of control that needs more than its constructor.
    QWidget* makeStatic(const res::ControlTemplate& c);
    QWidget* makeMultiLineEdit(const res::ControlTemplate& c, Entry& e);
    QWidget* makeLineEdit(const res::ControlTemplate& c, Entry& e);
    QWidget* makeListBox(const res::ControlTemplate& c, Entry& e);
    QWidget* makeComboBox(const res::ControlTemplate& c);
    // Sends Notify::Command for the control's id when the button is clicked.
    QAbstractButton* notifyOnClick(QAbstractButton* button, int id);

    int templateId_ = 0;
    QString caption_;
    QFont font_;
    BaseUnits units_;
    QSize templateSize_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::map<int, Entry*> byId_;
    CommandCallback onCommand_;
    DrawItemCallback onDrawItem_;
    MeasureItemCallback onMeasure_;
    PaintCallback onPaint_;
    QColor background_;
    friend class OwnerDrawDelegate;
    friend class OwnerDrawButton;
};

}  // namespace platform
