// The program's help: the help file format, its parser and the help window of this process.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTextBrowser;
class QLabel;

namespace platform {

// Help file format (UTF-8 text; lines end with LF or CR LF):
//
//   KNOTHELP 1                   first line: the signature and the format version
//   # a comment                  lines starting with '#' are skipped everywhere
//   @contents 1                  the context number of the contents topic (optional; default:
//                                the first topic of the file)
//   @helponhelp 2                the context number of the topic on using help (optional; the
//                                help window has a built-in one otherwise)
//   @title Knot! Keepmind! Help  the title of the help file, the help window's caption
//                                (optional; "Help" otherwise)
//   @topic 3 Main window         starts a topic: its context number (0..32767), one blank,
//                                then its title, shown above the topic
//   Text lines ...               a paragraph: consecutive text lines, joined with one space
//                                (blank line)  ends a paragraph
//   @link 7 Preferences          a paragraph of its own that jumps to topic 7 when clicked
//
// Text before the first @topic (other than directives) is an error. A topic number given twice
// keeps the first topic. Unknown directives and malformed numbers are errors; the parser notes
// each with its line number and goes on, so a damaged file still shows what it can.
struct HelpParagraph {
    std::string text;
    int linkTo = -1;   // the context number a link paragraph jumps to; -1 for plain text
};

struct HelpTopic {
    int context = 0;
    std::string title;
    std::vector<HelpParagraph> paragraphs;
};

struct HelpDocument {
    std::vector<HelpTopic> topics;
    int contentsContext = -1;     // -1 when the file names none (then the first topic's)
    int helpOnHelpContext = -1;   // -1 when the file names none
    std::string title;            // empty when the file names none
    std::vector<std::string> errors;  // "line 12: ..." for each line that could not be used

    const HelpTopic* find(int context) const;
    // The contents topic: the one named by @contents, else the first topic; null when empty.
    const HelpTopic* contents() const;
};

HelpDocument ParseHelpFile(std::string_view text);
// Reads and parses a help file (found whatever the case of its name); nullopt when it cannot be
// read or does not start with the signature line.
std::optional<HelpDocument> LoadHelpFile(std::string_view path);

enum class HelpRequestKind { Context, Contents, HelpOnHelp, Quit };

struct HelpRequest {
    std::string file;
    HelpRequestKind kind = HelpRequestKind::Context;
    int context = 0;   // for Context; 0 otherwise
};

// Opens the help window of this process on `file` as asked: a context jump to a topic, the
// contents topic, or the topic on using help; Quit closes the window. The window stays open
// and is reused by the next request. A window that is not on screen yet comes up centred over
// the program's main window (the top-level owner of the active window, else the main window
// on screen), else over the screen. Its caption is the help file's title; the keyboard is in
// the topic's text (Page Down, the arrows, Home and End scroll it) and Escape closes it.
// Asked for while a modal dialog runs, the window belongs to that dialog, so that it comes to
// the front and takes the mouse and keyboard while the dialog stays open.
// Returns false when the file cannot be loaded (the window then says so) or, for a context
// jump, when the file has no such topic (the window then shows the contents with a note).
bool ShowHelp(std::string_view file, HelpRequestKind kind, int context = 0);

// The help window itself: a topic view with Contents, Back and Help On Help buttons.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow();
    ~HelpWindow() override;
    // Loads the file afresh (keeping the way back when it is the same file); false when it
    // cannot be read.
    bool load(std::string_view file);
    // Shows a topic; false when there is none with that number.
    bool showTopic(int context);
    void showContents();
    void showHelpOnHelp();
    void back();
    int currentContext() const { return current_; }   // -2 for the built-in help on help
    std::string currentTitle() const;
    // The shown topic as plain text: the title, then each paragraph on its own line.
    std::string currentText() const;
    const HelpDocument& document() const { return doc_; }
    // Puts the window's centre over the centre of `over` (the screen's when null).
    void centreOver(QWidget* over);
    // Gives the keyboard to the topic's text, where the page and arrow keys scroll it.
    void focusText();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render(const HelpTopic& topic, const std::string& note);
    HelpDocument doc_;
    std::string file_;
    int current_ = -1;
    std::vector<int> history_;
    QLabel* title_ = nullptr;
    QTextBrowser* body_ = nullptr;
};

// The help window ShowHelp uses, or null before the first request.
HelpWindow* ActiveHelpWindow();

// Test hook: when set, ShowHelp opens no window and returns what the hook returns.
using HelpHook = std::function<bool(const HelpRequest& request)>;
void SetHelpHook(HelpHook hook);
// Every request, in order (always recorded).
const std::vector<HelpRequest>& RequestedHelp();
void ClearHelpLog();

}  // namespace platform
