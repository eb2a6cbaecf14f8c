// The controls of a template as Qt widgets, with values and notifications addressed by id.
#include "platform/windowing/ControlPanel.h"

#include "platform/windowing/AccessibleRoles.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStringList>

#include <algorithm>

namespace platform {

using res::ControlKind;

// Turns each control of a dialog template into a child widget plus an Entry holding its template
// copy and state; both live as long as the panel. build runs once from the constructor,
// makeControl picks the widget, and the id map leads the getters and setters back to the Entry.
// User actions arrive as Qt signals or through eventFilter and leave through notify; changes the
// program makes to lists raise a counter that silences their selection signal. Owner-drawn rows
// and buttons are painted by the owner into an image that is then copied to the screen. Widgets
// must be destroyed before entries, since connections and delegates refer to them.
struct ControlPanel::Entry {
    // A copy of its own, not a reference into the template: setText stores later texts here, and
    // text() reads them back.
    res::ControlTemplate tpl;
    QWidget* widget = nullptr;
    QButtonGroup* buttons = nullptr;  // the radio group of a radio button
    int lineHeight = 0;               // owner-drawn lists
    // In UTF-16 units of QString; 0 means no limit.
    int textLimit = 0;
    // A counter rather than a flag, so that nested changes keep notifications silent until the
    // outermost one ends.
    int programmatic = 0;             // > 0 while the program (not the user) changes the control
    bool shown = true;                // the control's own visibility, as asked (statics: with text)
    bool has(unsigned style) const { return (tpl.style & style) != 0; }
    bool isStatic() const {
        return tpl.kind == ControlKind::StaticLeft || tpl.kind == ControlKind::StaticCenter ||
               tpl.kind == ControlKind::StaticRight;
    }
    // A static text that has no text is kept off the screen, where it showed nothing, and so out
    // of a screen reader's way; it comes back with its text unless it was hidden.
    void applyVisibility() const {
        // Reads tpl.text, so setText must store the new text before it calls this.
        widget->setHidden(!shown || (isStatic() && tpl.text.empty()));
    }
};

namespace {

// The style of the template's check boxes and radio buttons: the application's, with the room
// for text of the controls the templates were laid out for: a 13-pixel mark and a gap of 3
// before the text.
class TemplateControlStyle : public QProxyStyle {
public:
    // Naming the style makes QProxyStyle create a base of its own. Handing it the application's
    // style object instead would make the proxy its owner.
    TemplateControlStyle() : QProxyStyle(QApplication::style()->name()) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight: return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing: return 3;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// One style object for the process, made with the first control that needs it.
QStyle* TemplateStyle() {
    // The style is a child of the application and goes with it; the QPointer then turns null, so a
    // later application object gets a new style instead of a dangling pointer. Widgets do not own
    // a style given with setStyle, hence the parent.
    static QPointer<QStyle> style;
    if (!style) {
        style = new TemplateControlStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

namespace {

// Passes the length along because a string_view need not end in a zero byte.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// "&Name" -> "Name", "&&" -> "&".
QString StripMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    // "Save && E&xit" becomes "Save & Exit": the character after an ampersand is copied unseen, so
    // the second of a pair survives. A single ampersand at the very end matches neither branch and
    // is dropped.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            out += text[i];
        } else if (text[i] != '&') {
            out += text[i];
        }
    }
    return out;
}

bool HasMnemonic(const QString& text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&') return true;
            // Skips the second half of a pair, so that it is not taken for the start of a
            // mnemonic: "R&&D" has none, while "&&&D" has one at its third ampersand.
            ++i;
        }
    }
    return false;
}

// An owner's canvas of `size` logical pixels for drawing on `device`: it has the device's pixel
// ratio, so that what the owner draws is as sharp as the screen shows it.
QImage Canvas(QSize size, const QPaintDevice* device) {
    const qreal ratio = device ? std::max<qreal>(1.0, device->devicePixelRatioF()) : 1.0;
    // Rounded up, so that a fractional ratio leaves no uncovered edge: 101 logical pixels at 1.25
    // give 126.25, hence 127. A new QImage has undefined pixels, so the callers fill it before
    // anyone draws.
    QImage canvas(qCeil(size.width() * ratio), qCeil(size.height() * ratio), QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    return canvas;
}

// The kinds whose items are reached through addItem and chooseItem; their widgets are a
// QListWidget and a QComboBox.
bool IsList(ControlKind k) { return k == ControlKind::ListBox || k == ControlKind::ComboBoxDropDownList; }
// Must name only kinds for which makeControl creates a QAbstractButton, because click() casts the
// widget on the strength of this answer without checking it.
bool IsButton(ControlKind k) {
    return k == ControlKind::PushButton || k == ControlKind::DefPushButton ||
           k == ControlKind::AutoCheckBox || k == ControlKind::AutoRadioButton ||
           k == ControlKind::OwnerDrawButton;
}

// Black rectangles and frames.
class SolidFrame : public QWidget {
public:
    SolidFrame(bool filled, QWidget* parent) : QWidget(parent), filled_(filled) {
        // Clicks on the frame go to whatever lies beneath it, so a frame drawn around controls
        // does not block them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (filled_)
            p.fillRect(rect(), Qt::black);
        else {
            p.setPen(Qt::black);
            // A one-pixel pen draws the right and bottom lines one pixel outside the given
            // rectangle; without the reduction they would be clipped away.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
private:
    bool filled_;
};

}  // namespace

// Lines of owner-drawn lists: each one painted by the owner into a canvas of its own.
class OwnerDrawDelegate : public QAbstractItemDelegate {
public:
    // Keeps plain pointers to both. They stay good because the Entry sits on the heap at a fixed
    // address, and the panel deletes the list, and with it this delegate, before its entries.
    OwnerDrawDelegate(ControlPanel* panel, ControlPanel::Entry* entry, QObject* parent)
        : QAbstractItemDelegate(parent), panel_(panel), entry_(entry) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Without an owner's callback the row is left unpainted.
        if (!panel_->onDrawItem_ || option.rect.isEmpty()) return;
        QImage canvas = Canvas(option.rect.size(), painter->device());
        canvas.fill(entry_->widget->palette().color(QPalette::Base));
        OwnerDrawItem item;
        item.controlId = entry_->tpl.id;
        item.itemIndex = index.row();
        // The number stored with the row by insertItem or setItemData.
        item.itemData = static_cast<std::intptr_t>(index.data(Qt::UserRole).toLongLong());
        item.rect = option.rect;
        item.action = DrawAction::Entire;
        item.selected = option.state & QStyle::State_Selected;
        item.focused = option.state & QStyle::State_HasFocus;
        item.disabled = !(option.state & QStyle::State_Enabled);
        item.canvas = &canvas;
        item.canvasOrigin = option.rect.topLeft();
        panel_->onDrawItem_(item);
        painter->drawImage(option.rect.topLeft(), canvas);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // The height comes from makeListBox or remeasureItems; the font's height stands in while
        // none is set. The width is kept at 1 or more so that the size is never empty.
        int h = entry_->lineHeight > 0 ? entry_->lineHeight : QFontMetrics(option.font).height();
        return QSize(std::max(1, option.rect.width()), h);
    }

    // Announces that line heights have changed. The index is invalid because the change concerns
    // the whole list, not one row.
    void changed() { emit sizeHintChanged(QModelIndex()); }

private:
    ControlPanel* panel_;
    ControlPanel::Entry* entry_;
};

// A button whose face the owner draws.
class OwnerDrawButton : public QAbstractButton {
public:
    OwnerDrawButton(ControlPanel* panel, ControlPanel::Entry* entry, QWidget* parent)
        : QAbstractButton(parent), panel_(panel), entry_(entry) {}
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QImage canvas = Canvas(size(), p.device());
        // Starts from the panel's colour, so that a button without an owner's callback blends into
        // the panel.
        canvas.fill(panel_->backgroundColor());
        if (panel_->onDrawItem_) {
            OwnerDrawItem item;
            item.controlId = entry_->tpl.id;
            // -1 tells the owner that the control itself is to be drawn, not a row of a list.
            item.itemIndex = -1;
            item.rect = rect();
            item.selected = isDown();
            item.focused = hasFocus();
            item.disabled = !isEnabled();
            item.canvas = &canvas;
            panel_->onDrawItem_(item);
        }
        p.drawImage(0, 0, canvas);
    }
private:
    ControlPanel* panel_;
    ControlPanel::Entry* entry_;
};

// The callbacks can only be set after this has run, so nothing reaches the owner while the
// controls are built.
ControlPanel::ControlPanel(const res::DialogTemplate& t, QWidget* parent) : QWidget(parent) {
    build(t);
}

// Does by hand what QWidget's destructor would do too late: that one deletes the children only
// after the members, entries_ among them, are gone.
ControlPanel::~ControlPanel() {
    // The owner's callbacks must not run while the widgets go.
    onCommand_ = nullptr;
    onDrawItem_ = nullptr;
    onMeasure_ = nullptr;
    onPaint_ = nullptr;
    // The controls go before the entries their connections refer to.
    for (auto& e : entries_) {
        if (!e->widget) continue;
        // Deleting a control that has the focus can send it a focus-out event, which the filter
        // would otherwise look up among half-deleted entries.
        e->widget->removeEventFilter(this);
        disconnect(e->widget, nullptr, this, nullptr);
        delete e->widget;
        e->widget = nullptr;
    }
}

// The order matters. Font and base units come first, because positions and list line heights are
// computed from them; the loops over entries_ at the end need every control to exist, since they
// look at neighbours.
void ControlPanel::build(const res::DialogTemplate& t) {
    templateId_ = t.id;
    caption_ = Q(t.caption);
    if (!caption_.isEmpty()) setAccessibleName(caption_);
    font_ = TemplateFont(t.fontName, t.pointSize);
    units_ = MeasureBaseUnits(font_);
    templateSize_ = QSize(DialogXToPixels(t.cx, units_), DialogYToPixels(t.cy, units_));
    // Set before the controls are made, which inherit it as children of the panel.
    setFont(font_);
    setAutoFillBackground(true);
    background_ = palette().color(QPalette::Window);
    resize(templateSize_);

    std::map<int, QButtonGroup*> groups;
    int group = 0;
    for (const res::ControlTemplate& c : t.controls) {
        // Each control with the group style opens a new group, whatever its kind; radio buttons
        // before the first one share group 0. With the style on the first and fourth of five radio
        // buttons, the first three exclude one another and so do the last two.
        if (c.style & res::StyleGroup) ++group;
        auto e = std::make_unique<Entry>();
        e->tpl = c;
        // The widget's connections may keep a reference to this Entry. Moving the unique_ptr into
        // entries_ later does not move the Entry itself, so the reference stays valid.
        QWidget* w = makeControl(c, *e);
        e->widget = w;
        if (c.kind == ControlKind::AutoRadioButton) {
            // A reference to the map's slot, which starts out null for a new group, so the
            // assignment below also records the new button group.
            QButtonGroup*& g = groups[group];
            if (!g) {
                g = new QButtonGroup(this);
                g->setExclusive(true);
            }
            // The group makes the buttons exclusive; they stay auto-exclusive, which is what makes
            // them radio buttons (not check boxes) to a screen reader.
            auto* radio = static_cast<QRadioButton*>(w);
            g->addButton(radio);
            e->buttons = g;
        }
        QRect r = DialogToPixels(QRect(c.x, c.y, c.cx, c.cy), units_);
        // In Windows dialog templates the height of a drop-down list covers the opened list as
        // well, so the closed box takes its own preferred height instead.
        if (c.kind == ControlKind::ComboBoxDropDownList) r.setHeight(w->sizeHint().height());
        w->setGeometry(r);
        if (c.style & res::StyleDisabled) w->setEnabled(false);
        // Both the widget and this flag must be set before applyVisibility reads them.
        e->shown = !(c.style & res::StyleHidden);
        e->applyVisibility();
        // An id of -1 marks a control that can not be addressed. Where an id occurs twice, the
        // first control in the template keeps it, and calls by id never reach the second.
        if (c.id != -1 && !byId_.count(c.id)) byId_[c.id] = e.get();
        entries_.push_back(std::move(e));
    }
    // Group boxes lie beneath the controls they surround.
    for (auto& e : entries_)
        if (e->tpl.kind == ControlKind::GroupBox) e->widget->lower();
    // A static's mnemonic moves the focus to the next control that takes it.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.tpl.kind != ControlKind::StaticLeft && e.tpl.kind != ControlKind::StaticCenter &&
            e.tpl.kind != ControlKind::StaticRight)
            continue;
        if (!HasMnemonic(Q(e.tpl.text))) continue;
        for (std::size_t j = i + 1; j < entries_.size(); ++j) {
            QWidget* next = entries_[j]->widget;
            // Statics, group boxes, lines and icons take no focus and are passed over, so the
            // mnemonic may reach a control several places further on.
            if (next->focusPolicy() != Qt::NoFocus) {
                auto* label = static_cast<QLabel*>(e.widget);
                // makeStatic removed the ampersand, since a QLabel heeds it only when it has a
                // buddy. The full text goes back in only here; a static with no focusable control
                // after it keeps the stripped text.
                label->setText(Q(e.tpl.text));
                label->setBuddy(next);
                break;
            }
        }
    }
    nameInputsByTheirLabels();
}

