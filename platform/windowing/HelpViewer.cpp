// The help file parser and the help window that shows its topics.
#include "platform/windowing/HelpViewer.h"

#include "platform/Files.h"
#include "platform/ProcessState.h"
#include "platform/Text.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <charconv>
#include <fstream>
#include <iterator>
#include <set>

namespace platform {

namespace {

// Reads a help file into topics and shows them in one window that is reused from request to
// request. ShowHelp logs the request, lets a hook answer it if one is set, and otherwise loads the
// file and shows the topic asked for. HelpParser builds the HelpDocument line by line and notes
// faults without stopping; HelpWindow renders a topic as HTML and keeps the way back in current_
// and history_. The window pointer, the log and the hook share one process-wide state. A file must
// be loaded before its topics are shown, since the window looks them up in its own document.
constexpr std::string_view Signature = "KNOTHELP";
// Stands in current_ and history_ like a topic number. It is outside the 0..32767 a file can use
// and differs from -1, which means that nothing is shown yet.
constexpr int BuiltInHelpOnHelp = -2;

// Without leading blanks and tabs, nor trailing blanks, tabs and carriage returns.
std::string_view TrimBlanks(std::string_view s) { return TrimView(s, " \t", " \t\r"); }

// Splits "<number> <rest>"; false when the number is missing or outside 0..32767.
bool NumberAndRest(std::string_view s, int& number, std::string& rest) {
    s = TrimBlanks(s);
    std::size_t end = 0;
    while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
    // Five digits at most keep the value within an int, the largest being 99999, which the range
    // check then refuses. So 00007 reads as 7, but 000007 fails.
    if (end == 0 || end > 5) return false;
    int value = 0;
    std::from_chars(s.data(), s.data() + end, value);
    if (value > 32767) return false;
    // The number must end at a blank or at the end of the line: "3 Main" gives 3 and "Main",
    // "3Main" fails. Until this has passed, number and rest are left untouched.
    if (end < s.size() && s[end] != ' ' && s[end] != '\t') return false;
    number = value;
    rest = std::string(TrimBlanks(s.substr(end)));
    return true;
}

// The QPointer turns null when the window is deleted elsewhere, and ShowHelp then makes a new one.
struct HelpState {
    QPointer<HelpWindow> window;  // never destroyed by static destruction, after Qt is gone
    std::vector<HelpRequest> requests;
    HelpHook hook;
};

HelpState& State() {
    static HelpState state;
    return state;
}

// The help window itself stays: it is a window on screen, not a value.
const ProcessStateReset helpSeamReset(
    "help",
    [] {
        State().hook = nullptr;
        State().requests.clear();
    },
    [] { return std::string(State().hook ? "hook" : "no hook") + ", " + std::to_string(State().requests.size()) + " asked"; });

const char* const HelpOnHelpText[] = {
    "The help window shows one topic at a time. Underlined entries jump to other topics.",
    "Contents shows the list of topics of the program's help.",
    "Back returns to the topic shown before.",
    "Help On Help shows this page. Close the window when you are done; the program opens it "
    "again at the right topic whenever you ask for help.",
};

}  // namespace

// The result points into topics, so it holds only until the document is changed or replaced.
const HelpTopic* HelpDocument::find(int context) const {
    for (const HelpTopic& t : topics)
        if (t.context == context) return &t;
    return nullptr;
}

const HelpTopic* HelpDocument::contents() const {
    // A @contents number that matches no topic also falls through to the first topic.
    if (contentsContext >= 0)
        if (const HelpTopic* t = find(contentsContext)) return t;
    return topics.empty() ? nullptr : &topics.front();
}

namespace {

// Reads a help file line by line into a HelpDocument, noting each fault with its line number.
class HelpParser {
public:
    // Blank lines and directives end the paragraph being read, but a '#' line does not: "a", "#
    // note", "b" gives the single paragraph "a b".
    void Line(std::string_view raw) {
        ++lineNo_;
        std::string_view line = TrimBlanks(raw);
        if (lineNo_ == 1) {
            // Only the beginning is compared, so the version number after the signature is not
            // checked.
            if (line.substr(0, Signature.size()) == Signature) return;
            error("missing signature KNOTHELP");  // and the line is read as any other
        }
        if (!line.empty() && line.front() == '#') return;
        if (line.empty()) {
            flush();
        } else if (line.front() == '@') {
            flush();
            directive(line);
        } else {
            text(line);
        }
    }

