// Tests of the help file format and the help window opened at a context number.
#include "platform/windowing/HelpViewer.h"
#include "support/TestSupport.h"
#include "support/WindowingTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMainWindow>

namespace {

using namespace platform;

// Flattens a parsed document into text, so one string comparison covers topics, order, links and
// errors, and a failure shows the whole document.
std::string Outline(const HelpDocument& doc) {
    std::string out = "contents " + std::to_string(doc.contentsContext) + ", help on help " +
                      std::to_string(doc.helpOnHelpContext) + "\n";
    // The title line is left out when there is none, so cases without a title needn't mention it.
    if (!doc.title.empty()) out += "title " + doc.title + "\n";
    for (const HelpTopic& t : doc.topics) {
        out += "[" + std::to_string(t.context) + "] " + t.title + "\n";
        // A negative linkTo marks an ordinary paragraph; zero and above is the topic a link leads
        // to.
        for (const HelpParagraph& p : t.paragraphs)
            out += (p.linkTo >= 0 ? "  -> " + std::to_string(p.linkTo) + " " : "  ") + p.text + "\n";
    }
    for (const std::string& e : doc.errors) out += "! " + e + "\n";
    return out;
}

// The parser works on a string alone, so no file and no Qt application are needed here.
TEST(WindowingHelp, ParserReadsTopicsParagraphsAndLinks) {
    struct Case { const char* name; const char* text; const char* expected; };
    // Lines of a paragraph are joined with one space, so "Choose" and "  a topic:" give "Choose a
    // topic:", and a blank line ends the paragraph. Errors never stop the parser. The text "lost"
    // under the repeated topic 5 is dropped without an error of its own, and 99999 is refused with
    // the same message as "x". Without a signature the topics are still read. A title is trimmed
    // at both ends, and the empty @title that follows keeps the first one.
    const Case cases[] = {
        {"topics, joined lines, links, comments, CR LF",
         "KNOTHELP 1\r\n@contents 1\r\n# note\r\n@topic 1 Contents\r\nChoose\r\n  a topic:\r\n\r\n@link 3 The main window\r\n"
         "@topic 3 The main window\nIt shows the list.\n\nF1 opens help.\n",
         "contents 1, help on help -1\n[1] Contents\n  Choose a topic:\n  -> 3 The main window\n"
         "[3] The main window\n  It shows the list.\n  F1 opens help.\n"},
        {"damaged lines are noted and skipped",
         "KNOTHELP 1\nstray text\n@topic x Bad\n@topic 5 Five\nkept\n@topic 5 Again\nlost\n@bogus 1\n@topic 99999 Big\n",
         "contents -1, help on help -1\n[5] Five\n  kept\n! line 2: text before the first topic\n"
         "! line 3: a context number is needed after @topic\n! line 6: topic 5 given twice\n"
         "! line 8: unknown directive @bogus\n! line 9: a context number is needed after @topic\n"},
        {"no signature", "@topic 1 One\ntext\n", "contents -1, help on help -1\n[1] One\n  text\n! line 1: missing signature KNOTHELP\n"},
        {"the file's title", "KNOTHELP 1\n@title  Knot! Help \n@title\n@topic 1 One\n",
         "contents -1, help on help -1\ntitle Knot! Help\n[1] One\n! line 3: a title is needed after @title\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Outline(ParseHelpFile(c.text)), c.expected);
    }
}

// The cases run in order and share one history and one log, so moving or adding a case changes
// what back() and the log expect below.
TEST(WindowingHelp, WindowOpensAtTheContextAskedFor) {
    wintest::EnsureQt();
    testsupport::TempDir dir;
    // Written in lower case but asked for as KNOT.HLP, so on a case-sensitive file system the file
    // has to be found whatever its case.
    testsupport::WriteFile(dir.file("knot.hlp"),
                           "KNOTHELP 1\n@contents 1\n@topic 1 Contents\n@link 18 Calendar\n"
                           "@topic 3 Main window\nThe list.\n@topic 18 Calendar\nOne month.\n");
    const std::string file = dir.file("KNOT.HLP");
    ClearHelpLog();
    // Without a hook the real window opens, which the text checks need.
    SetHelpHook(nullptr);
    struct Case { const char* name; HelpRequestKind kind; int context; bool ok; const char* shown; };
    // Asking for topic 42 returns false and still shows a window, with the note placed between the
    // contents' title and its links. Help on help comes from the program, as the file has no such
    // topic.
    const Case cases[] = {
        {"context jump", HelpRequestKind::Context, 18, true, "Calendar\nOne month."},
        {"contents", HelpRequestKind::Contents, 0, true, "Contents\nCalendar"},
        {"missing topic shows the contents with a note", HelpRequestKind::Context, 42, false,
         "Contents\nThere is no help topic 42.\nCalendar"},
        {"built-in help on help", HelpRequestKind::HelpOnHelp, 0, true, "How to Use Help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShowHelp(file, c.kind, c.context), c.ok);
        ASSERT_NE(ActiveHelpWindow(), nullptr);
        std::string text = ActiveHelpWindow()->currentText();
        // Compares the beginning of the text, so the built-in help page can change below its
        // heading.
        EXPECT_EQ(text.substr(0, std::string(c.shown).size()), c.shown);
    }
    // The page before help on help was the contents shown in place of topic 42, so going back
    // leads to context 1 and not 42.
    ActiveHelpWindow()->back();
    EXPECT_EQ(ActiveHelpWindow()->currentContext(), 1);
    // A missing file fails too, but the request is logged all the same, as 0:3 below.
    EXPECT_FALSE(ShowHelp(dir.file("NONE.HLP"), HelpRequestKind::Context, 3));
    ActiveHelpWindow()->close();

    // The hook's answer becomes the result: the file has no topic 7, so without the hook this call
    // would return false.
    SetHelpHook([](const HelpRequest&) { return true; });
    EXPECT_TRUE(ShowHelp(file, HelpRequestKind::Context, 7));
    // The hook belongs to the process and would otherwise answer for later tests.
    SetHelpHook(nullptr);
    std::string log;
    for (const HelpRequest& r : RequestedHelp()) log += std::to_string(int(r.kind)) + ":" + std::to_string(r.context) + " ";
    // Kind and context of each request in order, with Context as 0, Contents as 1 and HelpOnHelp
    // as 2. Failed and hooked requests are included.
    EXPECT_EQ(log, "0:18 1:0 0:42 2:0 0:3 0:7 ");
    // The log keeps the path as it was asked for, in capitals, not the name found on disk.
    EXPECT_EQ(RequestedHelp().back().file, file);
}

// Opens one file with a title and one without, and closes the first window by key as a user would.
TEST(WindowingHelp, WindowIsCentredOverTheMainWindowTitledAndClosedByEscape) {
    wintest::EnsureQt();
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.file("A.HLP"), "KNOTHELP 1\n@title Knot! Keepmind! Help\n@topic 3 Main window\nThe list.\n");
    testsupport::WriteFile(dir.file("B.HLP"), "KNOTHELP 1\n@topic 3 Main window\nThe list.\n");
    SetHelpHook(nullptr);
    // A window left open by an earlier test could be reused at its old place, which would spoil
    // the centring check.
    if (ActiveHelpWindow()) ActiveHelpWindow()->close();
    QMainWindow main;
    main.setGeometry(200, 150, 500, 300);
    main.show();
    // Makes the main window the active one before help is asked for; pumping events afterwards
    // lets showing and activation take effect.
    QApplication::setActiveWindow(&main);
    wintest::Pump();

    ASSERT_TRUE(ShowHelp(dir.file("A.HLP"), HelpRequestKind::Context, 3));
    HelpWindow* help = ActiveHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->windowTitle().toStdString(), "Knot! Keepmind! Help");
    const QPoint centre = help->geometry().center();
    // A small tolerance is allowed, as centres are whole pixels and an odd size has no exact
    // middle.
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 2)
        << wintest::RectText(help->geometry()) << " over " << wintest::RectText(main.frameGeometry());

    // Escape from the topic text closes the window.
    QWidget* focus = help->focusWidget() ? help->focusWidget() : help;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &escape);
    wintest::Pump();
    // Reads the window through the pointer taken before it was closed, so closing must hide the
    // window and not delete it.
    EXPECT_FALSE(help->isVisible());

    // A file without a title gives the plain caption.
    ASSERT_TRUE(ShowHelp(dir.file("B.HLP"), HelpRequestKind::Context, 3));
    EXPECT_EQ(ActiveHelpWindow()->windowTitle().toStdString(), "Help");
    ActiveHelpWindow()->close();
}

}  // namespace
