// The application object: start-up, the message loop with idle processing and input pre-translation.
#pragma once

#include "framework/CommandTarget.h"

#include <QPoint>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QEvent;
class QObject;
class QWidget;

namespace fw {

class FrameWindow;
class SingleDocTemplate;
class IdleEngine;

// One input event as pre-translation sees it.
enum class InputKind {
    KeyDown,          // a key without Alt
    SysKeyDown,       // a key with Alt, or F10
    KeyUp,
    LeftButtonDown,
    RightButtonDown,
    MiddleButtonDown,
    ButtonUp,
    DoubleClick,
    MouseMove,
};

struct InputMessage {
    InputKind kind = InputKind::KeyDown;
    QObject* target = nullptr;   // the object the event is for
    QWidget* window = nullptr;   // its top-level window, or null
    int key = 0;                 // Qt::Key for key messages
    int modifiers = 0;           // Qt::KeyboardModifiers
    QPoint globalPos;            // for mouse messages
    QEvent* event = nullptr;
};

// The program's one application object. A derived class overrides InitInstance (and usually
// OnIdle and PreTranslateMessage, calling the base first).
//
// Idle processing: when the event queue is empty, OnIdle(count) is called with count 0 for the
// first call after input; while it returns true it is called again with count + 1 after
// IdlePause (50 ms by default), never at once, so a program that is idle sleeps. When it returns
// false, nothing more happens until the next input (keys, mouse buttons and moves, the wheel,
// and the pointer entering or leaving a window). While a modal dialog or message box runs,
// the application's idle processing waits. Once no input has come for a while (5 s by default)
// the pause doubles at each call up to a longest pause (1 s by default), so that a handler that
// always asks again costs next to nothing in a program nobody is using.
class Application : public CommandTarget {
public:
    Application();
    ~Application() override;

    // The one application object, or null.
    static Application* Instance();

    // Creates the Qt application (when none exists yet), sets the dialog colours, runs
    // InitInstance, then the message loop until the main frame closes; then ExitInstance.
    // Returns the exit status (0 when InitInstance returned false).
    int Run(int argc, char** argv);
    // For tests and embedding: creates the Qt application if needed and runs InitInstance,
    // without a loop. Returns what InitInstance returned.
    bool Start(int argc, char** argv);
    // Ends the loop of Run (after the main frame has been destroyed).
    void Quit(int status = 0);

    // Start-up; false ends the program at once.
    virtual bool InitInstance();
    // End; returns the exit status. Base saves the standard settings when they were loaded.
    virtual int ExitInstance();
    // Idle work; true asks to be called again. Base: the main frame's idle update, with its answer.
    virtual bool OnIdle(int count);
    // Key and mouse input before it is delivered; true consumes it. Base: the main frame's
    // pre-translation (its accelerators) for input to the frame's window; false otherwise.
    virtual bool PreTranslateMessage(const InputMessage& message);

    // The arguments after the program name, joined with single blanks.
    const std::string& CommandLine() const { return commandLine_; }

    // The single-document template (the application owns it) and the commands FileNew and
    // FileOpen, which both end with the view's initial update.
    void AddDocTemplate(std::unique_ptr<SingleDocTemplate> docTemplate);
    SingleDocTemplate* DocTemplate() const { return template_.get(); }
    void OnFileNew();
    void OnFileOpen();   // asks for a file (platform::AskOpenFileName); nothing on cancel

    // The main frame: the document template's, or one set here (not owned; for frames made
    // without a template).
    FrameWindow* MainFrame() const;
    void SetMainFrame(FrameWindow* frame) { mainFrame_ = frame; }
    // Destroys the main frame (its view first goes through its destructor), then ends the loop.
    void CloseMainFrame();

    // Standard settings of the settings file: "Recent File List" with "File1".."File<max>"
    // and "PreviewPages" in "Settings".
    void LoadStdProfileSettings(int maxRecentFiles = 4);
    void SaveStdProfileSettings();
    const std::vector<std::string>& RecentFiles() const { return recentFiles_; }
    void AddToRecentFiles(const std::string& path);
    int PreviewPages() const { return previewPages_; }

    // The help file of the application: by default the program directory plus the program's
    // name in capitals with ".HLP".
    std::string HelpFilePath() const;
    void SetHelpFilePath(std::string path) { helpFile_ = std::move(path); }

    // Idle processing.
    void SetIdlePause(std::chrono::milliseconds pause);
    std::chrono::milliseconds IdlePause() const;
    // After `after` without input the pauses grow to at most longestPause.
    void SetQuietIdle(std::chrono::milliseconds after, std::chrono::milliseconds longestPause);

    // Commands posted to the main frame (or run by the application when there is no frame).
    bool SendCommand(int id);
    void PostCommand(int id);
    // Marks input: the next idle call counts from 0 again (posted commands do this too).
    void NoteActivity();

private:
    friend class IdleEngine;
    bool filterEvent(QObject* watched, QEvent* event);
    // What queued calls are made against: the idle engine, else the Qt application (or null).
    QObject* TimerContext() const;
    int argc_ = 0;
    std::vector<char*> argv_;
    std::unique_ptr<QApplication> ownQtApp_;
    std::unique_ptr<IdleEngine> idle_;
    std::unique_ptr<SingleDocTemplate> template_;
    std::string commandLine_;
    std::vector<std::string> recentFiles_;
    int maxRecentFiles_ = 0;
    int previewPages_ = 0;
    bool settingsLoaded_ = false;
    std::string helpFile_;
    FrameWindow* mainFrame_ = nullptr;
    int exitStatus_ = 0;
    bool running_ = false;
};

}  // namespace fw