    HelpDocument Finish() {
        // The last paragraph may have no blank line after it. The document is moved out below, so
        // the parser is finished after this call.
        flush();
        return std::move(doc_);
    }

private:
    void flush() {
        if (topic_ && !paragraph_.empty()) topic_->paragraphs.push_back({paragraph_, -1});
        paragraph_.clear();
    }

    void error(const std::string& what) {
        doc_.errors.push_back("line " + std::to_string(lineNo_) + ": " + what);
    }

    // A line of text joins the paragraph being read.
    void text(std::string_view line) {
        // Tested before topic_, which is also null inside a duplicate topic; otherwise its lines
        // would be reported as text before the first topic.
        if (skipping_) return;
        if (!topic_) {
            error("text before the first topic");
            return;
        }
        if (!paragraph_.empty()) paragraph_ += ' ';
        paragraph_ += line;
    }

    // "@word args": @title takes a text, every other directive a context number.
    void directive(std::string_view line) {
        std::size_t sp = line.find_first_of(" \t");
        std::string_view word = line.substr(0, sp);
        // The case without arguments is split off because substr would throw when given npos as
        // its start.
        std::string_view args = sp == std::string_view::npos ? std::string_view() : line.substr(sp);
        if (word == "@title") {
            const std::string_view title = TrimBlanks(args);
            if (title.empty())
                error("a title is needed after @title");
            else
                doc_.title = std::string(title);
            return;
        }
        int number = 0;
        std::string rest;
        // Unknown directives pass through here too: "@foo bar" is reported for its missing number,
        // "@foo 3" as unknown.
        if (!NumberAndRest(args, number, rest)) {
            error("a context number is needed after " + std::string(word));
            return;
        }
        if (word == "@topic")
            startTopic(number, rest);
        else if (word == "@link")
            link(number, rest);
        else if (word == "@contents")
            doc_.contentsContext = number;
        else if (word == "@helponhelp")
            doc_.helpOnHelpContext = number;
        else
            error("unknown directive " + std::string(word));
    }

    // A topic whose number came before is skipped whole, its links and text with it.
    void startTopic(int context, const std::string& title) {
        if (!seen_.insert(context).second) {
            error("topic " + std::to_string(context) + " given twice");
            topic_ = nullptr;
            skipping_ = true;
            return;
        }
        doc_.topics.push_back({context, title, {}});
        // Adding a topic may move the whole vector, so the pointer is taken anew each time.
        // Nothing else adds topics, which keeps it valid until the next @topic.
        topic_ = &doc_.topics.back();
        skipping_ = false;
    }

    void link(int context, const std::string& text) {
        if (skipping_) return;
        if (!topic_) {
            error("link before the first topic");
            return;
        }
        // Line has already flushed the text before the link, so paragraphs keep the order of the
        // file. The target is not checked here, as its topic may come later; a missing one shows
        // up in showTopic.
        topic_->paragraphs.push_back({text.empty() ? "Topic " + std::to_string(context) : text, context});
    }

    HelpDocument doc_;
    std::set<int> seen_;
    // Points into doc_.topics; null before the first topic and inside a duplicate one.
    HelpTopic* topic_ = nullptr;
    bool skipping_ = false;  // inside a duplicate topic
    std::string paragraph_;
    int lineNo_ = 0;
};

}  // namespace

HelpDocument ParseHelpFile(std::string_view text) {
    HelpParser parser;
    std::size_t pos = 0;
    // The <= gives one more, empty line after a final newline, which merely ends the paragraph. An
    // empty text is thus read as one blank line and gets the missing signature error.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        parser.Line(text.substr(pos, nl == std::string_view::npos ? text.size() - pos : nl - pos));
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    }
    return parser.Finish();
}

