// Messages the engine shows while this program holds a table's lock are held back and shown
// once the lock is let go, so that other programs never wait while a user reads a message box.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/reporter.h"

class HeldMessages : public Reporter {
  public:
    // Starts holding back: from now on this is the engine's reporter.
    HeldMessages() : next_(&EngineReporter()) { replaced_ = SetEngineReporter(this); }
    ~HeldMessages() { Release(); }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // Puts the previous reporter back and shows it what was held, in order. Once only.
    void Release() {
        if (!next_) return;
        Reporter* next = next_;
        next_ = nullptr;
        SetEngineReporter(replaced_);
        for (const auto& [code, text] : held_) next->ShowMessage(code, text.c_str());
        held_.clear();
    }

    // Forgets what was held (an attempt that is made again); holding goes on.
    void Discard() { held_.clear(); }

    void ShowMessage(int code, const char* text) override { held_.emplace_back(code, text ? text : ""); }
    int Ask(EngineQuestion question, const char* text, UINT buttons) override {
        return next_->Ask(question, text, buttons);
    }
    void Progress(ProgressSink* sink, const char* text) override { next_->Progress(sink, text); }
    void ProgressCount(ProgressSink* sink, const char* format, long count) override {
        next_->ProgressCount(sink, format, count);
    }
    void BeginWait() override { next_->BeginWait(); }
    void EndWait() override { next_->EndWait(); }
    bool StopRequested(StopKind kind) override { return next_->StopRequested(kind); }

  private:
    Reporter* next_;      // the reporter in use before (shown the held messages)
    Reporter* replaced_;  // what SetEngineReporter answered, put back on release
    std::vector<std::pair<int, std::string>> held_;
};
