// The conversation with the "PROGMAN" service: the group is shown when it exists, created
// otherwise, and each item is added to it. Texts that the command language cannot carry are
// refused before anything is sent.
#include "setup/group.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "setup/install.h"

namespace {

// Turns the plan's group title and item lists into bracketed command strings and sends each as a
// DDE transaction that waits for its answer. ConnectProgman fills a Conversation, which
// CreateProgramGroup uses for all its commands and ends on the way out. The first failure is
// reported and stops the items after it; items added before it stay.
constexpr DWORD kGroupTimeout = 10000, kItemTimeout = 1000;

// DdeInitializeA needs a callback, but this side is only a client that waits for its answers, so
// there is nothing to handle.
HDDEDATA CALLBACK NoServer(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// Owns its handles. Null or 0 means not obtained, which lets End clean up after a connection that
// got only part of the way.
struct Conversation {
    DWORD instance = 0;
    HSZ service = nullptr, topic = nullptr;
    HCONV conv = nullptr;

    bool Send(const std::string& command, DWORD timeout) {
        // A copy, because the transaction takes writable bytes. The size counts the closing null:
        // 20 characters go out as 21 bytes.
        std::string data = command;
        return DdeClientTransaction(reinterpret_cast<BYTE*>(data.data()), static_cast<DWORD>(data.size() + 1), conv,
                                    nullptr, CF_TEXT, XTYP_EXECUTE, timeout, nullptr) != nullptr;
    }
    void End() {
        // The order matters: the conversation and the string handles belong to the instance and
        // must go before it is uninitialised. Clearing the fields afterwards makes a second End do
        // nothing.
        if (conv) DdeDisconnect(conv);
        if (service) DdeFreeStringHandle(instance, service);
        if (topic) DdeFreeStringHandle(instance, topic);
        if (instance) DdeUninitialize(instance);
        *this = Conversation{};
    }
};

// The instance, the two string handles and the conversation; 0, or -1 when any of them fails.
int16_t ConnectProgman(Conversation* c) {
    if (DdeInitializeA(&c->instance, NoServer, APPCLASS_STANDARD | APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        c->instance = 0;
        return -1;
    }
    c->service = DdeCreateStringHandleA(c->instance, "PROGMAN", CP_WINANSI);
    c->topic = DdeCreateStringHandleA(c->instance, "PROGMAN", CP_WINANSI);
    if (c->service && c->topic) c->conv = DdeConnect(c->instance, c->service, c->topic, nullptr);
    if (!c->conv) {
        c->End();
        return -1;
    }
    return 0;
}

// 0 when both ShowGroup commands succeed: the group is there and now shown normally.
int16_t GroupExists(Conversation& c, const char* title) {
    // A title that can't be sent counts as a missing group; the caller checks it again before
    // trying to create one.
    if (!PlainCommandText(title)) return -1;
    if (!c.Send("[ShowGroup(" + std::string(title) + ",2)]", kGroupTimeout)) return -1;
    return c.Send("[ShowGroup(" + std::string(title) + ",1)]", kGroupTimeout) ? 0 : -1;
}

// Finds programs by their execute permission, for those whose names don't end in EXE.
bool IsProgram(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool EndsWithExe(const char* name) {
    size_t n = std::strlen(name);
    return n >= 3 && strcasecmp(name + n - 3, "EXE") == 0;
}

}  // namespace

bool PlainCommandText(const char* text) {
    if (!text) return false;
    // Read as unsigned, since byte 0xE9 is 233 here but would be -23 as a signed char and fail the
    // test for control characters. An empty text passes, so callers that need one must check for
    // it.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p == '"' || *p == '[' || *p == ']' || *p == '(' || *p == ')' || *p < 32 || *p == 127) return false;
    return true;
}

int16_t CreateProgramGroup(SetupHost& host) {
    SetupPlan& plan = host.Plan();
    if (!plan.GroupFile[0] || !plan.ItemFiles[0][0]) return 0;
    HWND owner = host.Owner();
    Conversation c;
    if (ConnectProgman(&c) != 0) {
        SetupBox(owner, "Can't activate DDE conversation with Program Manager.", "Program Group and Icons NOT Created.",
                 MB_OK | MB_ICONSTOP);
        return -1;
    }
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    host.StatusLine("Creating Program Group and Icons...");
    int16_t result = 0;
    std::string target = TargetPath(host.Target());
    HWND progman = FindWindowA("PROGMAN", nullptr);
    char text[700];
    if (!progman) {
        SetupBox(owner, "Can't find Program Manager.", "Program Group and Icons NOT Created.", MB_OK | MB_ICONSTOP);
        result = -1;
    } else if (!BringWindowToTop(progman)) {
        SetupBox(owner, "Can't activate Program Manager.", "Program Group and Icons NOT Created.", MB_OK | MB_ICONSTOP);
        result = -1;
    } else {
        ShowWindow(progman, SW_RESTORE);
        // Keeps the user from working in the Program Manager between the commands. There is no
        // return from here to the matching EnableWindow below, and none may be added without
        // re-enabling the window.
        EnableWindow(progman, FALSE);
        const char* title = plan.GroupTitle;
        if (GroupExists(c, title) != 0) {
            bool ok = false;
            // The number reported when the text is refused and nothing is sent.
            UINT error = DMLERR_INVALIDPARAMETER;
            std::string groupFile = std::string(plan.WindowsDir) + "/" + plan.GroupFile;
            if (title[0] && PlainCommandText(title) && PlainCommandText(groupFile.c_str())) {
                // DdeGetLastError also resets the error, so this call discards an older one and
                // the next reports only this command's.
                DdeGetLastError(c.instance);
                ok = c.Send("[CreateGroup(\"" + std::string(title) + "\",\"" + groupFile + "\")]", kGroupTimeout);
                error = DdeGetLastError(c.instance);
            }
            if (!ok) {
                std::snprintf(text, sizeof text, "Can't Create Program Group.\n\nDDE error code = %u", error);
                SetupBox(owner, text, "Program Group NOT Created.", MB_OK | MB_ICONSTOP);
                result = -1;
            }
        }
        // The commands name no group: items go into the one just shown or created. The list ends
        // at the first entry without a title or file.
        for (int i = 0; result == 0 && i < kPlanItems && plan.ItemTitles[i][0] && plan.ItemFiles[i][0]; ++i) {
            // The item's real name in the target (top-level files arrive upper-cased).
            std::string file = platform::ResolvePath((target + "/" + plan.ItemFiles[i]).c_str());
            const char* itemTitle = plan.ItemTitles[i];
            bool ok = false;
            UINT error = DMLERR_INVALIDPARAMETER;
            if (PlainCommandText(file.c_str()) && PlainCommandText(itemTitle)) {
                // A program also names itself as the source of its icon, number 0:
                // [AddItem("/opt/APP.EXE","App","/opt/APP.EXE",0)]. Other files send only path and
                // title.
                std::string cmd = EndsWithExe(plan.ItemFiles[i]) || IsProgram(file)
                                      ? "[AddItem(\"" + file + "\",\"" + itemTitle + "\",\"" + file + "\",0)]"
                                      : "[AddItem(\"" + file + "\",\"" + itemTitle + "\")]";
                DdeGetLastError(c.instance);
                ok = c.Send(cmd, kItemTimeout);
                error = DdeGetLastError(c.instance);
            }
            if (!ok) {
                std::snprintf(text, sizeof text, "Can't Create Program Icon for [%s].\n\nDDE error code = %u",
                              plan.ItemFiles[i], error);
                SetupBox(owner, text, "Program Icons NOT Created.", MB_OK | MB_ICONSTOP);
                result = -1;
            }
        }
    }
    // The window may have been closed meanwhile, hence the second check.
    if (progman && IsWindow(progman)) EnableWindow(progman, TRUE);
    SetCursor(old);
    c.End();
    host.ResetStatus();
    return result;
}