void ControlPanel::nameInputsByTheirLabels() {
    // A screen reader names an edit or a drop-down list by its label: the static texts right
    // before it in the template (a label of two lines is two statics), joined by a blank.
    // A list without a label of its own is named by its window's caption.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        const bool list = e.tpl.kind == ControlKind::ListBox;
        if (e.tpl.kind != ControlKind::Edit && e.tpl.kind != ControlKind::ComboBoxDropDownList && !list) continue;
        QStringList parts;
        // Walks backwards and stops at the first control that is not a static, prepending so that
        // the reading order is kept: "&First" and "name:" before an edit give "First name:".
        for (std::size_t j = i; j > 0 && entries_[j - 1]->isStatic(); --j)
            parts.prepend(StripMnemonic(Q(entries_[j - 1]->tpl.text)).simplified());
        // Statics without text leave empty parts, which would otherwise add stray blanks to the
        // name or hide that there is no label at all.
        parts.removeAll(QString());
        if (!parts.isEmpty())
            e.widget->setAccessibleName(parts.join(QLatin1Char(' ')));
        else if (list && !caption_.isEmpty())
            e.widget->setAccessibleName(caption_);
        // Comes after the naming, because the viewport copies the name its box has at this moment.
        nameScrollParts(e.widget);
    }
}

