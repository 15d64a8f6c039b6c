// The reporter in use, the platform reporter, and the table's progress, wait and Esc calls
// that go through it.
#include "engine/reporter.h"

#include <cstdio>

#include "engine/xdatabase.h"
#include "util/messages.h"

namespace {

PlatformReporter& Platform() {
    static PlatformReporter platform;
    return platform;
}

Reporter* g_reporter = nullptr;

}  // namespace

void PlatformReporter::ShowMessage(int code, const char* text) { ErrorBox(text, code); }

int PlatformReporter::Ask(EngineQuestion, const char* text, UINT buttons) {
    return MessageBoxA(nullptr, text, "", MB_TASKMODAL | MB_ICONQUESTION | buttons);
}

void PlatformReporter::Progress(ProgressSink* sink, const char* text) {
    if (sink) sink->ShowProgress(text ? text : "");
}

void Reporter::ProgressCount(ProgressSink* sink, const char* format, long count) {
    char text[128];
    std::snprintf(text, sizeof text, format, count);
    Progress(sink, text);
}

void PlatformReporter::ProgressCount(ProgressSink* sink, const char* format, long count) {
    // Loops count every few records: without a place to show it there is nothing to format for.
    if (sink) Reporter::ProgressCount(sink, format, count);
}

void PlatformReporter::BeginWait() {
    if (depth_++ == 0) saved_ = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

void PlatformReporter::EndWait() {
    if (depth_ > 0 && --depth_ == 0) SetCursor(saved_);
}

bool PlatformReporter::StopRequested(StopKind kind) {
    if (kind == StopKind::kEscOrClick) return EscPressed() != 0;
    // Only a key-down is taken, and only a pending one: the poll never waits.
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) return false;
    return msg.wParam == VK_ESCAPE;
}

Reporter& EngineReporter() { return g_reporter ? *g_reporter : Platform(); }

Reporter* SetEngineReporter(Reporter* reporter) {
    Reporter* previous = g_reporter ? g_reporter : &Platform();
    g_reporter = reporter == &Platform() ? nullptr : reporter;
    return previous;
}

void XDataBase::Progress(const char* text) {
    // A sink whose place is gone is let go, so that nothing new ever receives this table's texts.
    if (progressSink && !progressSink->Live()) progressSink.reset();
    EngineReporter().Progress(progressSink.get(), text ? text : "");
}

void XDataBase::ProgressCount(const char* format, long count) {
    if (progressSink && !progressSink->Live()) progressSink.reset();
    EngineReporter().ProgressCount(progressSink.get(), format, count);
}

void XDataBase::BeginWait() {
    if (waitDepth++ == 0) EngineReporter().BeginWait();
}

void XDataBase::EndWait() {
    if (waitDepth > 0 && --waitDepth == 0) EngineReporter().EndWait();
}

bool XDataBase::PollEsc() { return EngineReporter().StopRequested(StopKind::kEscKey); }
