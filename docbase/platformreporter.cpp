// The program's reporter, on the platform's boxes, cursor and message queue.
#include "docbase/platformreporter.h"

#include "platform/win.h"
#include "util/messages.h"

void PlatformReporter::ShowMessage(int code, const char* text) { ErrorBox(text, code); }

int PlatformReporter::Ask(EngineQuestion, const char* text, UINT buttons) {
    return MessageBoxA(nullptr, text, "", MB_TASKMODAL | MB_ICONQUESTION | buttons);
}

void PlatformReporter::Progress(ProgressSink* sink, const char* text) {
    if (sink) sink->ShowProgress(text ? text : "");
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

void InstallPlatformReporter() {
    // Never destroyed: tables that close while the process ends may still report.
    static PlatformReporter* const reporter = new PlatformReporter;
    SetEngineReporter(reporter);
}