// Does nothing for widgets that do not scroll, such as a single-line edit or a drop-down list, so
// callers need not ask first.
void ControlPanel::nameScrollParts(QWidget* widget) {
    // The parts of a scrolling box (its text area, its scroll bars) are named after it.
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area) return;
    area->viewport()->setAccessibleName(widget->accessibleName());
    const std::pair<QScrollBar*, QString> bars[] = {
        {area->verticalScrollBar(), QStringLiteral("Vertical scroll bar")},
        {area->horizontalScrollBar(), QStringLiteral("Horizontal scroll bar")},
    };
    for (const auto& [bar, barName] : bars) {
        bar->setAccessibleName(barName);
        // Qt places a scroll bar inside a small container of the scroll area, which gets the same
        // name. The area itself is excluded, or the bar's name would replace the control's.
        if (QWidget* holder = bar->parentWidget(); holder && holder != area) holder->setAccessibleName(barName);
    }
}

// Replaces the name taken from the labels or the caption; an unknown id is ignored.
void ControlPanel::setControlName(int id, std::string_view name) {
    QWidget* w = control(id);
    if (!w) return;
    w->setAccessibleName(Q(name));
    nameScrollParts(w);
}

// Each widget is created as a child of the panel. The Entry already holds the template, which
// has() depends on, but its widget pointer is still null here.
QWidget* ControlPanel::makeControl(const res::ControlTemplate& c, Entry& e) {
    const QString text = Q(c.text);
    switch (c.kind) {
    case ControlKind::StaticLeft:
    case ControlKind::StaticCenter:
    case ControlKind::StaticRight:
        return makeStatic(c);
    case ControlKind::Edit:
        return e.has(res::StyleMultiLine) ? makeMultiLineEdit(c, e) : makeLineEdit(c, e);
    case ControlKind::PushButton:
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text, this);
        // Inside a QDialog, an auto-default button that has the focus is the one Enter presses,
        // ahead of the template's default button.
        button->setAutoDefault(true);
        button->setDefault(c.kind == ControlKind::DefPushButton);
        return notifyOnClick(button, c.id);
    }
    case ControlKind::AutoCheckBox: {
        auto* box = new QCheckBox(text, this);
        box->setStyle(TemplateStyle());
        return notifyOnClick(box, c.id);
    }
    case ControlKind::AutoRadioButton: {
        auto* radio = new QRadioButton(text, this);
        radio->setStyle(TemplateStyle());
        return notifyOnClick(radio, c.id);
    }
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(StripMnemonic(text), this);
        // The box surrounds other controls and must not take the mouse from what lies beneath it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case ControlKind::ListBox:
        return makeListBox(c, e);
    case ControlKind::ComboBoxDropDownList:
        return makeComboBox(c);
    case ControlKind::OwnerDrawButton: {
        auto* button = new OwnerDrawButton(this, &e, this);
        // The paint code never draws this text, but Qt still takes a shortcut from its mnemonic
        // and offers it as the button's accessible name.
        button->setText(text);
        // One that can not be pressed shows a picture: a graphic to a screen reader (named by
        // its dialog).
        if (c.style & res::StyleDisabled) SetAccessibleRole(button, QAccessible::Graphic);
        return notifyOnClick(button, c.id);
    }
    case ControlKind::BlackRect:
    case ControlKind::BlackFrame: {
        // A drawn line or frame: a separator to a screen reader.
        auto* frame = new SolidFrame(c.kind == ControlKind::BlackRect, this);
        SetAccessibleRole(frame, QAccessible::Separator);
        return frame;
    }
    case ControlKind::Icon: {
        auto* label = new QLabel(this);
        // Taken once, when the panel is built; an application icon set later does not change it.
        label->setPixmap(QApplication::windowIcon().pixmap(32, 32));
        label->setFocusPolicy(Qt::NoFocus);
        return label;
    }
    }
    // A kind outside the switch still yields a plain widget, because build and the accessors use
    // the pointer without a null check.
    return new QWidget(this);
}

