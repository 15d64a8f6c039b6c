// The reporter in use, the fallback reporter, and the table's progress, wait and Esc calls
// that go through it.
#include "engine/reporter.h"

#include <cstdio>
#include <string>

#include "engine/xdatabase.h"

namespace {

FallbackReporter& Fallback() {
    static FallbackReporter fallback;
    return fallback;
}

Reporter* g_reporter = nullptr;

// One line: each run of line breaks becomes one space.
std::string OneLine(const char* text) {
    std::string line;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p != '\n')
            line += *p;
        else if (line.empty() || line.back() != ' ')
            line += ' ';
    }
    return line;
}

}  // namespace

void Reporter::ProgressCount(ProgressSink* sink, const char* format, long count) {
    char text[128];
    std::snprintf(text, sizeof text, format, count);
    Progress(sink, text);
}

void FallbackReporter::ShowMessage(int code, const char* text) {
    if (code != 0 && text && text[0])
        std::fprintf(stderr, "Runtime Error: [%d] %s\n", code, OneLine(text).c_str());
    else
        std::fprintf(stderr, "Runtime Error: %s\n", OneLine(text).c_str());
}

int FallbackReporter::Ask(EngineQuestion, const char* text, UINT) {
    std::fprintf(stderr, "%s [No]\n", OneLine(text).c_str());
    return IDNO;
}

void FallbackReporter::Progress(ProgressSink* sink, const char* text) {
    if (sink) sink->ShowProgress(text ? text : "");
}

Reporter& EngineReporter() { return g_reporter ? *g_reporter : Fallback(); }

Reporter* SetEngineReporter(Reporter* reporter) {
    Reporter* previous = g_reporter ? g_reporter : &Fallback();
    g_reporter = reporter == &Fallback() ? nullptr : reporter;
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
