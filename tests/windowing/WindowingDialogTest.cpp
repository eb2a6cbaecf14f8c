// Tests of template dialogs: control values by id, Enter and Escape, and driving a modal dialog from a test.
#include "platform/windowing/DialogWindow.h"
#include "support/WindowingTestSupport.h"

#include <QKeyEvent>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using res::ControlKind;
using platform::ControlPanel;
using platform::DialogWindow;
using platform::Notify;

// The unnamed namespace makes this constant local to its file, so the same name can be used in the
// other tests.
constexpr unsigned Popup = res::DialogPopup | res::DialogCaption | res::DialogSysMenu | res::DialogModalFrame;

// Every control kind under test has its own id, and the styles decide the expected values:
// StyleUpperCase on 102, StyleNumber on 103, StyleMultiLine on 104, StyleSorted on 140. The radio
// group runs from 120 to 122 because 130 carries StyleGroup again and starts another. Ids 1 and 2
// are the ones Enter and Escape are expected to send.
const res::RegisterDialog kValuesDialog({39010, "Values", 10, 10, 200, 160, "MS Sans Serif", 8, Popup,
    {
        {1, ControlKind::DefPushButton, "OK", 140, 6, 50, 14, res::StyleTabStop},
        {2, ControlKind::PushButton, "Cancel", 140, 24, 50, 14, res::StyleTabStop},
        {100, ControlKind::StaticLeft, "&Name:", 4, 6, 30, 8},
        {101, ControlKind::Edit, "", 36, 4, 90, 12, res::StyleBorder | res::StyleTabStop},
        {102, ControlKind::Edit, "", 36, 20, 90, 12, res::StyleBorder | res::StyleUpperCase},
        {103, ControlKind::Edit, "", 36, 36, 40, 12, res::StyleBorder | res::StyleNumber},
        {104, ControlKind::Edit, "", 4, 110, 120, 40, res::StyleBorder | res::StyleMultiLine | res::StyleVScroll},
        {110, ControlKind::AutoCheckBox, "&Sound", 4, 52, 60, 10, res::StyleTabStop},
        {120, ControlKind::AutoRadioButton, "One", 4, 64, 40, 10, res::StyleGroup},
        {121, ControlKind::AutoRadioButton, "Two", 4, 74, 40, 10},
        {122, ControlKind::AutoRadioButton, "Three", 4, 84, 40, 10},
        {130, ControlKind::AutoRadioButton, "Other group", 50, 64, 60, 10, res::StyleGroup},
        {140, ControlKind::ListBox, "", 130, 44, 66, 60, res::StyleSorted | res::StyleNotify | res::StyleBorder | res::StyleGroup},
        {150, ControlKind::ComboBoxDropDownList, "", 50, 80, 70, 50},
    }});

// OK is a plain push button here, which gives the Enter test a dialog without a default button.
// Button 7 starts disabled for the modal test.
const res::RegisterDialog kNoDefaultDialog({39011, "Plain", 0, 0, 100, 40, "MS Sans Serif", 8, Popup,
    {
        {1, ControlKind::PushButton, "OK", 4, 4, 40, 14},
        {2, ControlKind::PushButton, "Cancel", 50, 4, 40, 14},
        {7, ControlKind::PushButton, "Seven", 4, 20, 40, 14, res::StyleDisabled},
    }});

