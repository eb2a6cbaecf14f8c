// Tests of framework dialogs: data exchange on OK and Cancel, validation, command maps, modeless windows.
#include "framework/Application.h"
#include "framework/Dialog.h"
#include "platform/windowing/MessageBoxes.h"
#include "support/WindowingTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

namespace {

using res::ControlKind;
using platform::DialogWindow;
using platform::Notify;

// Drives dialogs built from one template through their panels, as a user would, and checks return
// codes, members, messages and window lifetime. ExchangeDialog covers the exchange between
// controls and members, NumberDialog covers a dialog that hands back a value, and a local Splash
// covers modeless windows. A modal run blocks until the dialog closes, so each script is installed
// as a hook before the run starts. The message log and the message answerer are shared by the
// tests, which clear or reset them around their cases.
const res::RegisterDialog kExchange({39200, "Exchange", 0, 0, 160, 100, "MS Sans Serif", 8,
    res::DialogPopup | res::DialogCaption | res::DialogModalFrame,
    {
        {1, ControlKind::DefPushButton, "OK", 110, 4, 40, 14},
        {2, ControlKind::PushButton, "Cancel", 110, 20, 40, 14},
        {101, ControlKind::Edit, "", 4, 4, 90, 12, res::StyleBorder},
        {102, ControlKind::Edit, "", 4, 20, 40, 12, res::StyleBorder},
        {103, ControlKind::AutoCheckBox, "Check", 4, 36, 60, 10},
        {104, ControlKind::AutoRadioButton, "A", 4, 48, 30, 10, res::StyleGroup},
        {105, ControlKind::AutoRadioButton, "B", 40, 48, 30, 10},
        {106, ControlKind::AutoRadioButton, "Next group", 80, 48, 50, 10, res::StyleGroup},
        {110, ControlKind::PushButton, "Count", 110, 40, 40, 14},
        {120, ControlKind::ListBox, "", 4, 62, 60, 30, res::StyleNotify | res::StyleBorder},
    }});

// The members' initial values are what the controls show at first and what Cancel must leave
// untouched.
class ExchangeDialog : public fw::Dialog {
public:
    ExchangeDialog() : Dialog(39200) {
        // The button's handler changes the edit, not the member: "clicked" reaches name only when
        // OK saves it. A double-click on the list goes to OnOK, so it closes the dialog with the
        // same saving as the OK button.
        AddCommands({
            {110, 110, [this](int) { ++clicks; GetControl(101).SetText("clicked"); }},
            {120, 120, [this](int) { OnOK(); }, Notify::DoubleClick},
        });
    }
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        // Gives the list a row 0 for the double-click case to hit.
        GetControl(120).AddString("line");
        return true;
    }
    // One list of bindings serves both directions: it fills the controls when the dialog opens and
    // reads them back on OK.
    void DoDataExchange(fw::DataExchange& dx) override {
        // At most 10 characters are kept, so "Alexander the Great" is saved as "Alexander " with
        // its trailing space.
        dx.Text(101, name, 10);
        // Both bounds are allowed; text that is no number or lies outside them stops OK.
        dx.Number(102, number, 0, 99);
        dx.Check(103, check);
        // Holds the position within the group that starts at 104, not a control id: 1 means button
        // 105. Button 106 starts a group of its own.
        dx.Radio(104, radio);
    }
    std::string name = "Bo";
    int number = 7;
    int check = 1;
    int radio = 1;
    // Not part of the exchange; the command handler alone changes it.
    int clicks = 0;
};

std::string Members(const ExchangeDialog& d) {
    return d.name + "|" + std::to_string(d.number) + "|" + std::to_string(d.check) + "|" + std::to_string(d.radio) +
           "|" + std::to_string(d.clicks);
}

