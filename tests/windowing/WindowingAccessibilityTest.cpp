// Tests of what a screen reader is told about template controls: edits named by their labels,
// radio buttons as radio buttons, the spoken text of drawn list items.
#include "platform/windowing/DialogWindow.h"
#include "support/WindowingTestSupport.h"

#include <QAccessible>
#include <QAbstractScrollArea>
#include <QListWidget>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using res::ControlKind;
using platform::ControlPanel;
using platform::DialogWindow;

// Window style of both test templates below.
constexpr unsigned Popup = res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame;

// The order of the entries matters, since an edit takes its name from the statics right before it.
// The OK button stands between 102 and 103, so 103 has no label of its own, while 102 follows two
// statics that make up one label. Moving an entry changes the names the first test expects.
const res::RegisterDialog kLabelledDialog({39020, "Labels", 10, 10, 200, 160, "MS Sans Serif", 8, Popup,
    {
        {100, ControlKind::StaticRight, "&Month", 4, 6, 30, 8},
        {101, ControlKind::Edit, "", 36, 4, 20, 12, res::StyleBorder},
        {-1, ControlKind::StaticCenter, "How Many Years Are Being ", 4, 20, 100, 8},
        {-1, ControlKind::StaticCenter, "Celebrated This Year?", 4, 30, 100, 8},
        {102, ControlKind::Edit, "", 36, 40, 20, 12, res::StyleBorder},
        {1, ControlKind::DefPushButton, "OK", 140, 6, 50, 14},
        {103, ControlKind::Edit, "", 36, 60, 20, 12, res::StyleBorder},
        {-1, ControlKind::StaticLeft, "Kind", 4, 80, 40, 8},
        {104, ControlKind::ComboBoxDropDownList, "", 50, 80, 70, 50},
        {120, ControlKind::AutoRadioButton, "Annual", 4, 100, 60, 10, res::StyleGroup},
        {121, ControlKind::AutoRadioButton, "Monthly", 4, 110, 60, 10},
        {140, ControlKind::ListBox, "", 130, 44, 66, 60,
         res::StyleOwnerDrawFixed | res::StyleNoStrings | res::StyleBorder | res::StyleGroup},
    }});

// "(none)" tells a widget without an accessible interface apart from one whose name is empty,
// which is what edit 103 expects.
std::string NameOf(QWidget* widget) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name).toStdString() : "(none)";
}

TEST(WindowingAccessibility, EditsAreNamedByTheLabelsBeforeThem) {
    // Qt widgets can only be made once a QApplication exists, so this comes before the dialog.
    wintest::EnsureQt();
    DialogWindow dialog(*res::FindDialog(39020), nullptr);
    ControlPanel& p = dialog.panel();
    struct Case { const char* name; int id; const char* expected; };
    // The first static of 102 ends in a space in the template, and the expected name has just that
    // one space where the two halves meet.
    const Case cases[] = {
        {"one static, mnemonic dropped", 101, "Month"},
        {"a label of two statics", 102, "How Many Years Are Being Celebrated This Year?"},
        {"no static right before it", 103, ""},
        {"a drop-down list", 104, "Kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameOf(p.control(c.id)), c.expected);
    }
}

TEST(WindowingAccessibility, RadioButtonsAreRadioButtonsThatCanAllBeCleared) {
    wintest::EnsureQt();
    DialogWindow dialog(*res::FindDialog(39020), nullptr);
    ControlPanel& p = dialog.panel();
    for (int id : {120, 121}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(p.control(id))->role(), QAccessible::RadioButton);
    }
    p.checkRadioButton(120, 121, 121);
    // Both states are folded into one number, 120 as the tens and 121 as the units: 1 means only
    // 121 is checked, 10 only 120. A click that left 121 checked would give 11.
    EXPECT_EQ(p.checked(120) * 10 + p.checked(121), 1);
    p.click(120);
    EXPECT_EQ(p.checked(120) * 10 + p.checked(121), 10);
    // The program may clear the checked button, leaving none checked, as the editor does.
    p.setChecked(120, 0);
    // 0 stands for no checked button in the range.
    EXPECT_EQ(p.checkedRadioButton(120, 121), 0);
}

