// The program's reporter, on the platform's boxes, cursor and message queue (util/uicalls.h).
#include "docbase/platformreporter.h"

#include "util/uicalls.h"

void PlatformReporter::ShowMessage(int code, const char* text) { ErrorBox(text, code); }

int PlatformReporter::Ask(EngineQuestion, const char* text, UINT buttons) { return QuestionBox(text, buttons); }

void PlatformReporter::Progress(ProgressSink* sink, const char* text) {
    if (sink) sink->ShowProgress(text ? text : "");
}

void PlatformReporter::ProgressCount(ProgressSink* sink, const char* format, long count) {
    // Loops count every few records: without a place to show it there is nothing to format for.
    if (sink) Reporter::ProgressCount(sink, format, count);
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

void InstallPlatformReporter() {
    // Never destroyed: tables that close while the process ends may still report.
    static PlatformReporter* const reporter = new PlatformReporter;
    SetEngineReporter(reporter);
}