// Listens to clicked, which Qt emits for the user's presses and for click(), but not for
// setChecked; a program that sets a check box therefore gets no Command back.
QAbstractButton* ControlPanel::notifyOnClick(QAbstractButton* button, int id) {
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        if (id != -1) notify(id, Notify::Command);
    });
    return button;
}

QWidget* ControlPanel::makeStatic(const res::ControlTemplate& c) {
    auto* label = new QLabel(StripMnemonic(Q(c.text)), this);
    // Keeps QLabel from reading a text with tags in it as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    Qt::Alignment h = c.kind == ControlKind::StaticLeft    ? Qt::AlignLeft
                      : c.kind == ControlKind::StaticRight ? Qt::AlignRight
                                                           : Qt::AlignHCenter;
    label->setAlignment(h | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QWidget* ControlPanel::makeMultiLineEdit(const res::ControlTemplate& c, Entry& e) {
    const int id = c.id;
    auto* edit = new QPlainTextEdit(this);
    edit->setPlainText(Q(c.text));
    edit->setReadOnly(e.has(res::StyleReadOnly));
    // Tab moves on to the next control instead of being typed into the text.
    edit->setTabChangesFocus(true);
    // Either horizontal style turns wrapping off: with a scroll bar or automatic scrolling, long
    // lines run on to the right.
    bool wrap = !(e.has(res::StyleAutoHScroll) || e.has(res::StyleHScroll));
    edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(e.has(res::StyleVScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(e.has(res::StyleHScroll) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (!e.has(res::StyleBorder)) edit->setFrameShape(QFrame::NoFrame);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, &e, edit, id] {
        // QPlainTextEdit has no length limit of its own, so an overlong text is cut after the
        // fact. Setting the cut text emits textChanged again, and that inner call finds the text
        // within the limit, so it goes no deeper.
        if (e.textLimit > 0 && edit->toPlainText().size() > e.textLimit) {
            QString cut = edit->toPlainText().left(e.textLimit);
            ++e.programmatic;
            edit->setPlainText(cut);
            // setPlainText puts the cursor at the start; typing at the limit would otherwise
            // continue there.
            edit->moveCursor(QTextCursor::End);
            --e.programmatic;
        }
        if (id != -1) notify(id, Notify::Change);
    });
    // Brings focus changes and the Enter key to eventFilter.
    edit->installEventFilter(this);
    return edit;
}

QWidget* ControlPanel::makeLineEdit(const res::ControlTemplate& c, Entry& e) {
    const int id = c.id;
    auto* edit = new QLineEdit(Q(c.text), this);
    edit->setFrame(e.has(res::StyleBorder));
    edit->setReadOnly(e.has(res::StyleReadOnly));
    if (e.has(res::StylePassword)) edit->setEchoMode(QLineEdit::Password);
    // The validator holds back what the user types, but not what setText puts in; typeText
    // therefore filters digits itself.
    if (e.has(res::StyleNumber))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    if (e.has(res::StyleUpperCase)) {
        // textEdited comes only from the user's editing. The setText inside does not emit it
        // again, so there is no loop, and texts set by the program keep their case.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
            QString upper = t.toUpper();
            if (upper != t) {
                int pos = edit->cursorPosition();
                edit->setText(upper);
                // setText moves the cursor to the end, which would disturb typing in the middle of
                // a word.
                edit->setCursorPosition(pos);
            }
        });
    }
    connect(edit, &QLineEdit::textChanged, this, [this, id] {
        if (id != -1) notify(id, Notify::Change);
    });
    edit->installEventFilter(this);
    return edit;
}

QWidget* ControlPanel::makeListBox(const res::ControlTemplate& c, Entry& e) {
    const int id = c.id;
    auto* list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setVerticalScrollBarPolicy(e.has(res::StyleVScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(e.has(res::StyleHScroll) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!e.has(res::StyleBorder)) list->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row and use it for all, which holds because the line height is
    // kept per list, not per row.
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (e.has(res::StyleOwnerDrawFixed)) {
        // A provisional height: no measuring callback can be set yet. setMeasureItemCallback
        // replaces it.
        e.lineHeight = QFontMetrics(font_).height();
        // A view does not own its delegate, so the list is made its parent and deletes it.
        list->setItemDelegate(new OwnerDrawDelegate(this, &e, list));
    }
    connect(list, &QListWidget::itemSelectionChanged, this, [this, &e, id] {
        // Stays silent while insertItem, deleteItem, clearItems or setCurrentIndex is at work,
        // since each of them can change the selection.
        if (e.programmatic == 0 && e.has(res::StyleNotify) && id != -1) notify(id, Notify::SelChange);
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [this, &e, id] {
        if (e.has(res::StyleNotify) && id != -1) notify(id, Notify::DoubleClick);
    });
    list->installEventFilter(this);
    return list;
}

QWidget* ControlPanel::makeComboBox(const res::ControlTemplate& c) {
    const int id = c.id;
    auto* combo = new QComboBox(this);
    combo->setEditable(false);
    // Qt emits activated only when the user picks an item, even the one already shown, so no check
    // of the programmatic counter is needed.
    connect(combo, &QComboBox::activated, this, [this, id] {
        if (id != -1) notify(id, Notify::SelChange);
    });
    combo->installEventFilter(this);
    return combo;
}

// Returns null for an unknown id and for -1, which build never enters in the map; the callers turn
// that into a neutral answer or do nothing.
ControlPanel::Entry* ControlPanel::entry(int id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

// The lists were built before any callback could be set, so the owner-drawn ones are measured
// again now. Passing an empty callback returns them to the font's height.
void ControlPanel::setMeasureItemCallback(MeasureItemCallback cb) {
    onMeasure_ = std::move(cb);
    for (auto& e : entries_)
        if (e->tpl.kind == ControlKind::ListBox && e->has(res::StyleOwnerDrawFixed) && e->tpl.id != -1)
            remeasureItems(e->tpl.id);
}

void ControlPanel::notify(int id, Notify code) {
    // Calls a copy: the owner may replace the callback or destroy the panel during the call, and
    // the function being run must outlive that. Nothing of the panel is touched afterwards.
    if (CommandCallback cb = onCommand_) cb(id, code);
}

QWidget* ControlPanel::control(int id) const {
    Entry* e = entry(id);
    return e ? e->widget : nullptr;
}

// An unknown id also answers StaticLeft, so the result alone does not prove that the control
// exists.
res::ControlKind ControlPanel::controlKind(int id) const {
    Entry* e = entry(id);
    return e ? e->tpl.kind : ControlKind::StaticLeft;
}

unsigned ControlPanel::controlStyle(int id) const {
    Entry* e = entry(id);
    return e ? e->tpl.style : 0u;
}

// In template order; an id used twice is listed twice.
std::vector<int> ControlPanel::controlIds() const {
    std::vector<int> ids;
    for (auto& e : entries_)
        if (e->tpl.id != -1) ids.push_back(e->tpl.id);
    return ids;
}

// 0 means that there is none; the standard button numbers start at 1.
int ControlPanel::defaultButtonId() const {
    for (auto& e : entries_)
        if (e->tpl.kind == ControlKind::DefPushButton && e->tpl.id != -1) return e->tpl.id;
    return 0;
}

// Edits and lists answer from the widget, which the user may have changed. Other controls answer
// with the stored text, mnemonic ampersands included, not with what is shown on the screen.
std::string ControlPanel::text(int id) const {
    Entry* e = entry(id);
    if (!e) return {};
    QWidget* w = e->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        QString t = edit->toPlainText();
        // The widget separates lines by a single line feed, while callers get carriage return and
        // line feed, so "a\nb" comes back one character longer. setText converts the other way.
        t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return t.toStdString();
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        int row = currentIndex(id);
        return row < 0 ? std::string() : list->item(row)->text().toStdString();
    }
    return e->tpl.text;
}

void ControlPanel::setText(int id, std::string_view value) {
    Entry* e = entry(id);
    if (!e) return;
    QString t = Q(value);
    QWidget* w = e->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(t);
        // Shows the beginning of a text wider than the box; setText alone would leave the cursor,
        // and so the view, at the end.
        edit->setCursorPosition(0);
        return;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        // Pairs go first. If single carriage returns were replaced before them, each pair would
        // turn into two line breaks.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        edit->setPlainText(t);
        return;
    }
    // The text of a list is that of its chosen item, so it can not be set here; setCurrentIndex
    // does that.
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w)) return;
    e->tpl.text = std::string(value);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Only a label with a buddy interprets ampersands; in any other they would be shown as
        // they are.
        label->setText(label->buddy() ? t : StripMnemonic(t));
        if (e->isStatic()) e->applyVisibility();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Buttons get the text unstripped, because Qt itself underlines the mnemonic and makes it
        // a shortcut.
        button->setText(t);
        button->update();
    } else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(StripMnemonic(t));
}

