// A reporter for tests: records what the engine shows and asks, answers questions as told and
// says "stop" when told, without touching the platform. Installed while it lives.
#pragma once

#include <string>
#include <vector>

#include "engine/reporter.h"

namespace fixture {

class RecordingReporter : public Reporter {
  public:
    struct Message {
        int code;
        std::string text;
    };
    struct Question {
        EngineQuestion question;
        std::string text;
        UINT buttons;
    };

    RecordingReporter() : previous_(SetEngineReporter(this)) {}
    ~RecordingReporter() override { SetEngineReporter(previous_); }
    RecordingReporter(const RecordingReporter&) = delete;
    RecordingReporter& operator=(const RecordingReporter&) = delete;

    void ShowMessage(int code, const char* text) override { messages.push_back({code, text ? text : ""}); }
    int Ask(EngineQuestion question, const char* text, UINT buttons) override {
        questions.push_back({question, text ? text : "", buttons});
        return answer;
    }
    void Progress(ProgressSink*, const char* text) override { progress.push_back(text ? text : ""); }
    void BeginWait() override { ++waitDepth, ++waits; }
    void EndWait() override { --waitDepth; }
    bool StopRequested(StopKind kind) override {
        polls.push_back(kind);
        return stopAfter >= 0 && static_cast<int>(polls.size()) > stopAfter;
    }

    // The code of the last message, 0 when none.
    int LastCode() const { return messages.empty() ? 0 : messages.back().code; }

    std::vector<Message> messages;
    std::vector<Question> questions;
    std::vector<std::string> progress;
    std::vector<StopKind> polls;
    int answer = IDNO;   // the answer to every question
    int stopAfter = -1;  // polls answered "go on" before the first "stop"; -1 never stops
    int waitDepth = 0;   // begun and not ended
    int waits = 0;       // BeginWait calls

  private:
    Reporter* previous_;
};

}  // namespace fixture
