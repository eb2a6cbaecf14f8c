// Tests that every text of knot's dialogs fits its box, measured with the controls' fonts, at the scale the test runs at.
#include "support/DialogTextFit.h"
#include "support/WindowingTestSupport.h"

#include "platform/windowing/Appearance.h"
#include "platform/windowing/MessageBoxes.h"
#include "platform/windowing/Resources.h"
#include "ui/dialogs/CEventDetailDlg.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs as part of the suite and again with QT_SCALE_FACTOR=2 (tests/fit.cmake).
TEST(DialogTextFit, EveryTextOfEveryDialogFitsItsBox) {
    wintest::EnsureQt();
    int templates = 0;
    std::string faults;
    for (int id = 100; id < 200; ++id) {
        const res::DialogTemplate* t = res::FindDialog(id);
        if (!t) continue;
        ++templates;
        for (const std::string& f : testsupport::TextsThatDoNotFit(*t)) faults += f + "\n";
    }
    EXPECT_GE(templates, 14) << "the dialog templates were not all found";
    EXPECT_EQ(faults, "");
}

// A window is as wide as its caption needs in the title bar: the message boxes with short texts
// and the event detail, whose title is the only place that shows the event's kind, date and time.
TEST(MessageCaptionFit, CaptionsAreReadWhole) {
    wintest::EnsureQt();
    platform::SetMessageAnswerer(nullptr);
    struct Case { const char* caption; const char* text; };
    const Case cases[] = {
        {"Delete Event!", "Are you sure?"},
        {"Convert from v3...", "3 Events Converted!"},
        {"Sort...", "3  Events Sorted!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        int width = 0;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                width = box->width();
                box->close();
            }
        });
        platform::ShowMessage(nullptr, c.text, c.caption, platform::MessageIcon::Question, platform::MessageButtons::Ok);
        EXPECT_GE(width, platform::CaptionWidth(QString::fromUtf8(c.caption)));
    }

    const res::DialogTemplate* detail = res::FindDialog(knot::EventDetailTemplate);
    ASSERT_NE(detail, nullptr);
    platform::DialogWindow window(*detail, nullptr);
    const QString title = QStringLiteral("This Every Other Week Event:  Wednesday, 12/31/2026  11:45pm");
    window.setWindowTitle(title);
    EXPECT_GE(window.width(), platform::CaptionWidth(title));
    EXPECT_EQ(window.panel().width(), window.width()) << "the controls' panel fills the wider window";
    window.setWindowTitle(QStringLiteral("Event..."));
    EXPECT_EQ(window.size(), window.panel().templateSize()) << "a short caption keeps the template's size";
}

}  // namespace