void ControlPanel::setTextLimit(int id, int maxChars) {
    Entry* e = entry(id);
    if (!e) return;
    // A multi-line edit is held to this by its textChanged handler, so a text already too long is
    // cut only at its next change. A line edit cuts at once through setMaxLength, where 32767 is
    // Qt's own default.
    e->textLimit = std::max(0, maxChars);
    if (auto* edit = qobject_cast<QLineEdit*>(e->widget)) edit->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void ControlPanel::selectText(int id, int start, int end) {
    Entry* e = entry(id);
    if (!e) return;
    if (auto* edit = qobject_cast<QLineEdit*>(e->widget)) {
        int len = edit->text().size();
        // start is clamped first, because the clamp of end uses it as the lower bound and needs it
        // to be no greater than len. In a text of 5 characters, 2 and -1 select the last three; 9
        // and 12 both become 5 and select nothing.
        start = std::clamp(start, 0, len);
        int stop = end < 0 ? len : std::clamp(end, start, len);
        edit->setSelection(start, stop - start);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(e->widget)) {
        QTextCursor cursor = edit->textCursor();
        // The document counts one closing paragraph mark that is not part of the text.
        int len = edit->document()->characterCount() - 1;
        start = std::clamp(start, 0, len);
        int stop = end < 0 ? len : std::clamp(end, start, len);
        cursor.setPosition(start);
        // The anchor stays at start while the cursor moves, which is what makes this a selection.
        cursor.setPosition(stop, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }
}

// Push buttons, controls that are no buttons and unknown ids all answer 0, like an unchecked box.
int ControlPanel::checked(int id) const {
    Entry* e = entry(id);
    if (!e) return 0;
    if (auto* b = qobject_cast<QAbstractButton*>(e->widget)) return b->isCheckable() && b->isChecked() ? 1 : 0;
    return 0;
}

void ControlPanel::setChecked(int id, int state) {
    Entry* e = entry(id);
    if (!e) return;
    auto* b = qobject_cast<QAbstractButton*>(e->widget);
    if (!b || !b->isCheckable()) return;
    // Only clearing the checked radio button needs the detour; checking one leaves it to the group
    // to clear the others.
    if (e->buttons && state == 0 && b->isChecked()) {
        // Neither an exclusive group nor an auto-exclusive button lets its checked button go.
        e->buttons->setExclusive(false);
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
        e->buttons->setExclusive(true);
        return;
    }
    b->setChecked(state != 0);
}

void ControlPanel::checkRadioButton(int firstId, int lastId, int checkId) {
    for (auto& e : entries_) {
        int id = e->tpl.id;
        if (id == -1 || id < firstId || id > lastId) continue;
        if (e->tpl.kind != ControlKind::AutoRadioButton && e->tpl.kind != ControlKind::AutoCheckBox) continue;
        // Cleared one by one, since the range may span several groups or hold check boxes, which
        // do not exclude one another.
        if (id != checkId) setChecked(id, 0);
    }
    // With a range of 10 to 12, a checkId of 11 leaves only 11 checked, while a checkId of 20
    // leaves all three clear.
    if (checkId >= firstId && checkId <= lastId) setChecked(checkId, 1);
}

// Skips check boxes, although checkRadioButton sets them too; 0 means that no radio button in the
// range is checked.
int ControlPanel::checkedRadioButton(int firstId, int lastId) const {
    for (auto& e : entries_) {
        int id = e->tpl.id;
        if (id == -1 || id < firstId || id > lastId) continue;
        if (e->tpl.kind == ControlKind::AutoRadioButton && checked(id)) return id;
    }
    return 0;
}

int ControlPanel::addItem(int id, std::string_view textValue, std::intptr_t data) {
    Entry* e = entry(id);
    if (!e || !IsList(e->tpl.kind)) return -1;
    int index = -1;
    if (e->has(res::StyleSorted)) {
        QString t = Q(textValue);
        int n = itemCount(id);
        index = n;
        for (int i = 0; i < n; ++i) {
            // Stops at the first item that sorts after the new one, so equal texts keep the order
            // in which they were added: "banana" goes to index 1 between "Apple" and "cherry".
            // This relies on the items being in order already, which insertItem with an explicit
            // index does not ensure.
            if (QString::compare(Q(itemText(id, i)), t, Qt::CaseInsensitive) > 0) {
                index = i;
                break;
            }
        }
    }
    return insertItem(id, index, textValue, data);
}

int ControlPanel::insertItem(int id, int index, std::string_view textValue, std::intptr_t data) {
    Entry* e = entry(id);
    if (!e) return -1;
    int n = itemCount(id);
    // Any index outside the list appends, which is how addItem asks for the end with -1. The index
    // returned is the one really used.
    if (index < 0 || index > n) index = n;
    ++e->programmatic;
    if (auto* list = qobject_cast<QListWidget*>(e->widget)) {
        auto* item = new QListWidgetItem(Q(textValue));
        // The role read by itemData and by the delegate that draws the row.
        item->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
        list->insertItem(index, item);
    } else if (auto* combo = qobject_cast<QComboBox*>(e->widget)) {
        int before = combo->currentIndex();
        combo->insertItem(index, Q(textValue), QVariant::fromValue<qlonglong>(data));
        // QComboBox selects the first item put into an empty box by itself; this restores the
        // state of nothing chosen.
        if (before < 0) combo->setCurrentIndex(-1);
    } else {
        index = -1;
    }
    --e->programmatic;
    return index;
}

// Gives a screen reader words for an item whose stored text does not say what the owner draws.
// itemText and sorting are not affected.
void ControlPanel::setItemAccessibleText(int id, int index, std::string_view textValue) {
    Entry* e = entry(id);
    if (!e) return;
    if (auto* list = qobject_cast<QListWidget*>(e->widget)) {
        if (QListWidgetItem* item = list->item(index)) item->setData(Qt::AccessibleTextRole, Q(textValue));
    } else if (auto* combo = qobject_cast<QComboBox*>(e->widget)) {
        if (index >= 0 && index < combo->count()) combo->setItemData(index, Q(textValue), Qt::AccessibleTextRole);
    }
}

bool ControlPanel::deleteItem(int id, int index) {
    Entry* e = entry(id);
    if (!e || index < 0 || index >= itemCount(id)) return false;
    // Removing the selected row can move the selection, which must not look like the user's
    // choice.
    ++e->programmatic;
    if (auto* list = qobject_cast<QListWidget*>(e->widget))
        delete list->takeItem(index);
    else if (auto* combo = qobject_cast<QComboBox*>(e->widget))
        combo->removeItem(index);
    --e->programmatic;
    return true;
}

void ControlPanel::clearItems(int id) {
    Entry* e = entry(id);
    if (!e) return;
    ++e->programmatic;
    if (auto* list = qobject_cast<QListWidget*>(e->widget))
        list->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(e->widget))
        combo->clear();
    --e->programmatic;
}

int ControlPanel::itemCount(int id) const {
    Entry* e = entry(id);
    if (!e) return 0;
    if (auto* list = qobject_cast<QListWidget*>(e->widget)) return list->count();
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) return combo->count();
    return 0;
}

