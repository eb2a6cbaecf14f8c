// Tests of the document template, the new and open commands and the standard settings in KNOT.INI.
#include "framework/Application.h"
#include "framework/Commands.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/FrameWindow.h"
#include "framework/View.h"
#include "platform/windowing/FileDialogs.h"
#include "support/TestSupport.h"
#include "support/WindowingTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs a one-document application from start to exit and checks the order of its events, its
// recent-file list and its settings. The document and the view append a word to the shared gTrace
// on each step, so one string shows which came first. TemplateApp registers a template made of
// three factories and then asks for a new document itself, so a started application already has
// its frame. The first test sends commands to that frame and reads the settings file after
// ExitInstance; the second clears run, so InitInstance returns before settings or template exist.
const res::RegisterStrings kTitle({{39400, "Template Title\nDoc\nNew Doc\nLists\n.DBF\nT.Document\nT Document"}});

std::string gTrace;

class TraceDocument : public fw::Document {
public:
    bool OnNewDocument() override { gTrace += "new "; return Document::OnNewDocument(); }
    bool OnOpenDocument(const std::string& path) override { gTrace += "open:" + path + " "; return Document::OnOpenDocument(path); }
};

class TraceView : public fw::View {
public:
    void OnInitialUpdate() override { gTrace += "init "; }
    ~TraceView() override { gTrace += "view-gone "; }
};

class TemplateApp : public fw::Application {
public:
    bool InitInstance() override {
        if (!run) return false;
        LoadStdProfileSettings(4);
        AddDocTemplate(std::make_unique<fw::SingleDocTemplate>(
            39400, [] { return std::make_unique<TraceDocument>(); },
            [] { return std::make_unique<fw::FrameWindow>(); }, [] { return std::make_unique<TraceView>(); }));
        // Accounts for the first "new init" in the trace, before any test command is sent.
        OnFileNew();
        return true;
    }
    bool run = true;
};

TEST(FrameworkDocTemplate, NewAndOpenEndWithTheInitialUpdateAndKeepTheRecentFiles) {
    wintest::EnsureQt();
    testsupport::ScopedConfigHome config;
    // Written before the application starts, because InitInstance is where the settings are
    // loaded.
    testsupport::WriteFile(config.iniPath(), "[Recent File List]\nFile1=/old/one.dbf\nFile2=/old/two.dbf\n[Settings]\nPreviewPages=2\n");
    gTrace.clear();
    {
        TemplateApp app;
        ASSERT_TRUE(app.Start(0, nullptr));
        fw::FrameWindow* frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->windowTitle().toStdString(), "Template Title");
        // Parts are counted from 0 between the line breaks, so part 4 of the title string is
        // ".DBF"; part 9 lies past the last one and reads as empty.
        EXPECT_EQ(app.DocTemplate()->TitlePart(4), ".DBF");
        EXPECT_EQ(app.DocTemplate()->TitlePart(9), "");
        EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"/old/one.dbf", "/old/two.dbf"}));
        EXPECT_EQ(app.PreviewPages(), 2);

        EXPECT_TRUE(frame->SendCommand(fw::cmd::FileNew));
        EXPECT_EQ(app.MainFrame(), frame) << "one document, one frame, reused";
        platform::SetOpenFileAnswerer([](const std::string&) { return std::optional<std::string>("/lists/TWO.DBF"); });
        frame->SendCommand(fw::cmd::FileOpen);
        platform::SetOpenFileAnswerer([](const std::string&) { return std::optional<std::string>(); });
        frame->SendCommand(fw::cmd::FileOpen);  // cancelled: nothing happens
        platform::SetOpenFileAnswerer(nullptr);
        // The opened file goes to the front and the older two move down; the cancelled open adds
        // nothing.
        EXPECT_EQ(app.RecentFiles(), (std::vector<std::string>{"/lists/TWO.DBF", "/old/one.dbf", "/old/two.dbf"}));
        EXPECT_EQ(app.DocTemplate()->GetDocument()->GetTitle(), "TWO.DBF");

        frame->SendCommand(fw::cmd::AppExit);
        wintest::Pump();
        EXPECT_EQ(app.MainFrame(), nullptr);
        app.ExitInstance();
    }
    // One "new init" comes from InitInstance and one from FileNew, then the open follows. The
    // single "view-gone" at the end shows that the same view served all three documents.
    EXPECT_EQ(gTrace, "new init new init open:/lists/TWO.DBF init view-gone ");
    std::string ini = testsupport::ReadFile(config.iniPath());
    EXPECT_NE(ini.find("File1=/lists/TWO.DBF\nFile2=/old/one.dbf\nFile3=/old/two.dbf\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PreviewPages=2"), std::string::npos) << ini;
}

TEST(FrameworkDocTemplate, AFalseStartEndsAtOnceAndWritesNothing) {
    wintest::EnsureQt();
    testsupport::ScopedConfigHome config;
    TemplateApp app;
    // Must be set before Run, which reaches InitInstance.
    app.run = false;
    char name[] = "knot";
    char once[] = "once";
    char* argv[] = {name, once, nullptr};
    EXPECT_EQ(app.Run(2, argv), 0);
    EXPECT_EQ(app.CommandLine(), "once");
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_FALSE(testsupport::Exists(config.iniPath()));
}

}  // namespace
