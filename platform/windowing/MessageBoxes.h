// Message boxes with caption, icon and buttons, and the desktop's beeps; with a test answerer.
#pragma once

#include "platform/windowing/ButtonIds.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

enum class MessageIcon { None, Stop, Exclamation, Question, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
// The beep kinds of the desktop; each icon has its own.
enum class BeepKind { Default, Stop, Exclamation, Question, Information };

BeepKind BeepKindOf(MessageIcon icon);

// One message box as it was shown, with the button that answered it.
struct MessageRecord {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    int answer = 0;  // IdOk, IdCancel, IdYes or IdNo
    int defaultAnswer = 0;  // the default button asked for, or 0 for the usual one
};

// Sounds `beep` (by default the beep of the icon's kind), then shows a modal message box over
// owner (may be null) and returns the button pressed: IdOk, IdCancel, IdYes or IdNo. Closing the
// box with Escape answers IdCancel where there is a Cancel button, IdNo for Yes/No and IdOk for
// OK alone. The default button (Enter) is OK or Yes unless defaultAnswer names another one.
int ShowMessage(QWidget* owner, std::string_view text, std::string_view caption,
                MessageIcon icon = MessageIcon::Stop, MessageButtons buttons = MessageButtons::Ok,
                std::optional<BeepKind> beep = std::nullopt, int defaultAnswer = 0);

// The desktop's bell, recorded with its kind.
void Beep(BeepKind kind = BeepKind::Default);

// Test hook: when set, message boxes are not shown; the answerer sees each one and returns the
// button pressed (a value the buttons do not offer counts as the Escape answer).
using MessageAnswerer = std::function<int(const MessageRecord& message)>;
void SetMessageAnswerer(MessageAnswerer answerer);

// Every message box and beep of this process, in order (always recorded).
const std::vector<MessageRecord>& ShownMessages();
const std::vector<BeepKind>& Beeps();
void ClearMessageLog();

// Readable forms for test output: "Oh Knot! | stop | OK | <text> -> OK", "exclamation".
std::string DescribeMessage(const MessageRecord& message);
std::string BeepName(BeepKind kind);
std::string IconName(MessageIcon icon);

}  // namespace platform