// The range check comes before item(), which returns null for a row that does not exist.
std::string ControlPanel::itemText(int id, int index) const {
    Entry* e = entry(id);
    if (!e || index < 0 || index >= itemCount(id)) return {};
    if (auto* list = qobject_cast<QListWidget*>(e->widget)) return list->item(index)->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) return combo->itemText(index).toStdString();
    return {};
}

// 0 is returned for an unknown id or index, and looks the same as an item stored with 0.
std::intptr_t ControlPanel::itemData(int id, int index) const {
    Entry* e = entry(id);
    if (!e || index < 0 || index >= itemCount(id)) return 0;
    if (auto* list = qobject_cast<QListWidget*>(e->widget))
        return static_cast<std::intptr_t>(list->item(index)->data(Qt::UserRole).toLongLong());
    if (auto* combo = qobject_cast<QComboBox*>(e->widget))
        return static_cast<std::intptr_t>(combo->itemData(index).toLongLong());
    return 0;
}

void ControlPanel::setItemData(int id, int index, std::intptr_t data) {
    Entry* e = entry(id);
    if (!e || index < 0 || index >= itemCount(id)) return;
    if (auto* list = qobject_cast<QListWidget*>(e->widget))
        list->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    else if (auto* combo = qobject_cast<QComboBox*>(e->widget))
        combo->setItemData(index, QVariant::fromValue<qlonglong>(data));
}

