// Message boxes and beeps: the desktop's, or the test answerer's, always recorded.
#include "platform/windowing/MessageBoxes.h"

#include "platform/ProcessState.h"
#include "platform/windowing/Appearance.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace platform {

namespace {

// Each request goes through ShowMessage, which sounds a beep, appends a record to one process-wide
// log and then gets its answer: from the installed answerer, else from a Qt box when an
// application object exists, else from the Escape answer. The record goes in before the answer is
// known and is completed afterwards, so the log also holds boxes that are still open. The log and
// the answerer share one object. The process-state reset replaces that object whole, while
// ClearMessageLog empties only the two lists.
struct Log {
    std::vector<MessageRecord> messages;
    std::vector<BeepKind> beeps;
    MessageAnswerer answerer;
};

// The log is built at the first call, so code that runs during static initialisation can already
// use it.
Log& TheLog() {
    static Log log;
    return log;
}

// Assigning a fresh Log drops the answerer too, so one test's hook does not reach the next. The
// second function describes the state, for example "answerer, 2 shown, 3 beeps".
const ProcessStateReset messageSeamReset(
    "message boxes", [] { TheLog() = Log{}; },
    [] {
        return std::string(TheLog().answerer ? "answerer" : "no answerer") + ", " +
               std::to_string(TheLog().messages.size()) + " shown, " + std::to_string(TheLog().beeps.size()) + " beeps";
    });

// ShowMessage checks both the requested default and the answerer's reply with this, so neither can
// name a button that is not in the box.
bool Offers(MessageButtons buttons, int answer) {
    switch (buttons) {
    case MessageButtons::Ok: return answer == IdOk;
    case MessageButtons::OkCancel: return answer == IdOk || answer == IdCancel;
    case MessageButtons::YesNo: return answer == IdYes || answer == IdNo;
    case MessageButtons::YesNoCancel: return answer == IdYes || answer == IdNo || answer == IdCancel;
    }
    return false;
}

// Must agree with what Escape does in the Qt box, because it also stands in for an answer when no
// box can be shown.
int EscapeAnswer(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok: return IdOk;
    case MessageButtons::OkCancel: return IdCancel;
    case MessageButtons::YesNo: return IdNo;
    case MessageButtons::YesNoCancel: return IdCancel;
    }
    return IdOk;
}

std::string ButtonsName(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok: return "OK";
    case MessageButtons::OkCancel: return "OK/Cancel";
    case MessageButtons::YesNo: return "Yes/No";
    case MessageButtons::YesNoCancel: return "Yes/No/Cancel";
    }
    return "?";
}

std::string AnswerName(int answer) {
    switch (answer) {
    case IdOk: return "OK";
    case IdCancel: return "Cancel";
    case IdYes: return "Yes";
    case IdNo: return "No";
    default: return std::to_string(answer);
    }
}

// Needs a QApplication; ShowMessage checks for one first. The call blocks in a nested event loop
// until the box closes.
int RunQtBox(QWidget* owner, const MessageRecord& rec) {
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromStdString(rec.caption));
    box.setText(QString::fromStdString(rec.text));
    // Qt would otherwise guess the format, and a text containing something like "<b>" could lose
    // its tags instead of being shown as written.
    box.setTextFormat(Qt::PlainText);
    switch (rec.icon) {
    case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MessageIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (rec.buttons) {
    case MessageButtons::Ok: buttons = QMessageBox::Ok; break;
    case MessageButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; defaultButton = QMessageBox::Yes; break;
    case MessageButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        defaultButton = QMessageBox::Yes;
        break;
    }
    // Overrides the usual default chosen above: Yes/No starts with Yes, and IdNo changes it to No.
    // ShowMessage has already replaced a button that is not offered by 0, which leaves the usual
    // one.
    switch (rec.defaultAnswer) {
    case IdOk: defaultButton = QMessageBox::Ok; break;
    case IdCancel: defaultButton = QMessageBox::Cancel; break;
    case IdYes: defaultButton = QMessageBox::Yes; break;
    case IdNo: defaultButton = QMessageBox::No; break;
    default: break;
    }
    // As wide as its caption needs, so that the title bar shows it whole ("Delete Event!").
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // The buttons must be in the box before the next two calls, which look up one of them by its
    // identifier.
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    // There is no Cancel button here, so No is named outright to match EscapeAnswer.
    if (rec.buttons == MessageButtons::YesNo) box.setEscapeButton(QMessageBox::No);
    int pressed = box.exec();
    switch (pressed) {
    case QMessageBox::Ok: return IdOk;
    case QMessageBox::Cancel: return IdCancel;
    case QMessageBox::Yes: return IdYes;
    case QMessageBox::No: return IdNo;
    default: return EscapeAnswer(rec.buttons);
    }
}

}  // namespace

