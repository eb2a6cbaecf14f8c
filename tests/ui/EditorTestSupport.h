// Shared pieces of the event editor and picker tests: a program directory with a real events table, the editor driven while it runs, rows as python3-dbfread reads them.
#pragma once

#include "MainViewTestSupport.h"

#include "core/Dates.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/HelpViewer.h"
#include "ui/dialogs/CEventEditorDlg.h"

#include <QLineEdit>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace editortest {

using platform::DialogWindow;

// Every row of the current events table as Debian's python3-dbfread reads it (it reads rows with
// and without notes alike), one line each:
// "NAME|EVENT|TYPE DAY MONTH MINUTES HOURS STARTYR|notes" with the notes' line ends as "\n".
inline std::string RowsByDbfread(const std::string& programDir) {
    static const char* script = R"(
import sys, dbfread
for row in dbfread.DBF(sys.argv[1], char_decode_errors="strict"):
    numbers = " ".join("%d" % row[f] for f in ("TYPE", "DAY", "MONTH", "MINUTES", "HOURS", "STARTYR"))
    notes = (row["NOTES"] or "").replace("\r\n", "\\n")
    print("%s|%s|%s|%s" % (row["NAME"].strip(), row["EVENT"].strip(), numbers, notes))
)";
    testsupport::WriteFile(programDir + "read_rows.py", script);
    const auto result = testsupport::RunCommand("/usr/bin/python3 " + testsupport::ShellQuote(programDir + "read_rows.py") +
                                                " " + testsupport::ShellQuote(programDir + "KNOTAN.DBF"));
    return result.exitCode == 0 ? result.out : "python3-dbfread failed: " + result.err;
}

// The rows as knot reads them, in the same form.
inline std::string RowsByKnot() {
    std::string out;
    for (int n = 1; n <= knot::EventCount(); ++n) {
        knot::EventRecord r;
        knot::NotesBuffer notes;
        knot::ReadEvent(n, r, &notes);
        char numbers[128];
        std::snprintf(numbers, sizeof numbers, "%.0f %.0f %.0f %.0f %.0f %.0f", r.TYPE, r.DAY, r.MONTH, r.MINUTES,
                      r.HOURS, r.STARTYR);
        std::string shownNotes;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (notes.compare(i, 2, "\r\n") == 0) {
                shownNotes += "\\n";
                ++i;
            } else {
                shownNotes += notes[i];
            }
        }
        out += std::string(r.NAME) + "|" + r.EVENT + "|" + numbers + "|" + shownNotes + "\n";
    }
    return out;
}

// The editor while it runs: its panel and the dialog object.
struct Editor {
    platform::ControlPanel& panel;
    knot::CEventEditorDlg& dialog;

    std::string Text(int id) const { return panel.text(id); }
    void Type(int id, const std::string& text) { EXPECT_TRUE(panel.typeText(id, text)) << "box " << id; }
    void Click(int id) { EXPECT_TRUE(panel.click(id)) << "button " << id; }
    std::string Position() const { return panel.text(knot::editorctl::PositionText); }
    std::string Caption() const { return panel.window()->windowTitle().toStdString(); }
    // The control that has the focus within the editor's window (whether or not the window is
    // the active one, which it is not on the offscreen platform); 0 for none.
    int Focus() const {
        QWidget* focused = panel.window()->focusWidget();
        for (int id : panel.controlIds())
            if (focused != nullptr && panel.control(id) == focused) return id;
        return 0;
    }
    // The text selected in a single-line box.
    std::string Selected(int id) const {
        auto* edit = qobject_cast<QLineEdit*>(panel.control(id));
        return edit ? edit->selectedText().toStdString() : "<not a line box>";
    }
};

// A program directory, KNOT.INI and clock of their own (Monday 8 May 1995, 09:41), the editor's
// run state fresh, message boxes answered by `answer` (OK by default) and help recorded.
class EditorWorld : public viewtest::MainViewWorld {
public:
    explicit EditorWorld(platform::LocalTime now = viewtest::Monday0941()) : MainViewWorld(now) {
        knot::SetViewedDayToToday();
        platform::SetHelpHook([](const platform::HelpRequest&) { return true; });
        platform::SetMessageAnswerer([this](const platform::MessageRecord&) { return answer; });
        knot::CreateEventsTable("KNOTAN");
    }

    int answer = platform::IdOk;
    // How the dialogs the editor opens are answered, by template id; without an entry Cancel.
    std::map<int, std::function<void(DialogWindow&)>> pickers;

    // Runs the editor opened on record index start; steps act on it while it is on screen and
    // should end it (OK or Escape); a run they leave open is cancelled, answering No to the
    // question about unsaved changes. Returns DoModal's result.
    int RunEditor(int start, const std::function<void(Editor&)>& steps) {
        knot::CEventEditorDlg editor(start);
        platform::ScopedModalDialogHook hook([&](DialogWindow& window) {
            if (window.templateId() == 103) {
                Editor e{window.panel(), editor};
                steps(e);
                // Left open: cancelled, with changes discarded when the editor asks about them.
                if (window.isRunningModal()) {
                    const int kept = answer;
                    answer = platform::IdNo;
                    window.panel().notify(platform::IdCancel, platform::Notify::Command);
                    answer = kept;
                }
                return;
            }
            auto it = pickers.find(window.templateId());
            if (it != pickers.end())
                it->second(window);
            else
                window.panel().click(platform::IdCancel);
        });
        return editor.DoModal();
    }
};

}  // namespace editortest