TEST(WindowingAccessibility, DrawnListItemsSpeakTheirTexts) {
    wintest::EnsureQt();
    DialogWindow dialog(*res::FindDialog(39020), nullptr);
    ControlPanel& p = dialog.panel();
    for (int i = 0; i < 3; ++i) p.addItem(140, "", i);
    p.setItemAccessibleText(140, 0, "***   TODAY   ***");
    p.setItemAccessibleText(140, 1, "12/29  Trash Day");
    // The list has three items, 0 to 2, so index 7 must neither fail nor add a fourth name to
    // those read below.
    p.setItemAccessibleText(140, 7, "out of range: ignored");
    auto* list = qobject_cast<QListWidget*>(p.control(140));
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(iface, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < iface->childCount(); ++i) {
        // Only children with the list item role count, so other accessible children of the list
        // cannot upset the comparison.
        QAccessibleInterface* child = iface->child(i);
        if (child && child->role() == QAccessible::ListItem) names.push_back(child->text(QAccessible::Name).toStdString());
    }
    // Item 2 was given no spoken text, so its name stays empty.
    EXPECT_EQ(names, (std::vector<std::string>{"***   TODAY   ***", "12/29  Trash Day", ""}));
    EXPECT_EQ(p.itemText(140, 1), "");  // the list's own texts stay as they were
}

}  // namespace

namespace {

// List 202 comes after the OK button and so has no label before it. The black rectangle, 1 unit
// wide and 150 high, is the drawn line, and static 203 starts without a text.
const res::RegisterDialog kPartsDialog({39021, "Parts", 10, 10, 200, 160, "MS Sans Serif", 8, Popup,
    {
        {200, ControlKind::StaticLeft, "Notes", 4, 4, 40, 8},
        {201, ControlKind::Edit, "", 4, 14, 100, 40,
         res::StyleBorder | res::StyleMultiLine | res::StyleVScroll | res::StyleAutoHScroll},
        {1, ControlKind::DefPushButton, "OK", 140, 6, 50, 14},
        {202, ControlKind::ListBox, "", 4, 60, 100, 60, res::StyleBorder | res::StyleVScroll},
        {-1, ControlKind::BlackRect, "", 120, 4, 1, 150},
        {203, ControlKind::StaticCenter, "", 4, 130, 100, 8},
    }});

TEST(WindowingAccessibility, NoPartIsLeftWithoutANameOrARole) {
    wintest::EnsureQt();
    DialogWindow dialog(*res::FindDialog(39021), nullptr);
    ControlPanel& p = dialog.panel();
    EXPECT_EQ(NameOf(&p), "Parts") << "the form is named by its window's caption";
    dialog.setWindowTitle(QStringLiteral("Weekly Parts..."));
    EXPECT_EQ(NameOf(&p), "Weekly Parts...") << "and follows the caption";
    // This runs after the title change on purpose: the form already reads "Weekly Parts...", while
    // the list keeps "Parts".
    EXPECT_EQ(NameOf(p.control(202)), "Parts") << "a list without a label is named by the caption it was made with";

    auto* notes = qobject_cast<QAbstractScrollArea*>(p.control(201));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(NameOf(notes->viewport()), "Notes");
    EXPECT_EQ(NameOf(notes->verticalScrollBar()), "Vertical scroll bar");
    // Qt puts a scroll area's bar inside a small container widget, which needs a name too.
    EXPECT_EQ(NameOf(notes->verticalScrollBar()->parentWidget()), "Vertical scroll bar");
    EXPECT_EQ(NameOf(notes->horizontalScrollBar()), "Horizontal scroll bar");

    QWidget* line = nullptr;
    // The rectangle has the id -1, so it is found by its shape among the panel's direct children:
    // at most 3 pixels wide and over 100 high.
    for (QWidget* child : p.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->geometry().width() <= 3 && child->geometry().height() > 100) line = child;
    ASSERT_NE(line, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Separator) << "a drawn line is a separator";

    // An empty static is off the screen until it has a text, and stays off when it was hidden.
    QWidget* empty = p.control(203);
    // isHidden() reports the widget's own hidden state, so it can be checked here without showing
    // the dialog; isVisible() would also depend on the parents.
    EXPECT_TRUE(empty->isHidden());
    EXPECT_TRUE(p.isControlVisible(203)) << "its own flag is as the template says";
    p.setText(203, "3 of 4");
    EXPECT_FALSE(empty->isHidden());
    p.setControlVisible(203, false);
    // Emptying and refilling the text repeats the step that brought the static up before, this
    // time with its own flag off.
    p.setText(203, "");
    p.setText(203, "4 of 4");
    EXPECT_TRUE(empty->isHidden()) << "a hidden static does not come back with its text";
    EXPECT_FALSE(p.isControlVisible(203));
    p.setControlVisible(203, true);
    // The text "4 of 4" set while it was hidden is still there, so turning the flag on is enough.
    EXPECT_FALSE(empty->isHidden());
}

}  // namespace