BeepKind BeepKindOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None: return BeepKind::Default;
    case MessageIcon::Stop: return BeepKind::Stop;
    case MessageIcon::Exclamation: return BeepKind::Exclamation;
    case MessageIcon::Question: return BeepKind::Question;
    case MessageIcon::Information: return BeepKind::Information;
    }
    return BeepKind::Default;
}

// The kind is kept only in the log; the sound is the same for every kind. Without an application
// object the beep is recorded but silent.
void Beep(BeepKind kind) {
    TheLog().beeps.push_back(kind);
    if (qApp) QApplication::beep();
}

int ShowMessage(QWidget* owner, std::string_view text, std::string_view caption, MessageIcon icon,
                MessageButtons buttons, std::optional<BeepKind> beep, int defaultAnswer) {
    Beep(beep.value_or(BeepKindOf(icon)));
    // A default the box does not offer becomes 0: IdCancel with Yes/No is stored as 0, and Yes
    // stays the default.
    MessageRecord rec{std::string(text), std::string(caption), icon, buttons, 0, Offers(buttons, defaultAnswer) ? defaultAnswer : 0};
    Log& log = TheLog();
    // The position is kept rather than a reference, because an answerer or the box's event loop
    // may show another message, and the growing vector may then move its records.
    std::size_t index = log.messages.size();
    log.messages.push_back(rec);
    int answer;
    // Works on a copy, so an answerer may replace or remove itself while it runs.
    if (MessageAnswerer answerer = log.answerer) {
        answer = answerer(rec);
        // For example, IdCancel returned for a Yes/No box becomes IdNo.
        if (!Offers(buttons, answer)) answer = EscapeAnswer(buttons);
    } else if (qApp) {
        answer = RunQtBox(owner, rec);
    } else {
        answer = EscapeAnswer(buttons);
    }
    // The log may have been cleared while the box was open, which would leave no record at this
    // position.
    if (index < log.messages.size()) log.messages[index].answer = answer;
    return answer;
}

void SetMessageAnswerer(MessageAnswerer answerer) { TheLog().answerer = std::move(answerer); }
// This is the live list: the next message may move its elements, so copy a record to keep it.
const std::vector<MessageRecord>& ShownMessages() { return TheLog().messages; }
const std::vector<BeepKind>& Beeps() { return TheLog().beeps; }
// The answerer stays installed.
void ClearMessageLog() {
    TheLog().messages.clear();
    TheLog().beeps.clear();
}

std::string IconName(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None: return "none";
    case MessageIcon::Stop: return "stop";
    case MessageIcon::Exclamation: return "exclamation";
    case MessageIcon::Question: return "question";
    case MessageIcon::Information: return "information";
    }
    return "?";
}

std::string BeepName(BeepKind kind) {
    switch (kind) {
    case BeepKind::Default: return "default";
    case BeepKind::Stop: return "stop";
    case BeepKind::Exclamation: return "exclamation";
    case BeepKind::Question: return "question";
    case BeepKind::Information: return "information";
    }
    return "?";
}

std::string DescribeMessage(const MessageRecord& m) {
    return m.caption + " | " + IconName(m.icon) + " | " + ButtonsName(m.buttons) + " | " + m.text +
           " -> " + AnswerName(m.answer);
}

}  // namespace platform