TEST(FrameworkDialog, ModalDialogsExchangeValidateAndRouteTheirCommands) {
    wintest::EnsureQt();
    platform::ClearMessageLog();
    // Answers each message box with OK, so the validation cases run without a user.
    platform::SetMessageAnswerer([](const platform::MessageRecord&) { return platform::IdOk; });
    struct Case { const char* name; std::function<void(DialogWindow&)> drive; int result; const char* members; const char* messages; };
    const Case cases[] = {
        {"controls start from the members; OK saves them",
         [](DialogWindow& d) {
             auto& p = d.panel();
             // The parts are "Bo", "7", "1" for the ticked box and 105 for the chosen radio
             // button.
             EXPECT_EQ(p.text(101) + p.text(102) + std::to_string(p.checked(103)) + std::to_string(p.checkedRadioButton(104, 106)), "Bo71105");
             p.typeText(101, "Alexander the Great");
             p.typeText(102, "42");
             p.click(103);
             p.click(104);
             p.click(1);
         },
         platform::IdOk, "Alexander |42|0|0|0", ""},
        {"Cancel keeps the members", [](DialogWindow& d) { d.panel().typeText(101, "Zed"); d.panel().click(2); },
         platform::IdCancel, "Bo|7|1|1|0", ""},
        {"a bad number keeps the dialog open",
         [](DialogWindow& d) {
             d.panel().typeText(102, "4x2");
             d.panel().click(1);
             EXPECT_TRUE(d.isVisible());
             // Typing replaces the earlier text. This value parses but exceeds 99, so it draws the
             // second message rather than the first.
             d.panel().typeText(102, "100");
             d.panel().click(1);
             // Spaces around a number are accepted, and 5 is saved.
             d.panel().typeText(102, " 5 ");
             d.panel().click(1);
         },
         platform::IdOk, "Bo|5|1|1|0",
         "Please enter a whole number.;Please enter a whole number between 0 and 99.;"},
        {"the command map and a notification",
         [](DialogWindow& d) { d.panel().click(110); d.panel().doubleClickItem(120, 0); },
         platform::IdOk, "clicked|7|1|1|1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearMessageLog();
        ExchangeDialog dialog;
        // Must be in place before DoModal, which returns only after the script has closed the
        // dialog.
        platform::ScopedModalDialogHook hook(c.drive);
        EXPECT_EQ(dialog.DoModal(), c.result);
        // The window is gone by now, but the members can still be read from the dialog object.
        EXPECT_FALSE(dialog.HasWindow());
        EXPECT_EQ(Members(dialog), c.members);
        std::string messages;
        for (const auto& m : platform::ShownMessages()) messages += m.text + ";";
        EXPECT_EQ(messages, c.messages);
    }
    // The answerer outlives the test unless it is taken away here.
    platform::SetMessageAnswerer(nullptr);
}

// A dialog that hands back a checked number from edit 102, or nothing when cancelled.
class NumberDialog : public fw::ResultDialog<int> {
public:
    NumberDialog() : ResultDialog(39200) {}
    // Replaces the usual OK handling: it reads the edit directly, and the dialog closes only
    // through Accept.
    void OnOK() override {
        const std::string text = GetControl(102).GetText();
        // Digits only, so a sign or a space is refused, unlike in ExchangeDialog's number field.
        // The empty check is needed because an empty text holds no wrong character to find.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
            platform::ShowMessage(nullptr, "Not a number", "Test", platform::MessageIcon::Stop, platform::MessageButtons::Ok);
            // Leaving without Accept keeps the dialog open for another try.
            return;
        }
        Accept(std::stoi(text));
    }
};

TEST(FrameworkDialog, ResultDialogsHandBackTheCheckedValueOrNothing) {
    wintest::EnsureQt();
    platform::SetMessageAnswerer([](const platform::MessageRecord&) { return platform::IdOk; });
    // Here messages is a count: the "4x" case shows one box before 7 is accepted.
    struct Case { const char* name; std::function<void(DialogWindow&)> drive; std::optional<int> result; int messages; };
    const Case cases[] = {
        {"OK with a good value", [](DialogWindow& d) { d.panel().typeText(102, "42"); d.panel().click(1); }, 42, 0},
        {"a bad value keeps the dialog open until it is mended",
         [](DialogWindow& d) {
             d.panel().typeText(102, "4x");
             d.panel().click(1);
             EXPECT_TRUE(d.isVisible());
             d.panel().typeText(102, "7");
             d.panel().click(1);
         },
         7, 1},
        {"Cancel gives nothing", [](DialogWindow& d) { d.panel().typeText(102, "5"); d.panel().click(2); }, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ClearMessageLog();
        NumberDialog dialog;
        platform::ScopedModalDialogHook hook(c.drive);
        EXPECT_EQ(dialog.Run(), c.result);
        EXPECT_EQ(static_cast<int>(platform::ShownMessages().size()), c.messages);
    }
    // A second run starts without the first run's value.
    NumberDialog dialog;
    {
        // The block ends this hook before the next one is installed on the same dialog object.
        platform::ScopedModalDialogHook hook([](DialogWindow& d) { d.panel().typeText(102, "3"); d.panel().click(1); });
        EXPECT_EQ(dialog.Run(), 3);
    }
    {
        platform::ScopedModalDialogHook hook([](DialogWindow& d) { d.panel().click(2); });
        // A value left over from the first run would show up here as 3.
        EXPECT_EQ(dialog.Run(), std::nullopt);
    }
    platform::SetMessageAnswerer(nullptr);
}

TEST(FrameworkDialog, MissingTemplatesFailAndModelessWindowsComeAndGo) {
    wintest::EnsureQt();
    // No template is registered under this id, so both ways of opening fail and report it by their
    // return values.
    fw::Dialog missing(4242);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create());

    int destroyed = 0;
    // Counts through a pointer to the test's own variable, so each OnDestroy call shows up there.
    struct Splash : fw::Dialog {
        explicit Splash(int* d) : Dialog(39200), destroyed(d) {}
        void OnDestroy() override { ++*destroyed; }
        int* destroyed;
    } splash(&destroyed);
    ASSERT_TRUE(splash.Create());
    EXPECT_TRUE(splash.HasWindow());
    EXPECT_TRUE(splash.Window()->isVisible());
    splash.DestroyWindow();
    EXPECT_FALSE(splash.HasWindow());
    // The count is checked before any events are pumped, so OnDestroy must run within
    // DestroyWindow itself.
    EXPECT_EQ(destroyed, 1);
    splash.DestroyWindow();  // twice is harmless
    EXPECT_EQ(destroyed, 1);
    wintest::Pump();

    // An owner that goes first takes the modeless window with it; the dialog lets go of it.
    auto owner = std::make_unique<QWidget>();
    // The same object opens a second window, so the count goes on from 1.
    ASSERT_TRUE(splash.Create(owner.get()));
    // Qt deletes child widgets with their parent. The dialog object lives on and must forget the
    // window, or the DestroyWindow below would act on a deleted one.
    owner.reset();
    EXPECT_FALSE(splash.HasWindow());
    EXPECT_EQ(destroyed, 2);
    splash.DestroyWindow();
    EXPECT_EQ(destroyed, 2);
    wintest::Pump();
}

}  // namespace
