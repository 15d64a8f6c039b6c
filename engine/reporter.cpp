// The reporter in use, the platform reporter, and the table's progress, wait and Esc calls
// that go through it.
#include "engine/reporter.h"

#include <cstdio>

#include "engine/xdatabase.h"
#include "util/uicalls.h"

namespace {

PlatformReporter& Platform() {
    static PlatformReporter platform;
    return platform;
}

Reporter* g_reporter = nullptr;

}  // namespace

void PlatformReporter::ShowMessage(int code, const char* text) { ErrorBox(text, code); }

int PlatformReporter::Ask(EngineQuestion, const char* text, UINT buttons) { return QuestionBox(text, buttons); }

void PlatformReporter::Progress(HWND statusWindow, const char* text) { SetLiveWindowText(statusWindow, text); }

void Reporter::ProgressCount(HWND statusWindow, const char* format, long count) {
    char text[128];
    std::snprintf(text, sizeof text, format, count);
    Progress(statusWindow, text);
}

void PlatformReporter::ProgressCount(HWND statusWindow, const char* format, long count) {
    // Loops count every few records: without a window there is nothing to format for.
    if (statusWindow) Reporter::ProgressCount(statusWindow, format, count);
}

void PlatformReporter::BeginWait() {
    if (depth_++ == 0) saved_ = ShowWaitCursor();
}

void PlatformReporter::EndWait() {
    if (depth_ > 0 && --depth_ == 0) PutCursorBack(saved_);
}

bool PlatformReporter::StopRequested(StopKind kind) {
    if (kind == StopKind::kEscOrClick) return EscPressed() != 0;
    // Only a key-down is taken, and only a pending one: the poll never waits.
    return TakeEscKeyDown();
}

Reporter& EngineReporter() { return g_reporter ? *g_reporter : Platform(); }

Reporter* SetEngineReporter(Reporter* reporter) {
    Reporter* previous = g_reporter ? g_reporter : &Platform();
    g_reporter = reporter == &Platform() ? nullptr : reporter;
    return previous;
}

void XDataBase::Progress(const char* text) {
    // The link to a window that is gone is dropped, so that a new window given the same handle
    // never receives this table's texts.
    if (progressWindow && !WindowAlive(progressWindow)) progressWindow = nullptr;
    EngineReporter().Progress(progressWindow, text ? text : "");
}

void XDataBase::ProgressCount(const char* format, long count) {
    if (progressWindow && !WindowAlive(progressWindow)) progressWindow = nullptr;
    EngineReporter().ProgressCount(progressWindow, format, count);
}

void XDataBase::BeginWait() {
    if (waitDepth++ == 0) EngineReporter().BeginWait();
}

void XDataBase::EndWait() {
    if (waitDepth > 0 && --waitDepth == 0) EngineReporter().EndWait();
}

bool XDataBase::PollEsc() { return EngineReporter().StopRequested(StopKind::kEscKey); }