int ControlPanel::currentIndex(int id) const {
    Entry* e = entry(id);
    if (!e) return -1;
    if (auto* list = qobject_cast<QListWidget*>(e->widget)) {
        // Asks for the selected row, not Qt's current row: a list can have a current row while
        // nothing is selected, and that has to answer -1.
        QList<QListWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->row(selected.front());
    }
    if (auto* combo = qobject_cast<QComboBox*>(e->widget)) return combo->currentIndex();
    return -1;
}

void ControlPanel::setCurrentIndex(int id, int index) {
    Entry* e = entry(id);
    if (!e) return;
    // An index past the end clears the choice, just as a negative one does.
    if (index >= itemCount(id)) index = -1;
    ++e->programmatic;
    if (auto* list = qobject_cast<QListWidget*>(e->widget)) {
        if (index < 0) {
            list->clearSelection();
            // Resets the current row as well, so that the keyboard does not continue from the old
            // one.
            list->setCurrentRow(-1);
        } else {
            list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
            list->scrollToItem(list->item(index));
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(e->widget)) {
        combo->setCurrentIndex(index);
    }
    --e->programmatic;
}

// Compares whole texts without regard to case and returns the first match: "abc" finds "ABC" but
// not "abcd".
int ControlPanel::findItemExact(int id, std::string_view value) const {
    QString t = Q(value);
    int n = itemCount(id);
    for (int i = 0; i < n; ++i)
        if (QString::compare(Q(itemText(id, i)), t, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int ControlPanel::topIndex(int id) const {
    Entry* e = entry(id);
    auto* list = e ? qobject_cast<QListWidget*>(e->widget) : nullptr;
    if (!list || list->count() == 0) return 0;
    // One pixel inside the viewport's corner, so a row that is scrolled partly out of view still
    // counts as the top one.
    QModelIndex top = list->indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void ControlPanel::remeasureItems(int id) {
    Entry* e = entry(id);
    if (!e || e->tpl.kind != ControlKind::ListBox || !e->has(res::StyleOwnerDrawFixed)) return;
    int h = onMeasure_ ? onMeasure_(id) : QFontMetrics(font_).height();
    // An owner's answer of 0 or less becomes 1, so a row never vanishes, and one of 300 becomes
    // 255.
    e->lineHeight = std::clamp(h, 1, 255);
    auto* list = static_cast<QListWidget*>(e->widget);
    if (auto* d = dynamic_cast<OwnerDrawDelegate*>(list->itemDelegate())) d->changed();
    // Lays the rows out at once, so that itemRect and topIndex already answer with the new height.
    list->doItemsLayout();
}

int ControlPanel::itemHeight(int id) const {
    Entry* e = entry(id);
    auto* list = e ? qobject_cast<QListWidget*>(e->widget) : nullptr;
    if (!list) return 0;
    if (e->lineHeight > 0) return e->lineHeight;
    // A list that Qt draws is measured by its first row, and an empty one by the font.
    return list->count() > 0 ? list->sizeHintForRow(0) : QFontMetrics(font_).height();
}

// In viewport coordinates, so it moves with scrolling and can lie outside the visible part; an
// empty rectangle stands for an unknown row.
QRect ControlPanel::itemRect(int id, int index) const {
    Entry* e = entry(id);
    auto* list = e ? qobject_cast<QListWidget*>(e->widget) : nullptr;
    if (!list || index < 0 || index >= list->count()) return {};
    return list->visualItemRect(list->item(index));
}

void ControlPanel::redrawItems(int id) {
    Entry* e = entry(id);
    if (auto* list = e ? qobject_cast<QListWidget*>(e->widget) : nullptr) list->viewport()->update();
}

void ControlPanel::setControlEnabled(int id, bool enabled) {
    if (QWidget* w = control(id)) w->setEnabled(enabled);
}

bool ControlPanel::isControlEnabled(int id) const {
    QWidget* w = control(id);
    // Looks no higher than the panel, so a control still counts as enabled while the panel or its
    // window is disabled as a whole.
    return w && w->isEnabledTo(this);
}

void ControlPanel::setControlVisible(int id, bool visible) {
    if (Entry* e = entry(id)) {
        // Recorded for every kind, but only statics are judged by it later: a static without text
        // stays hidden even when asked to show, and appears once setText gives it some.
        e->shown = visible;
        if (e->isStatic())
            e->applyVisibility();
        else
            e->widget->setHidden(!visible);
    }
}

bool ControlPanel::isControlVisible(int id) const {
    Entry* e = entry(id);
    if (!e) return false;
    // A static's own flag: it is off the screen, too, while it has no text.
    return e->isStatic() ? e->shown : !e->widget->isHidden();
}

void ControlPanel::setFocusTo(int id) {
    if (QWidget* w = control(id)) w->setFocus(Qt::OtherFocusReason);
}

int ControlPanel::focusedControlId() const {
    QWidget* f = QApplication::focusWidget();
    if (!f) return 0;
    // The focus may lie in an inner part of a control, so ancestors count as well. A focused
    // control without an id gives 0, as does a focus outside the panel.
    for (auto& e : entries_)
        if (e->tpl.id != -1 && (e->widget == f || e->widget->isAncestorOf(f))) return e->tpl.id;
    return 0;
}

void ControlPanel::setBackgroundColor(const QColor& colour) {
    // Kept in two places that must agree: the palette colours the panel's automatic background,
    // while this member fills the canvases handed to the owner.
    background_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    update();
}

QColor ControlPanel::backgroundColor() const { return background_.isValid() ? background_ : palette().color(QPalette::Window); }

// Presses the button as the user would, Command notification included, and therefore refuses one
// that is disabled or hidden.
bool ControlPanel::click(int id) {
    Entry* e = entry(id);
    if (!e || !IsButton(e->tpl.kind) || !e->widget->isEnabled() || e->widget->isHidden()) return false;
    static_cast<QAbstractButton*>(e->widget)->click();
    return true;
}

// Stands in for typing. setText passes by both the validator and the upper-case handler, so their
// rules are applied here; the edit's textChanged then sends the Change notification.
bool ControlPanel::typeText(int id, std::string_view value) {
    Entry* e = entry(id);
    if (!e || e->tpl.kind != ControlKind::Edit || !e->widget->isEnabled() || e->widget->isHidden()) return false;
    if (e->has(res::StyleReadOnly)) return false;
    QString t = Q(value);
    if (e->has(res::StyleUpperCase)) t = t.toUpper();
    if (e->has(res::StyleNumber)) {
        QString digits;
        for (QChar ch : t)
            if (ch.isDigit()) digits += ch;
        t = digits;
    }
    // Comes after the filtering, so that only kept characters count: "a12b3" in a number field
    // with a limit of 2 becomes "123" and then "12".
    if (e->textLimit > 0 && t.size() > e->textLimit) t = t.left(e->textLimit);
    // The focus moves first, so that the owner hears of the focus before the change, as with real
    // typing.
    e->widget->setFocus(Qt::OtherFocusReason);
    setText(id, t.toStdString());
    return true;
}

bool ControlPanel::chooseItem(int id, int index) {
    Entry* e = entry(id);
    if (!e || !IsList(e->tpl.kind) || !e->widget->isEnabled() || e->widget->isHidden()) return false;
    if (index < 0 || index >= itemCount(id)) return false;
    setCurrentIndex(id, index);
    // setCurrentIndex is silent, so the notification is sent by hand under the same conditions as
    // for the user: a drop-down list always, a list box only with its notify style.
    if (e->tpl.kind == ControlKind::ComboBoxDropDownList || e->has(res::StyleNotify)) notify(id, Notify::SelChange);
    return true;
}

bool ControlPanel::doubleClickItem(int id, int index) {
    Entry* e = entry(id);
    if (!e || e->tpl.kind != ControlKind::ListBox) return false;
    // A double click first selects, so the owner gets SelChange before DoubleClick, and a refused
    // choice ends the matter.
    if (!chooseItem(id, index)) return false;
    if (e->has(res::StyleNotify)) notify(id, Notify::DoubleClick);
    return true;
}

QImage ControlPanel::grabImage() { return grab().toImage().convertToFormat(QImage::Format_RGB32); }

void ControlPanel::paintEvent(QPaintEvent* event) {
    // Without a callback the automatic background fill is all that is needed.
    if (!onPaint_) return;
    QImage canvas = Canvas(size(), this);
    canvas.fill(backgroundColor());
    // A copy, so that a callback that replaces onPaint_ does not destroy itself while it runs.
    PaintCallback cb = onPaint_;
    // The owner is told which part needs painting, but the canvas covers the whole panel and
    // starts out in the background colour.
    cb(canvas, event->rect());
    QPainter p(this);
    p.drawImage(0, 0, canvas);
}

// Watches the edits, lists and drop-down lists. Returning false lets the event go on to its
// control; the forwarded Enter key is the one event that is held back.
bool ControlPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (auto& e : entries_) {
            // Compares widgets, not ids, so a control whose id is a duplicate still reports its
            // focus.
            if (e->widget != w || e->tpl.id == -1) continue;
            if (e->tpl.kind == ControlKind::Edit || e->tpl.kind == ControlKind::ListBox ||
                e->tpl.kind == ControlKind::ComboBoxDropDownList)
                notify(e->tpl.id, event->type() == QEvent::FocusIn ? Notify::SetFocus : Notify::KillFocus);
            break;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt has two codes for this key, Key_Return on the main keyboard and Key_Enter on the
        // keypad.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QPlainTextEdit*>(w)) {
            for (auto& e : entries_) {
                if (e->widget != w) continue;
                // An edit without the want-return style gives Enter to its window, where a QDialog
                // presses its default button. A panel that is itself the window has no dialog
                // around it, so there the edit keeps the key.
                if (!e->has(res::StyleWantReturn) && window() != this) {
                    QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
                    QCoreApplication::sendEvent(window(), &copy);
                    // Stops the original event, or the edit would also insert a line break.
                    return true;
                }
                break;
            }
        }
    }
    return false;
}

}  // namespace platform
