// tabulor-cli: opens tables with the engine and runs one command on them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "cli/command.h"
#include "engine/reporter.h"
#include "platform/win.h"
#include "util/messages.h"

namespace {

std::map<std::string, Command>& Commands() {
    static std::map<std::string, Command> table;
    return table;
}

bool messageShown = false;
bool answerYes = false;
bool answerEncrypt = false;

// One line: each run of line breaks becomes one space.
std::string OneLine(const std::string& text) {
    std::string line;
    for (char ch : text) {
        if (ch != '\n')
            line += ch;
        else if (line.empty() || line.back() != ' ')
            line += ' ';
    }
    return line;
}

// The engine's messages go to standard error as one line; its questions are answered by
// --yes, the FLB export's scrambling also by --encrypt. No table is given a place for progress
// texts, there is no cursor to change, and nobody can press Esc at a command line (a signal
// ends a run, and the table keeps what was written before it).
class CliReporter : public Reporter {
  public:
    void ShowMessage(int code, const char* text) override {
        messageShown = true;
        std::fprintf(stderr, "Runtime Error: %s\n", OneLine(ErrorBoxText(text, code)).c_str());
    }
    // What was mended goes to standard error as a note; the command goes on, and its exit
    // status says how it ended.
    void ShowNotice(int code, const char* text) override {
        std::fprintf(stderr, "Note: %s\n", OneLine(ErrorBoxText(text, code)).c_str());
    }
    int Ask(EngineQuestion question, const char* text, UINT) override {
        const bool yes = answerYes || (question == EngineQuestion::kScrambleFlb && answerEncrypt);
        std::fprintf(stderr, "%s [%s]\n", OneLine(text ? text : "").c_str(), yes ? "Yes" : "No");
        return yes ? IDYES : IDNO;
    }
    void Progress(ProgressSink*, const char*) override {}
    void ProgressCount(ProgressSink*, const char*, long) override {}
    void BeginWait() override {}
    void EndWait() override {}
    bool StopRequested(StopKind) override { return false; }
};

// Any other message box (none is expected) goes to standard error too, and is answered No
// when it asks.
int Respond(const platform::MessageBoxRequest& r) {
    UINT buttons = r.type & MB_TYPEMASK;
    bool question = buttons == MB_YESNO || buttons == MB_YESNOCANCEL;
    std::string text = OneLine(r.text);
    if (question) {
        std::fprintf(stderr, "%s [%s]\n", text.c_str(), answerYes ? "Yes" : "No");
        return answerYes ? IDYES : IDNO;
    }
    std::fprintf(stderr, "%s%s%s\n", r.caption.c_str(), r.caption.empty() ? "" : ": ", text.c_str());
    return platform::DefaultMessageBoxAnswer(r.type);
}

void PrintOverview() {
    std::printf("Usage: tabulor-cli COMMAND FILE... [options]\n\nCommands:\n");
    for (const auto& [name, c] : Commands()) std::printf("  %s\n", c.usage);
    std::printf(
        "\nCommon options (before or after the file names):\n"
        "  --date-type 4|16   dBase date fields as text (4) or as dates (16, the default is 4)\n"
        "  --read-only        open for reading only\n"
        "  --yes              answer Yes to the engine's questions (otherwise No)\n"
        "  --codepage N       decode table text with code page N for output\n"
        "  --no-names         the first line of a CSV file is data, not field names\n"
        "  --encrypt          scramble an exported FLB file (answers its question with Yes)\n"
        "  --help             show the help of a command\n\n"
        "Exit status: 0 done, 1 refused, 2 bad usage, 3 an engine message was shown.\n");
}

}  // namespace

CommandRegistrar::CommandRegistrar(const Command& command) { Commands()[command.name] = command; }

bool CliMessageShown() { return messageShown; }

int CliResult(int status) { return messageShown && status != kCliUsage ? kCliEngineMessage : status; }

int main(int argc, char** argv) {
    platform::SetMessageBoxResponder(Respond);
    static CliReporter reporter;
    SetEngineReporter(&reporter);
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
        PrintOverview();
        return argc < 2 ? kCliUsage : kCliDone;
    }
    // The command is the first word that is not a common option (or its value).
    int commandAt = 1;
    while (commandAt < argc) {
        std::string a = argv[commandAt];
        if (a == "--date-type" || a == "--codepage")
            commandAt += 2;
        else if (a == "--read-only" || a == "--yes" || a == "--no-names" || a == "--encrypt")
            commandAt += 1;
        else
            break;
    }
    if (commandAt >= argc) {
        PrintOverview();
        return kCliUsage;
    }
    auto it = Commands().find(argv[commandAt]);
    if (it == Commands().end()) {
        std::fprintf(stderr, "tabulor-cli: unknown command '%s' (try --help)\n", argv[commandAt]);
        return kCliUsage;
    }
    CliContext c;
    c.command = &it->second;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        if (i == commandAt) continue;
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "tabulor-cli: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--read-only") {
            c.readOnly = true;
        } else if (a == "--yes") {
            c.yes = true;
        } else if (a == "--no-names") {
            c.noNames = true;
        } else if (a == "--encrypt") {
            answerEncrypt = true;
        } else if (a == "--date-type") {
            const char* v = value("--date-type");
            if (!v) return kCliUsage;
            if (std::strcmp(v, "4") && std::strcmp(v, "16")) return c.Usage("--date-type takes 4 or 16");
            c.dateType = std::atoi(v);
        } else if (a == "--codepage") {
            const char* v = value("--codepage");
            if (!v) return kCliUsage;
            c.codepage = std::atoi(v);
            if (c.codepage <= 0) return c.Usage("--codepage takes a code page number such as 1252");
        } else {
            // Command options and file names, in order; the command takes its options first.
            c.rest.push_back(a);
        }
    }
    if (help) {
        std::printf("Usage: tabulor-cli %s\n\n%s\n", c.command->usage, c.command->help);
        return kCliDone;
    }
    answerYes = c.yes;
    int status = c.command->run(c);
    std::fflush(stdout);
    return CliResult(status);
}
