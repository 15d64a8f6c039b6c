// The DDE client: instances, string handles, conversations and execute transactions with the
// services the layer offers (the "PROGMAN" service of progman.cpp). Everything runs in this
// process and this thread, so a transaction is done or refused before it returns; one that
// took longer than its time-out is reported as timed out, as a client would see it.
#include <strings.h>

#include <map>
#include <memory>
#include <string>

#include "../win.h"
#include "progman.h"

namespace {

// Emulates DDE with three tables: instances by id, and strings and conversations by handle. A
// client initializes an instance, makes string handles for service and topic, connects, and then
// sends execute commands, which go through the optional observer to progman::Execute. Handles are
// plain numbers looked up in the tables on each call, so a stale or foreign one is refused and not
// dereferenced. Failures tied to a known instance are left in its lastError until DdeGetLastError
// collects them.
struct Instance {
    UINT lastError = DMLERR_NO_ERROR;
    int conversations = 0;
};

// Holds the instance's id and not a pointer, so it is looked up again through Find at each use.
struct Conversation {
    DWORD instance;
    std::string service;
};

std::map<DWORD, Instance> g_instances;
std::map<uintptr_t, std::string> g_strings;  // string handle -> its text
std::map<uintptr_t, Conversation> g_convs;
DWORD g_nextInstance = 1;
// Strings and conversations share this counter, so a handle of one kind does not match an entry of
// the other. It starts at 1 because a zero handle means failure.
uintptr_t g_nextHandle = 1;
// Gets the service, the command text and the time-out before a command runs; returning false
// refuses the command.
std::function<bool(const std::string&, const std::string&, DWORD)> g_observer;

// The pointer stays valid while other instances come and go, since map nodes do not move, but not
// after its own entry is erased.
Instance* Find(DWORD id) {
    auto it = g_instances.find(id);
    return it == g_instances.end() ? nullptr : &it->second;
}

bool AnyProgmanConversation() {
    for (auto& c : g_convs)
        if (strcasecmp(c.second.service.c_str(), "PROGMAN") == 0) return true;
    return false;
}

}  // namespace

void platform::SetDdeExecuteObserver(std::function<bool(const std::string&, const std::string&, DWORD)> observer) {
    g_observer = std::move(observer);
}

UINT DdeInitializeA(DWORD* instance, PFNCALLBACK, DWORD command, DWORD) {
    if (!instance) return DMLERR_INVALIDPARAMETER;
    // Servers of the program's own are not offered: only clients.
    if (!(command & APPCMD_CLIENTONLY)) return DMLERR_DLL_USAGE;
    DWORD id = g_nextInstance++;
    g_instances[id] = Instance{};
    *instance = id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance) {
    if (!Find(instance)) return FALSE;
    // The instance's conversations go first, so that the check below no longer counts them. erase
    // returns the next element, which keeps the loop valid.
    for (auto it = g_convs.begin(); it != g_convs.end();)
        it = it->second.instance == instance ? g_convs.erase(it) : std::next(it);
    g_instances.erase(instance);
    if (!AnyProgmanConversation() && g_instances.empty()) platform::progman::Stop();
    return TRUE;
}

HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int codePage) {
    Instance* in = Find(instance);
    if (!in) return nullptr;
    if (!text || codePage != CP_WINANSI) {
        in->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    // Each call makes a new handle, even for the same text, so each one is freed on its own.
    uintptr_t h = g_nextHandle++;
    g_strings[h] = text;
    return reinterpret_cast<HSZ>(h);
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz) {
    if (!Find(instance)) return FALSE;
    return g_strings.erase(reinterpret_cast<uintptr_t>(hsz)) ? TRUE : FALSE;
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, void*) {
    Instance* in = Find(instance);
    if (!in) return nullptr;
    auto s = g_strings.find(reinterpret_cast<uintptr_t>(service));
    auto t = g_strings.find(reinterpret_cast<uintptr_t>(topic));
    if (s == g_strings.end() || t == g_strings.end()) {
        in->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    bool progman = strcasecmp(s->second.c_str(), "PROGMAN") == 0 && strcasecmp(t->second.c_str(), "PROGMAN") == 0;
    // Start runs only once both names match, and again for each further connection, so it has to
    // accept being called while already running.
    if (!progman || !platform::progman::Start()) {
        in->lastError = DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    uintptr_t h = g_nextHandle++;
    // The service name is copied, so the client may free its string handles once connected.
    g_convs[h] = Conversation{instance, s->second};
    ++in->conversations;
    return reinterpret_cast<HCONV>(h);
}

BOOL DdeDisconnect(HCONV conv) {
    auto it = g_convs.find(reinterpret_cast<uintptr_t>(conv));
    if (it == g_convs.end()) return FALSE;
    if (Instance* in = Find(it->second.instance)) --in->conversations;
    g_convs.erase(it);
    return TRUE;
}

HDDEDATA DdeClientTransaction(BYTE* data, DWORD length, HCONV conv, HSZ, UINT format, UINT type, DWORD timeout,
                              DWORD* result) {
    if (result) *result = 0;
    auto it = g_convs.find(reinterpret_cast<uintptr_t>(conv));
    if (it == g_convs.end()) return nullptr;
    Instance* in = Find(it->second.instance);
    if (!in) return nullptr;
    if (type != XTYP_EXECUTE || format != CF_TEXT || !data || length == 0 || timeout == 0) {
        in->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    std::string text(reinterpret_cast<const char*>(data), length);
    // The length usually counts the terminating zero, so the text is cut at the first one: "[A]"
    // sent with length 4 becomes 3 characters.
    size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    DWORD start = GetTickCount();
    bool ok = true;
    if (g_observer) ok = g_observer(it->second.service, text, timeout);
    if (ok) ok = platform::progman::Execute(text);
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The time-out outranks the result, so a command that ran too long reports a time-out
    // although its effects remain.
    if (GetTickCount() - start > timeout) {
        in->lastError = DMLERR_EXECACKTIMEOUT;
        return nullptr;
    }
    if (!ok) {
        in->lastError = DMLERR_NOTPROCESSED;
        return nullptr;
    }
    in->lastError = DMLERR_NO_ERROR;
    if (result) *result = DDE_FACK;
    // An execute has no data to return, so this is just a non-null mark of success and must not be
    // used as a data handle.
    return reinterpret_cast<HDDEDATA>(static_cast<uintptr_t>(1));
}

UINT DdeGetLastError(DWORD instance) {
    Instance* in = Find(instance);
    if (!in) return DMLERR_DLL_NOT_INITIALIZED;
    UINT e = in->lastError;
    // Reading the error clears it, so a second call reports no error until something fails again.
    in->lastError = DMLERR_NO_ERROR;
    return e;
}
