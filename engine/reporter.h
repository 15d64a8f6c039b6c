// How the engine reaches the user. Every shown message, question, progress text, wait cursor
// and stop poll of the engine goes through the one reporter installed for the process (the
// engine runs on the user-interface thread only). The engine knows no window: the program
// installs its own (docbase/platformreporter.h: boxes, the wait cursor, looks at the queue),
// the command-line tool another; a table's progress texts go to the ProgressSink its window
// gave it. Without one installed, the fallback reporter below is in use.
//
// Installing one: derive from Reporter, and install it with SetEngineReporter
// (ScopedReporter for a block).
#pragma once

#include <cstdint>

#include "platform/win/kernel.h"
#include "platform/win/msgbox.h"

// The questions the engine asks, by what they are; their texts may change.
enum class EngineQuestion {
    kSaveBeforeClosing,  // an in-memory table was changed: "[%s] has not been saved.\n\nSave before closing ?"
    kScrambleFlb,        // an FLB export: "Do you wish to encript the data ?"
    kReplaceFile,        // an export target exists: "[%s] already exists.\n\nReplace it ?"
};

// The two ways a long loop asks whether the user wants it to stop (each operation uses the one
// it always has).
enum class StopKind {
    kEscKey,      // a pending key-down is taken from the queue; Esc means stop
    kEscOrClick,  // the queue is only looked at: a pending Esc or mouse-button press means stop
};

// Where a table's progress texts go: the window that shows them (its status line) gives the
// table one (XDataBase::SetProgressSink), and the reporter passes each text on to it. The
// engine knows nothing of the window behind it.
class ProgressSink {
  public:
    virtual ~ProgressSink() = default;
    // Shows `text` ("" at an operation's end).
    virtual void ShowProgress(const char* text) = 0;
    // False once the place the texts went is gone for good: the table then lets the sink go.
    virtual bool Live() const { return true; }
};

class Reporter {
  public:
    virtual ~Reporter() = default;
    // A failure was shown where it happened: code is the engine message number (0 for a text
    // without one), text the message as formatted, without the "[code]" prefix.
    virtual void ShowMessage(int code, const char* text) = 0;
    // Something the engine found wrong and mended by itself, after which the operation went
    // on and was done (an index built again on opening): shown as a message by default.
    virtual void ShowNotice(int code, const char* text) { ShowMessage(code, text); }
    // A question with its buttons (MB_YESNO); answers the button chosen (IDYES, IDNO, ...).
    virtual int Ask(EngineQuestion question, const char* text, UINT buttons) = 0;
    // The progress text of a long operation ("" at its end), for the place the table's window
    // gave (null when it gave none).
    virtual void Progress(ProgressSink* sink, const char* text) = 0;
    // A counting progress text: `format` with one %ld filled with `count`. By default
    // formatted and passed to Progress.
    virtual void ProgressCount(ProgressSink* sink, const char* format, long count);
    // The wait cursor: BeginWait when an operation starts, EndWait when it ends; they nest.
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;
    // True when the user asked the running loop to stop. Loops ask through StopPoll below.
    virtual bool StopRequested(StopKind kind) = 0;
};

// The reporter in use while none is installed (a program or a test that installs none):
// messages and notices go to standard error as one line each ("Runtime Error: [code] text"),
// questions are answered No, progress texts go to the table's sink, there is no wait cursor
// and no loop is asked to stop.
class FallbackReporter : public Reporter {
  public:
    void ShowMessage(int code, const char* text) override;
    int Ask(EngineQuestion question, const char* text, UINT buttons) override;
    void Progress(ProgressSink* sink, const char* text) override;
    void BeginWait() override {}
    void EndWait() override {}
    bool StopRequested(StopKind) override { return false; }
};

// The reporter in use.
Reporter& EngineReporter();
// Installs `reporter` (null: the fallback reporter again) and answers the one it replaces.
Reporter* SetEngineReporter(Reporter* reporter);

// Installs a reporter for the life of a block and puts the previous one back.
class ScopedReporter {
  public:
    explicit ScopedReporter(Reporter* reporter) : previous_(SetEngineReporter(reporter)) {}
    ~ScopedReporter() { SetEngineReporter(previous_); }
    ScopedReporter(const ScopedReporter&) = delete;
    ScopedReporter& operator=(const ScopedReporter&) = delete;

  private:
    Reporter* previous_;
};

// The stop poll of a long record loop, with its throttle: asked on the first call and then
// about every 10 ms (looked at every 64th call), because looking at the queue pumps the
// host's input, which costs more than a record does.
class StopPoll {
  public:
    explicit StopPoll(StopKind kind) : kind_(kind) {}
    // True when the user asked to stop since the last look.
    bool operator()() {
        if (calls_++ % 64 != 0) return false;
        DWORD now = GetTickCount();
        if (calls_ != 1 && now - last_ < 10) return false;
        last_ = now;
        return EngineReporter().StopRequested(kind_);
    }

  private:
    StopKind kind_;
    unsigned long calls_ = 0;
    DWORD last_ = 0;
};