// Fills the controls, reads them all back in one table, then tries ids that don't exist, and last
// looks at the notifications. The later parts rely on the list rows added in the first.
TEST(WindowingDialog, ControlValuesAreSetAndReadById) {
    wintest::EnsureQt();
    DialogWindow dialog(*res::FindDialog(39010), nullptr);
    ControlPanel& p = dialog.panel();
    std::vector<std::string> notes;
    // Writes each notification as "id:code" with the numeric value of the code, so the strings
    // expected below depend on the order of the Notify enumerators.
    p.setCommandCallback([&](int id, Notify code) { notes.push_back(std::to_string(id) + ":" + std::to_string(int(code))); });

    p.setText(101, "Ann");
    // Typing goes through the edit's own rules, unlike the plain setText above: "mixed Case"
    // becomes "MIXED CASE" here, and in the digits-only edit "12ab3" becomes "123".
    p.typeText(102, "mixed Case");
    p.typeText(103, "12ab3");
    p.setText(104, "line one\r\nline two");
    p.setText(100, "&Who:");
    p.click(110);
    // Checks 121 first so that the click on 122 has a check to move. The group then reads 122,
    // while 130 outside the range stays 0.
    p.checkRadioButton(120, 122, 121);
    p.click(122);
    // Added out of order on purpose, so reading the rows back shows the sorting and not the order
    // of the calls.
    for (const char* name : {"pear", "Apple", "banana", "apple pie"}) p.addItem(140, name);
    p.addItem(150, "first");
    p.addItem(150, "second");

    struct Case { const char* name; std::string actual; const char* expected; };
    // The actual values are read while this table is being built, before any of the calls further
    // down. After sorting the rows are Apple 0, "apple pie" 1, banana 2 and pear 3, which is why
    // looking for "BANANA" gives 2. An unselected list reads -1. The last row joins an empty text
    // and a count of 0 into "0", so both reads of the unknown id are covered by one string.
    const Case cases[] = {
        {"edit", p.text(101), "Ann"},
        {"upper-case edit", p.text(102), "MIXED CASE"},
        {"digits-only edit", p.text(103), "123"},
        {"multi-line edit keeps CR LF", p.text(104), "line one\r\nline two"},
        {"static keeps its text", p.text(100), "&Who:"},
        {"check box", std::to_string(p.checked(110)), "1"},
        {"radio group", std::to_string(p.checkedRadioButton(120, 122)), "122"},
        {"other group untouched", std::to_string(p.checked(130)), "0"},
        {"sorted list, case-blind", p.itemText(140, 0) + "," + p.itemText(140, 1) + "," + p.itemText(140, 2) + "," + p.itemText(140, 3),
         "Apple,apple pie,banana,pear"},
        {"no selection at first", std::to_string(p.currentIndex(140)), "-1"},
        {"find exact, case-blind", std::to_string(p.findItemExact(140, "BANANA")), "2"},
        {"drop-down starts unselected", std::to_string(p.currentIndex(150)), "-1"},
        {"unknown id reads empty", p.text(9999) + std::to_string(p.itemCount(9999)), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    // Unknown ids are ignored by every setter.
    p.setText(9999, "x");
    p.setChecked(9999, 1);
    // An added row is reported by its index, so -1 can't be mistaken for a row.
    EXPECT_EQ(p.addItem(9999, "x"), -1);

    // Notifications: edits report changes, buttons clicks; programmatic list changes report nothing.
    notes.clear();
    // Selects by program, which must leave notes empty. The text of a list box is that of its
    // selected row, here row 1.
    p.setCurrentIndex(140, 1);
    EXPECT_EQ(p.text(140), "apple pie");
    EXPECT_TRUE(notes.empty());
    // From here on the calls act as the user would and do report. Choosing row 3 moves the
    // selection away from row 1, and the double click on row 0 moves it again.
    p.chooseItem(140, 3);
    p.doubleClickItem(140, 0);
    p.click(2);
    std::string joined;
    for (const std::string& n : notes) joined += n + " ";
    // In order: 140:1 for the choice, 140:1 and 140:2 for the double click, which selects before
    // it reports itself, and 2:0 for the button.
    EXPECT_EQ(joined, "140:1 140:1 140:2 2:0 ");
}

// Enter and Escape are tested by the id that reaches the command callback, not by the dialog
// closing.
TEST(WindowingDialog, EnterPressesTheDefaultButtonAndEscapeCancels) {
    wintest::EnsureQt();
    struct Case { const char* name; int templateId; int key; const char* expected; };
    // Covers both Enter keys, as Qt gives the main one and the keypad one different codes. Dialog
    // 39011 has no default button, yet Enter must still send 1.
    const Case cases[] = {
        {"Enter with a default button", 39010, Qt::Key_Return, "1"},
        {"Enter without one sends OK", 39011, Qt::Key_Enter, "1"},
        {"Escape sends Cancel", 39010, Qt::Key_Escape, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so focus and state from the case before can't influence the
        // key.
        DialogWindow dialog(*res::FindDialog(c.templateId), nullptr);
        std::string seen;
        // Ids are appended without a separator, so a command sent twice would read "11" and fail.
        dialog.panel().setCommandCallback([&](int id, Notify) { seen += std::to_string(id); });
        dialog.show();
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        // The event goes straight to the dialog and sendEvent returns after it has been handled,
        // so the result can be checked at once without an event loop.
        QCoreApplication::sendEvent(&dialog, &key);
        EXPECT_EQ(seen, c.expected);
    }
}

// Runs real modal dialogs without a user: the hook gets the dialog and acts on it, and runModal
// returns the result of that.
TEST(WindowingDialog, ModalHookDrivesTheDialogAndItsResultComesBack) {
    wintest::EnsureQt();
    // The log is shared by the whole process, so dialogs shown by earlier tests have to go before
    // the ids are compared at the end.
    platform::ClearModalDialogLog();
    struct Case { const char* name; std::function<void(DialogWindow&)> drive; int expected; std::string text; };
    // Each drive function must end the dialog itself, by a button or by closing the window. In the
    // last case the click on the disabled button returns false and leaves the dialog open, so the
    // Cancel that follows decides the result.
    const Case cases[] = {
        {"typed and OK", [](DialogWindow& d) { d.panel().typeText(101, "Zoe"); d.panel().click(1); }, platform::IdOk, "Zoe"},
        {"window closed", [](DialogWindow& d) { d.close(); }, platform::IdCancel, ""},
        {"disabled button does nothing, then Cancel",
         [](DialogWindow& d) { EXPECT_FALSE(d.panel().click(7)); d.panel().click(2); }, platform::IdCancel, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The template is picked by the word "disabled" in the case name, because button 7 exists
        // in 39011 alone. Renaming that case without the word would run it on 39010.
        int templateId = std::string(c.name).find("disabled") != std::string::npos ? 39011 : 39010;
        DialogWindow dialog(*res::FindDialog(templateId), nullptr);
        bool initRan = false;
        dialog.setInitCallback([&] { initRan = true; });
        // Installed before runModal and taken down at the end of the round, so the next case
        // starts with its own hook.
        platform::ScopedModalDialogHook hook(c.drive);
        EXPECT_EQ(dialog.runModal(), c.expected);
        EXPECT_TRUE(initRan);
        if (templateId == 39010) {
            // The controls are still readable after runModal has returned, which is how a caller
            // gets the typed values. Template 39011 has no edit 101, hence the condition.
            EXPECT_EQ(dialog.panel().text(101), c.text);
        }
    }
    // One entry for each run, in the order of the cases, by template id.
    EXPECT_EQ(platform::ModalDialogsShown(), (std::vector<int>{39010, 39010, 39011}));
}

}  // namespace