std::optional<HelpDocument> LoadHelpFile(std::string_view path) {
    std::string resolved = FindExistingFile(path);
    if (resolved.empty()) return std::nullopt;
    std::ifstream in(resolved, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stricter than the parser, which would note the fault and go on: here the signature must
    // stand at the very first byte, without even a leading blank.
    if (text.compare(0, Signature.size(), Signature) != 0) return std::nullopt;
    return ParseHelpFile(text);
}

HelpWindow::HelpWindow() {
    setWindowTitle(QStringLiteral("Help"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto* backButton = new QPushButton(QStringLiteral("&Back"), this);
    auto* onHelp = new QPushButton(QStringLiteral("&Help On Help"), this);
    buttons->addWidget(contents);
    buttons->addWidget(backButton);
    buttons->addWidget(onHelp);
    buttons->addStretch();
    layout->addLayout(buttons);
    title_ = new QLabel(this);
    QFont big = title_->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    title_->setFont(big);
    layout->addWidget(title_);
    body_ = new QTextBrowser(this);
    // Keeps the browser from trying to open "topic:7" as a document; the anchorClicked handler
    // below makes the jump instead.
    body_->setOpenLinks(false);
    layout->addWidget(body_, 1);
    resize(480, 400);
    connect(contents, &QPushButton::clicked, this, [this] { showContents(); });
    connect(backButton, &QPushButton::clicked, this, [this] { back(); });
    connect(onHelp, &QPushButton::clicked, this, [this] { showHelpOnHelp(); });
    connect(body_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        bool ok = false;
        // For "topic:7" the path is "7". A link whose path is no number is ignored.
        int context = url.path().toInt(&ok);
        if (ok) showTopic(context);
    });
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::focusText() { body_->setFocus(Qt::OtherFocusReason); }

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, from whichever of its parts has the focus.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HelpWindow::load(std::string_view file) {
    // Context numbers have a meaning only within their own file, so another file starts with an
    // empty way back.
    if (file_ != file) {
        history_.clear();
        current_ = -1;
    }
    file_ = std::string(file);
    std::optional<HelpDocument> doc = LoadHelpFile(file);
    if (!doc) {
        // With an empty document showTopic and showContents find nothing to render, so the message
        // below stays in view. Help On Help still has its built-in page.
        doc_ = HelpDocument{};
        setWindowTitle(QStringLiteral("Help"));
        title_->setText(QStringLiteral("Help"));
        body_->setPlainText(QStringLiteral("The help file %1 cannot be opened.")
                                .arg(QString::fromStdString(file_)));
        return false;
    }
    doc_ = std::move(*doc);
    setWindowTitle(doc_.title.empty() ? QStringLiteral("Help") : QString::fromStdString(doc_.title));
    return true;
}

// A window that is null or hidden does not count as a place; its screen is used then, or the
// primary screen. Without any screen the window stays where it is.
void HelpWindow::centreOver(QWidget* over) {
    QRect area;
    if (over && over->isVisible()) {
        area = over->frameGeometry();
    } else if (QScreen* screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    } else {
        return;
    }
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void HelpWindow::render(const HelpTopic& topic, const std::string& note) {
    // Remembers the topic being left, except on the first show or when the same topic is shown
    // again: showing 1, 3, 3, 7 leaves 1, 3 in history_ and 7 as current.
    if (current_ != -1 && current_ != topic.context) history_.push_back(current_);
    current_ = topic.context;
    title_->setText(QString::fromStdString(topic.title));
    QString html;
    if (!note.empty()) html += "<p><i>" + QString::fromStdString(note).toHtmlEscaped() + "</i></p>";
    for (const HelpParagraph& p : topic.paragraphs) {
        // Escaped, so markup in a help file appears as plain characters. In a link the text is
        // filled in after the number, so a "%1" within it stays as it is.
        QString text = QString::fromStdString(p.text).toHtmlEscaped();
        if (p.linkTo >= 0)
            html += QStringLiteral("<p><a href=\"topic:%1\">%2</a></p>").arg(p.linkTo).arg(text);
        else
            html += "<p>" + text + "</p>";
    }
    body_->setHtml(html);
}

bool HelpWindow::showTopic(int context) {
    if (const HelpTopic* t = doc_.find(context)) {
        render(*t, "");
        return true;
    }
    // The contents count as shown from here on, with their own number in current_, but the caller
    // still gets false. A document without topics leaves the view unchanged.
    if (const HelpTopic* c = doc_.contents())
        render(*c, "There is no help topic " + std::to_string(context) + ".");
    return false;
}

void HelpWindow::showContents() {
    if (const HelpTopic* c = doc_.contents()) render(*c, "");
}

void HelpWindow::showHelpOnHelp() {
    // A @helponhelp number that matches no topic leads to the built-in page as well.
    if (doc_.helpOnHelpContext >= 0)
        if (const HelpTopic* t = doc_.find(doc_.helpOnHelpContext)) {
            render(*t, "");
            return;
        }
    // Belongs to no document, so it is built on each call. Its number goes into history_ like any
    // other, which lets back() return to it.
    HelpTopic builtIn{BuiltInHelpOnHelp, "How to Use Help", {}};
    for (const char* line : HelpOnHelpText) builtIn.paragraphs.push_back({line, -1});
    render(builtIn, "");
}

void HelpWindow::back() {
    if (history_.empty()) return;
    // With 1, 3 in history_ and 7 shown, this takes off 3 and shows it, leaving 1; 7 is not
    // remembered, so there is no way forward again.
    int previous = history_.back();
    history_.pop_back();
    int keep = current_;
    current_ = -1;  // do not push while going back
    if (previous == BuiltInHelpOnHelp)
        showHelpOnHelp();
    else if (!showTopic(previous))
        current_ = keep;
}

std::string HelpWindow::currentTitle() const { return title_->text().toStdString(); }

std::string HelpWindow::currentText() const {
    return currentTitle() + "\n" + body_->toPlainText().toStdString();
}

HelpWindow* ActiveHelpWindow() { return State().window.data(); }

namespace {

// A modal dialog blocks every other window of the program but its own. Help asked for while
// one runs belongs to it (the window system keeps it above the dialog, and the dialog's
// modality lets its input through); help asked for without one belongs to nobody.
void OwnByModalDialog(HelpWindow& w) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == &w) modal = nullptr;
    // A widget has no window handle until its native window exists, and asking for winId() creates
    // it.
    if (!w.windowHandle()) w.winId();  // makes the window-system window the owner is set on
    QWindow* handle = w.windowHandle();
    QWindow* owner = modal ? modal->window()->windowHandle() : nullptr;
    // When the owner is already right, the window is spared being hidden and shown again.
    if (!handle || handle->transientParent() == owner) return;
    // The owner is told to the window system when the window is mapped.
    const bool wasVisible = w.isVisible();
    const QPoint at = w.pos();
    // Hidden here so that the next show maps it with the new owner; the caller has to call show().
    // The position is put back because a window mapped anew may be placed elsewhere.
    if (wasVisible) w.hide();
    handle->setTransientParent(owner);
    if (wasVisible) w.move(at);
}

}  // namespace

bool ShowHelp(std::string_view file, HelpRequestKind kind, int context) {
    HelpState& state = State();
    HelpRequest request{std::string(file), kind, kind == HelpRequestKind::Context ? context : 0};
    // Recorded before the hook and before Quit return, so the log holds those requests too.
    state.requests.push_back(request);
    // Calls a copy, so the hook may change or remove itself through SetHelpHook while it runs.
    if (HelpHook hook = state.hook) return hook(request);
    if (kind == HelpRequestKind::Quit) {
        // Closing only hides the window, so the next request finds it again with its way back.
        // Quit never creates a window and returns true even when there is none.
        if (state.window) state.window->close();
        return true;
    }
    if (!state.window) state.window = new HelpWindow();
    HelpWindow& w = *state.window;
    // When this fails, no topic is chosen, but the window still comes up below with its message.
    bool ok = w.load(file);
    if (ok) {
        switch (kind) {
        case HelpRequestKind::Context: ok = w.showTopic(context); break;
        case HelpRequestKind::Contents: w.showContents(); break;
        case HelpRequestKind::HelpOnHelp: w.showHelpOnHelp(); break;
        case HelpRequestKind::Quit: break;
        }
    }
    // A window already on screen keeps the place the user gave it.
    if (!w.isVisible()) {
        // Over the main window: the top-level owner of the window the request came from.
        QWidget* over = QApplication::activeWindow();
        // From here the search climbs from owner to owner, so a dialog opened over another dialog
        // leads to the main window beneath both.
        if (over == &w) over = nullptr;
        while (over && over->parentWidget()) over = over->parentWidget()->window();
        if (!over)
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<QMainWindow*>(top) && top->isVisible()) {
                    over = top;
                    break;
                }
        w.centreOver(over);
    }
    // Has to follow the placing, since it saves and restores the position, and precede show(),
    // since the owner takes effect when the window is mapped.
    OwnByModalDialog(w);
    w.show();
    w.raise();
    w.activateWindow();
    w.focusText();
    return ok;
}

void SetHelpHook(HelpHook hook) { State().hook = std::move(hook); }
const std::vector<HelpRequest>& RequestedHelp() { return State().requests; }
void ClearHelpLog() { State().requests.clear(); }

}  // namespace platform
