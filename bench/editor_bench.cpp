// Benchmark of the event editor on a 10,000-row events list with notes: opening it, ">" and "&Next"
// step by step, and a "&Next" that finds nothing; each step's goal is printed beside its figure.
// Goals: the editor open and painted under 20 ms (its first open once another window of the
// program has been shown, as the main window always is before it, and the median of further
// opens); each ">" or "&Next" step under 50 ms; a "&Next" over all 10,000 rows without
// a match under 100 ms. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another
// (QT_QPA_PLATFORM=xcb under Xvfb measures a real X window).
// Usage: bench_editor_bench
#include "BenchProgramDir.h"
#include "core/EventRecord.h"
#include "platform/windowing/DialogWindow.h"
#include "platform/windowing/MessageBoxes.h"
#include "storage/EventsFiles.h"
#include "storage/EventsTable.h"
#include "ui/dialogs/CDayToViewDlg.h"
#include "ui/dialogs/CEventEditorDlg.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace knot;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Rows = 10000;
constexpr int OpenRuns = 12;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The events list of the benchmark's program directory, filled in one open.
void FillTable() {
    std::vector<NewRow> rows;
    for (int i = 1; i <= Rows; ++i) {
        EventRecord r;
        ClearEvent(r);
        SetField(r.NAME, NameWidth, "Person " + std::to_string(i));
        SetField(r.EVENT, EventWidth, i % 2 ? "Birthday" : "Car Payment");
        r.TYPE = i % 8 == 6 ? 0 : i % 8;
        r.DAY = i % 28 + 1;
        r.MONTH = i % 12 + 1;
        r.STARTYR = 1950 + i % 50;
        rows.push_back(NewRow{r, "Card and a call, row " + std::to_string(i)});
    }
    EventsTable t = EventsTable::Open(EventsListPath(EventsList::Current));
    if (!t.Append(rows)) std::abort();
}

struct Figures {
    double mean = 0, worst = 0;
};

// Times `steps` clicks of a button of the running editor.
Figures TimeClicks(platform::ControlPanel& panel, int button, int steps) {
    Figures f;
    for (int i = 0; i < steps; ++i) {
        const Clock::time_point start = Clock::now();
        panel.click(button);
        const double ms = Milliseconds(Clock::now() - start);
        f.mean += ms / steps;
        f.worst = std::max(f.worst, ms);
    }
    return f;
}

void Report(const char* what, double measured, double goal) {
    std::printf("%-58s %8.2f ms  (goal: under %.0f ms) %s\n", what, measured, goal, measured < goal ? "" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const bench::ProgramDir program;
    FillTable();
    platform::SetMessageAnswerer([](const platform::MessageRecord&) { return platform::IdOk; });

    // Opening on the middle of the table: from the construction to the editor on screen and
    // painted. In the program the main window is on screen before the editor opens and has paid
    // for what Qt sets up once (fonts, style); Day To View, a window of the same font and kinds of
    // controls, stands in for it here.
    {
        CDayToViewDlg other;
        platform::ScopedModalDialogHook hook([](platform::DialogWindow& d) {
            d.repaint();
            d.panel().notify(platform::IdCancel, platform::Notify::Command);
        });
        other.DoModal();
    }
    std::vector<double> opens;
    for (int run = 0; run < OpenRuns; ++run) {
        const Clock::time_point opening = Clock::now();
        CEventEditorDlg editor(Rows / 2);
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& d) {
            d.repaint();
            opens.push_back(Milliseconds(Clock::now() - opening));
            d.panel().notify(platform::IdCancel, platform::Notify::Command);
        });
        editor.DoModal();
    }
    const double firstOpenMs = opens.front();
    std::vector<double> later(opens.begin() + 1, opens.end());
    std::sort(later.begin(), later.end());
    const double medianOpenMs = later[later.size() / 2];

    Figures next, search, wrapped;
    double missMs = 0;
    CEventEditorDlg editor(Rows / 2);
    {
        platform::ScopedModalDialogHook hook([&](platform::DialogWindow& d) {
            if (d.templateId() == 104) {  // Search For: a text on every other row, on one row, on none
                static int round = 0;
                const char* texts[] = {"car payment", "Person 9999", "no such text anywhere"};
                d.panel().typeText(1022, texts[std::min(round++, 2)]);
                d.panel().click(platform::IdOk);
                return;
            }
            if (d.templateId() != 103) return;
            next = TimeClicks(d.panel(), editorctl::NextButton, 200);
            std::printf("after 200 steps of \">\": %s\n", d.panel().text(editorctl::PositionText).c_str());
            d.panel().click(editorctl::SearchButton);
            search = TimeClicks(d.panel(), editorctl::SearchNextButton, 200);
            std::printf("after 200 steps of \"&Next\": %s, %s\n", d.panel().text(editorctl::PositionText).c_str(),
                        d.panel().text(editorctl::EventBox).c_str());
            // A text on row 9999 alone: Next after it reads to the end, wraps, and reads up to it.
            d.panel().click(editorctl::SearchButton);
            wrapped = TimeClicks(d.panel(), editorctl::SearchNextButton, 1);
            std::printf("after the wrap: %s\n", d.panel().text(editorctl::PositionText).c_str());
            const Clock::time_point start = Clock::now();
            d.panel().click(editorctl::SearchButton);  // searches all rows twice: after the last found, then from 1
            missMs = Milliseconds(Clock::now() - start);
            std::printf("after a search for nothing: %s, %zu message shown\n",
                        d.panel().text(editorctl::PositionText).c_str(), platform::ShownMessages().size());
            d.panel().notify(platform::IdCancel, platform::Notify::Command);
        });
        editor.DoModal();
    }
    std::printf("Event editor on %d rows with notes\n", Rows);
    Report("opening the editor: its first open, after another window", firstOpenMs, 20);
    Report("opening the editor: median of the further opens", medianOpenMs, 20);
    Report("\">\": mean of 200 steps", next.mean, 50);
    Report("\">\": slowest of 200 steps", next.worst, 50);
    Report("\"&Next\" (a match on every other row): mean of 200", search.mean, 50);
    Report("\"&Next\" (a match on every other row): slowest of 200", search.worst, 50);
    Report("\"&Next\" on the one matching row: to the end, wrapping", wrapped.worst, 50);
    Report("\"&Search\" without a match: every row read (twice)", missMs, 100);
    return 0;
}
