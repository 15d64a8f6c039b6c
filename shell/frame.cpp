// The main frame: construction and start-up, bars and layout, slots and documents, menus and
// their greying and hints, the clock, the commands it runs itself and the shutdown.
#include "shell/frame.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "docbase/diarydir.h"
#include "docbase/filedialog.h"
#include "docbase/settings.h"
#include "engine/xdatabase.h"
#include "util/dates.h"
#include "util/messages.h"
#include "util/paths.h"
#include "util/strings.h"
#include "xlib/about.h"
#include "xlib/app.h"
#include "xlib/draw.h"
#include "xlib/hint.h"
#include "xlib/registry.h"

// Runs the main window of a tabbed document program. Init builds the bars, starts the timer and
// opens the start file; after that WndProc turns messages into calls, with menu commands going to
// Command, which runs them here or sends them on to the document in the current slot. slots_,
// slotWindows_, titles_ and opened_ run in parallel, one entry per tab, and are read through
// SlotDocument, which drops windows that are gone. current_ and kind_ tell which tab is in front
// and whose menu is loaded, so a change of tab must pass through SwitchKind. Shutdown goes through
// CanClose, which saves the settings before it closes the documents.
const char* const kIdleHint = "TabulorPro 5.00 32-bit  -  the database manager for dBase, CSV and FLB tables";

namespace {

// A file's name as a document sent it (with or without its folder): the name, its last folder
// and the name without its extension.
struct FileTitle {
    std::string folder, name, base;
};

// For "/data/work/Sales.DBF" the folder is "work", the name "Sales.DBF" and the base "Sales". A
// text without a slash has an empty folder, and a name without a dot is its own base.
FileTitle SplitTitle(const std::string& text) {
    FileTitle t;
    const size_t slash = text.find_last_of('/');
    t.name = slash == std::string::npos ? text : text.substr(slash + 1);
    if (slash != std::string::npos) {
        std::string dir = text.substr(0, slash);
        const size_t up = dir.find_last_of('/');
        t.folder = up == std::string::npos ? dir : dir.substr(up + 1);
    }
    // The dot is looked for in the name alone, so a folder such as "v1.2" does not cut a name that
    // has no extension.
    const size_t dot = t.name.find_last_of('.');
    t.base = dot == std::string::npos ? t.name : t.name.substr(0, dot);
    return t;
}

// Which table a file opens, as a text: its folder's real place and its name, the name of a
// dBase table for its XDB (the descriptor names the table of its own name).
std::string TableKey(const char* dir, const char* upperName) {
    // The extension is compared in capitals, so the name must come in upper-cased, as OpenByName
    // passes it. "SALES.XDB" and "SALES.DBF" in one folder then give the same key.
    std::string name = upperName;
    const size_t dot = name.find_last_of('.');
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (ext == "XDB") name = name.substr(0, dot) + ".DBF";
    // With a null second argument realpath allocates its result, which is freed below. It fails
    // for a folder that does not exist, and the key then falls back on the folder as it was given.
    // An empty folder stands for the current directory.
    char* real = realpath(platform::ResolvePath(dir && dir[0] ? dir : ".").c_str(), nullptr);
    std::string folder = real ? real : (dir ? dir : "");
    std::free(real);
    return folder + "/" + name;
}

LocalClock g_clock = nullptr;

// Documents and bars are windows that can end on their own and leave a stored pointer behind. The
// registry tells whether the pointer still stands for a window, so ask here before using one.
bool Alive(const XLibBase* o) { return o && WindowRegistry::IndexOf(o) >= 0; }

XLibApp* App() { return XLibCurrentApp(); }

void LoadKindAccel(int kind) {
    if (XLibApp* app = App()) app->LoadAccel(kind);
}

// The final extension of a name, upper-cased ("" when none).
void FinalExtension(const char* name, char* out, int size) {
    out[0] = 0;
    // Skipping to the last slash first keeps a dot in a folder's name from being taken for the
    // start of an extension.
    const char* slash = std::strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    const char* dot = std::strrchr(base, '.');
    if (!dot) return;
    StrCopyN(out, dot + 1, size - 1);
    StrUpper(out);
}

}  // namespace

const char* CommandHint(int command) {
    // ShowHint(0) relies on this: a number outside the range brings back the idle text, while one
    // inside it that has no entry gives an empty hint.
    if (command < 100 || command > 168) return kIdleHint;
    const CommandInfo* c = FindCommand(command);
    return c ? c->hint : "";
}

void SetLocalClock(LocalClock clock) { g_clock = clock; }

void ReadLocalClock(SYSTEMTIME* out) {
    if (g_clock)
        g_clock(out);
    else
        GetLocalTime(out);
}

void FormatClock(int hour, int minute, int second, int timeFormat, char* out, int size) {
    // Hours are padded with a space and minutes and seconds with a zero, so five past nine reads "
    // 9 : 05 : 00". A value other than 1 falls through to the 12-hour form.
    if (timeFormat == 1) {
        std::snprintf(out, size, "%2d : %02d : %02d", hour, minute, second);
        return;
    }
    // One 12-hour rule: 0 is 12 AM, 1..11 AM, 12 PM, 13..23 less 12 PM.
    int h = hour % 12 == 0 ? 12 : hour % 12;
    // The letters come from the unreduced hour: 0 gives "12 ... AM", 12 gives "12 ... PM" and 13
    // gives " 1 ... PM".
    std::snprintf(out, size, "%2d : %02d : %02d  %s", h, minute, second, hour < 12 ? "AM" : "PM");
}

// ---------------------------------------------------------------------------------------------
// Construction, start-up and shutdown.

TblrWin::TblrWin(HINSTANCE instance, const char* title, const char* startFile, uint32_t* options)
    : XLibWindow(instance, nullptr, title) {
    StrCopyN(startFile_, startFile ? startFile : "", 259);
    options_ = options;
    // The frame becomes the documents' host here, ahead of the early return below, so the
    // destructor has to undo it even for a frame that failed to construct fully.
    SetDocumentHost(this);
    AppSettings* s = GetSettings();
    char dir[kMaxPath], name[kMaxPath] = "DIARY";
    StrCopyN(dir, s->ProgramDir, kMaxPath - 1);
    if (JoinPath(dir, name, diaryDir_) != 0) diaryDir_[0] = 0;
    current_ = 0;
    kind_ = kDocNone;
    barHeight_ = kBarHeight;
    // When the base class reports a failure the tab group is not made and tabs_ stays null, which
    // is why many methods test it.
    if (Status != 0) return;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int caption = GetSystemMetrics(SM_CYCAPTION), menu = GetSystemMetrics(SM_CYMENU);
    // A first size taken from the screen, with at least 40 pixels of height; Layout replaces it by
    // the real client area once the window exists.
    int height = sh - caption - menu - 2 * barHeight_;
    tabs_ = new XLibTabGroup(this, "", kTabGroupId, 0, barHeight_, sw, height > 40 ? height : 40, kSlots, nullptr,
                             sw / kSlots - 8, 20, 8, 0, 0, 0);
    tabs_->Style &= ~WS_VISIBLE;  // shown once the bars are laid out
}

TblrWin::~TblrWin() {
    // The host is cleared only if it is still this frame, so that another host set in the meantime
    // stays registered.
    if (CurrentDocumentHost() == this) SetDocumentHost(nullptr);
    CloseDiaryDatabases();
}

void TblrWin::SetStatusText(const char* text) {
    if (Alive(toolBar_)) toolBar_->SetPane(kPaneStatus, text ? text : "", 0, 0);
}

void TblrWin::ClassInfo(WNDCLASSA* wc) {
    wc->lpszClassName = "TblrWin";
    wc->hIcon = LoadIconA(Instance, MAKEINTRESOURCEA(1));
    wc->lpszMenuName = MAKEINTRESOURCEA(1);
    wc->hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
}

void TblrWin::CreateParams(XLibCreateRecord* record) {
    record->Style = 0x13CF0000;  // visible, clip children, maximised, overlapped window
}

void TblrWin::Init() {
    // The window class already names a menu; this loads it by hand when the window came up without
    // one.
    if (!GetMenu(Hwnd)) SetMenu(1);
    MenuId = 1;
    LoadKindAccel(kDocNone);
    CreateBars();
    ShowDate();
    ShowHint(0);
    // Bit 0 of the option word means that the diary was open when the settings were last saved.
    // The factory is looked up first because CreateDocument would otherwise greet the user with a
    // "not available" box at start-up.
    if (options_ && (*options_ & 1) && FindDocumentFactory(kDocDiary)) CreateDocument(kDocDiary, current_);
    SetHints(options_ && (*options_ & 2) ? 1 : 0);
    SetTimer(Hwnd, kClockTimer, 1000, nullptr);
    // Fills the clock pane now instead of leaving it blank until the first timer message, a second
    // later.
    Tick();
    // The bars and the tab group must have their places before the next line shows the tab group,
    // which was created hidden.
    Layout();
    if (tabs_ && tabs_->Hwnd) ShowWindow(tabs_->Hwnd, SW_SHOWNA);
    UpdateCommandStates(false);
    // The start file comes last because opening it needs the tabs and bars, and may show messages
    // or switch the menus that were set up above.
    if (startFile_[0]) {
        // Only a file that exists and can be read; a directory is no file.
        std::string path = platform::ResolvePath(startFile_);
        FILE* f = platform::DirectoryExists(path.c_str()) ? nullptr : std::fopen(path.c_str(), "rb");
        if (f) {
            std::fclose(f);
            char dir[kMaxPath], name[kMaxPath], whole[kMaxPath];
            StrCopyN(whole, startFile_, kMaxPath - 1);
            if (SplitPath(dir, name, whole) == 0) OpenByName(dir, name);
        }
    }
}

void TblrWin::CreateBars() {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Bars from an earlier call are closed before new ones are made, so the method can run again
    // without leaving a second pair on the frame.
    if (Alive(toolBar_)) {
        toolBar_->Status = 2;
        toolBar_->Close();
    }
    if (Alive(statusBar_)) {
        statusBar_->Status = 2;
        statusBar_->Close();
    }
    const uint16_t toolPane = XLIB_BS_CENTRE | XLIB_BS_INSUNKEN;  // 544
    const uint16_t statusPane = XLIB_BS_LEFT | XLIB_BS_INSUNKEN;  // 288
    // The status pane gets the screen width less 324: 200 for the date, 120 for the clock and 4
    // for the gaps and edges. No count is passed along, so the row of zeros has to stay last.
    const XLibTBarItem tools[] = {
        {kPaneStatus, toolPane, static_cast<uint16_t>(sw > 340 ? sw - 324 : 16), XLIB_TF_BOLD, 1, "",
         "Displays status information"},
        {kPaneDate, toolPane, 200, XLIB_TF_BOLD, 1, "", "Today's date"},
        {kPaneClock, toolPane, 120, XLIB_TF_BOLD, 1, "", "The current time"},
        {0, 0, 0, 0, 0, nullptr, nullptr},
    };
    const XLibTBarItem status[] = {
        {kPaneHint, statusPane, static_cast<uint16_t>(sw > 8 ? sw - 4 : 4), XLIB_TF_BOLD, 1, "", nullptr},
        {0, 0, 0, 0, 0, nullptr, nullptr},
    };
    toolBar_ =
        new XLibTBarWin(this, "", kToolBarId, 0, 0, sw, barHeight_, XLIB_TBAR_RAISED, 0, tools, barHeight_ - 2, 1, 1);
    statusBar_ = new XLibTBarWin(this, "", kStatusBarId, 0, sh - barHeight_, sw, barHeight_, XLIB_TBAR_RAISED, 0,
                                 status, barHeight_ - 2, 1, 1);
    // Only the pointer is dropped when Create fails, since that call has already disposed of the
    // object. The rest of the frame then works without the bar.
    if (toolBar_->Create() != 0) toolBar_ = nullptr;
    if (statusBar_->Create() != 0) statusBar_ = nullptr;
    // A progress text cleared by a document leaves the idle line, not an empty bar.
    if (statusBar_) statusBar_->SetRestingText(kPaneHint, kIdleHint);
}

void TblrWin::SaveSettingsFile() {
    uint32_t options = options_ ? *options_ : 0;
    // The two low bits are worked out afresh and the others are kept. An option word of 7 with no
    // diary open and the hints on becomes 4, then 6.
    options &= ~3u;
    if (DiarySlot() >= 0) options |= 1;
    if (HintsOn()) options |= 2;
    if (options_) *options_ = options;
    SaveSettings(settingsLocation_, options);
}

BOOL TblrWin::CanClose() {
    // A dialog still running (the host's close button works while one is open) is cancelled
    // first, and the close comes again once it has returned: a window must not be freed under
    // its own dialog.
    if (!platform::ModalDialogs().empty()) {
        // A box that takes no Cancel keeps the program open: the close is not retried for ever.
        if (++closeRetries_ <= kCloseRetries) {
            for (HWND dlg : platform::ModalDialogs()) PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
            PostMessageA(Hwnd, WM_COMMAND, kCmdExit, 0);
        }
        return FALSE;
    }
    // The count of retries starts again only here, when a close has found no dialog running.
    closeRetries_ = 0;
    // The close box, Alt+F4 and Exit all come here: the question first.
    if (!quitConfirmed_) {
        // A result other than 0 means that the user wants to stay. The answer is remembered so
        // that the question is not put twice in one shutdown, and it is forgotten again below if a
        // document refuses to close.
        if (ConfirmQuit(this, nullptr, nullptr, Title, 1) != 0) return FALSE;
        quitConfirmed_ = true;
    }
    ShowHelp(Hwnd, nullptr, nullptr, -1);
    // The clock must not tick, and so refresh a table, while the documents are being closed. It is
    // started again if the program stays open.
    KillTimer(Hwnd, kClockTimer);
    // This has to come before the documents close: the option word records whether the diary is
    // open, and after the next line its slot would be empty.
    SaveSettingsFile();
    // Sent, not posted, so every slot has been asked to close by the time the loop below looks for
    // documents that are left.
    SendMessageA(Hwnd, WM_COMMAND, kCmdCloseAll, 0);
    for (int i = 0; i < kSlots; ++i)
        if (SlotDocument(i)) {
            // A document kept itself open (its changes are not saved): the program stays.
            quitConfirmed_ = false;
            SetTimer(Hwnd, kClockTimer, 1000, nullptr);
            return FALSE;
        }
    CloseDiaryDatabases();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Layout, panes, clock.

void TblrWin::Layout() {
    // WM_SIZE can arrive before there is anything to arrange, and a minimised window has no client
    // area worth dividing.
    if (!Hwnd || IsIconic(Hwnd)) return;
    RECT rc;
    GetClientRect(Hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    if (Alive(toolBar_) && toolBar_->Hwnd) {
        // The status text takes what the date and clock leave.
        XLibTButton* st = toolBar_->Pane(kPaneStatus);
        XLibTButton* date = toolBar_->Pane(kPaneDate);
        XLibTButton* clock = toolBar_->Pane(kPaneClock);
        // With a client width of 800 the status pane is 476 wide and starts at 1, the date starts
        // at 478 and the clock at 679, ending at 799. Below 340 the status pane stops shrinking at
        // 16.
        int statusWidth = w - 324 > 16 ? w - 324 : 16;
        int x = 1;
        if (st && st->Hwnd) {
            SetWindowPos(st->Hwnd, nullptr, x, 1, statusWidth, barHeight_ - 2, SWP_NOZORDER | SWP_NOACTIVATE);
            x += statusWidth + 1;
        }
        if (date && date->Hwnd) {
            SetWindowPos(date->Hwnd, nullptr, x, 1, 200, barHeight_ - 2, SWP_NOZORDER | SWP_NOACTIVATE);
            x += 201;
        }
        if (clock && clock->Hwnd)
            SetWindowPos(clock->Hwnd, nullptr, x, 1, 120, barHeight_ - 2, SWP_NOZORDER | SWP_NOACTIVATE);
        // A pane that would run past the right edge is hidden instead of cut. At a width of 320
        // the clock would end at 339 and disappears, while the date, ending at 218, stays.
        for (XLibTButton* p : {st, date, clock})
            if (p && p->Hwnd) ShowWindow(p->Hwnd, p->X + p->Width <= w ? SW_SHOWNA : SW_HIDE);
        SetWindowPos(toolBar_->Hwnd, nullptr, 0, 0, w, barHeight_, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (Alive(statusBar_) && statusBar_->Hwnd)
        SetWindowPos(statusBar_->Hwnd, nullptr, 0, h - barHeight_, w, barHeight_, SWP_NOZORDER | SWP_NOACTIVATE);
    int tabHeight = h - 2 * barHeight_ > 1 ? h - 2 * barHeight_ : 1;
    if (Alive(tabs_) && tabs_->Hwnd)
        SetWindowPos(tabs_->Hwnd, nullptr, 0, barHeight_, w, tabHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // Documents are sized after the tab group because they take their size from its pages, less a
    // border of one pixel on each side. A size under 1 is raised to 1.
    for (int i = 0; i < kSlots; ++i) {
        if (!SlotDocument(i) || !tabs_) continue;
        XLibBase* page = tabs_->TabPage(i);
        if (!page || !page->Hwnd) continue;
        RECT pr;
        GetClientRect(page->Hwnd, &pr);
        SetWindowPos(slotWindows_[i]->Hwnd, nullptr, 1, 1, pr.right - 2 > 1 ? pr.right - 2 : 1,
                     pr.bottom - 2 > 1 ? pr.bottom - 2 : 1, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TblrWin::ShowDate() {
    SYSTEMTIME t{};
    ReadLocalClock(&t);
    // Tick compares this day with the current one, so it must be stored whenever the date is
    // written.
    lastDay_ = t.wDay;
    PackedDate d = MakeDate(t.wYear, t.wMonth, t.wDay);
    char text[64];
    FormatDate(d, GetSettings()->DateFormat, 2, 1, 4, 2, "  ", "  ", ", ", text);
    if (Alive(toolBar_)) toolBar_->SetPane(kPaneDate, text, 0, 0);
}

void TblrWin::Tick() {
    // Nothing is updated while the window is minimised or disabled, as it is under a modal dialog.
    // The clock stands still then and the table is not refreshed behind the dialog.
    if (!Hwnd || IsIconic(Hwnd) || !IsWindowEnabled(Hwnd)) return;
    SYSTEMTIME t{};
    ReadLocalClock(&t);
    char text[64];
    FormatClock(t.wHour, t.wMinute, t.wSecond, GetSettings()->TimeFormat, text, sizeof text);
    if (Alive(toolBar_)) toolBar_->SetPane(kPaneClock, text, 0, 0);
    // A program left running over midnight shows the new day.
    if (t.wDay != lastDay_) ShowDate();
    TblrDocument* doc = SlotDocument(current_);
    if (doc && doc->Kind() == kDocTable) {
        // The refresh falls on multiples of the idle time counted from midnight: with 30 seconds,
        // 10:00:30 is second 36030 and refreshes, 10:00:31 does not. A setting of 0 or less counts
        // as 30, which also keeps the division valid.
        long seconds = t.wHour * 3600L + t.wMinute * 60L + t.wSecond;
        int idle = GetSettings()->MUIdleTime > 0 ? GetSettings()->MUIdleTime : 30;
        if (seconds % idle == 0) doc->RefreshShared();
    }
}

// ---------------------------------------------------------------------------------------------
// Menus.

void TblrWin::SwitchKind(DocKind kind) {
    // Moving between two documents of one kind keeps the loaded menu and accelerators, which
    // avoids redrawing the menu bar. kind_ must therefore match what is loaded.
    if (kind == kind_) return;
    SetMenu(kind);
    LoadKindAccel(kind);
    kind_ = kind;
    if (kind == kDocNone && Alive(toolBar_)) toolBar_->SetPane(kPaneStatus, "", 0, 0);
    // The menu just loaded carries its resource's own states, so the greying has to be applied to
    // it again.
    UpdateCommandStates(false);
}

// The bounds are those of greyed_; a number outside them counts as not greyed.
bool TblrWin::Greyed(int command) const { return command >= 0 && command < 200 && greyed_[command]; }

void TblrWin::UpdateCommandStates(bool ofDocument) {
    TblrDocument* doc = SlotDocument(current_);
    CommandState state;
    // This flag serves when the document itself is not asked. When it is, its answer below
    // replaces the whole state, so that answer has to carry the flag as well.
    state.document = doc != nullptr;
    // Right after a switch of kind the table's state is not asked yet: its commands are greyed
    // until a menu opens.
    if (doc && ofDocument) state = doc->Commands();
    // The command numbers in kCommands index greyed_ directly and must stay below its 200 entries.
    for (const CommandInfo& c : kCommands) greyed_[c.id] = FrameGreys(c.id) && !RuleHolds(c.rule, state);
    if (Hwnd) ApplyStates(GetMenu(Hwnd));
}

void TblrWin::ApplyStates(HMENU menu) {
    if (!menu) return;
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        // Items are addressed by position because a submenu has no command number of its own. A
        // failed count is -1 and the loop does not run.
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_POPUP) {
            ApplyStates(GetSubMenu(menu, i));
            continue;
        }
        // Separators have nothing to grey, and a checked item keeps the state it has.
        if (state & (MF_SEPARATOR | MF_CHECKED)) continue;
        UINT id = GetMenuItemID(menu, i);
        // Items the frame does not govern keep the state their owner gave them. The test also has
        // to come before the number is used as an index into greyed_.
        if (!FrameGreys(static_cast<int>(id))) continue;
        EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (greyed_[id] ? MF_GRAYED : MF_ENABLED));
    }
}

void TblrWin::ShowHint(int command) {
    if (!Alive(statusBar_)) return;
    // The hint of a greyed command is written in grey too, using the states worked out when the
    // menu opened.
    bool grey = command >= 100 && command <= 168 && Greyed(command);
    statusBar_->SetPane(kPaneHint, CommandHint(command), XLIB_LTGREY, grey ? XLIB_GREY : XLIB_BLACK);
}

// ---------------------------------------------------------------------------------------------
// Slots and documents.

TblrDocument* TblrWin::SlotDocument(int slot) const {
    // Use this instead of reading slots_ directly: a document's window may be gone while its
    // pointers are still stored, and the slot then counts as empty.
    if (slot < 0 || slot >= kSlots || !slots_[slot]) return nullptr;
    return Alive(slotWindows_[slot]) ? slots_[slot] : nullptr;
}

int TblrWin::DiarySlot() const {
    for (int i = 0; i < kSlots; ++i)
        if (TblrDocument* d = SlotDocument(i); d && d->Kind() == kDocDiary) return i;
    return -1;
}

void TblrWin::NotAvailable(const char* what) {
    char text[200];
    std::snprintf(text, sizeof text, "The %s is not available yet.", what);
    MessageBoxA(Hwnd, text, Title, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

bool TblrWin::OpenDiaryDatabases() {
    // The pair is opened as a whole. If one of the two is missing, whatever is open is closed
    // first and both are opened again.
    if (appointments_ && notes_) return true;
    CloseDiaryDatabases();
    // The program's DIARY folder, or the user's copy when that one cannot be written.
    StrCopyN(diaryDir_, DiaryDirectory(GetSettings()->ProgramDir).c_str(), kMaxPath - 1);
    auto open = [this](const char* name) -> XDataBase* {
        auto* db = new XDataBase();
        int16_t r = db->OpenTable(diaryDir_, name, 16, 0, true, false);
        if (r != 0) {
            // A negative result is the case where no message has been shown, so one is built
            // below. After a positive result another box would repeat what the user has already
            // been told.
            delete db;
            if (r < 0) {
                // Nobody has said why yet.
                char text[600];
                std::snprintf(text, sizeof text, "The diary cannot be shown: %s/%s is missing or cannot be read.",
                              diaryDir_, name);
                MessageBoxA(Hwnd, text, Title, MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            }
            return nullptr;
        }
        return db;
    };
    appointments_ = open("DIARY.XDB");
    if (!appointments_) return false;
    notes_ = open("NOTES.XDB");
    if (!notes_) {
        // The appointments were opened just above; closing them here keeps to the rule that both
        // databases are open or neither is.
        CloseDiaryDatabases();
        return false;
    }
    return true;
}

void TblrWin::CloseDiaryDatabases() {
    for (XDataBase** db : {&appointments_, &notes_}) {
        if (!*db) continue;
        (*db)->CloseTable(false);
        // The pointer is cleared after the delete, so the method can be called again, as happens
        // when CanClose and then the destructor both run it.
        delete *db;
        *db = nullptr;
    }
}

bool TblrWin::CloseSlot(int slot) {
    // A slot number out of range counts as closed. The method leaves the menus alone, so a caller
    // that empties the current slot must call SwitchKind itself.
    if (slot < 0 || slot >= kSlots) return true;
    TblrDocument* doc = SlotDocument(slot);
    // The kind is read now because the document may no longer exist after Close.
    bool diary = doc && doc->Kind() == kDocDiary;
    if (doc) {
        XLibBase* w = slotWindows_[slot];
        w->Status = 1;  // a closing the document may refuse (CanClose), as the user asked for it
        if (w->Close() != 0) return false;
    }
    slots_[slot] = nullptr;
    slotWindows_[slot] = nullptr;
    titles_[slot].clear();
    opened_[slot].clear();
    // The databases are closed after the document, which was handed pointers to them and may use
    // them until its window has closed.
    if (diary) CloseDiaryDatabases();
    if (tabs_) {
        tabs_->SetTabText(slot, "");
        tabs_->SetTabHint(slot, "");
        RetitleTabs();  // a name that clashed with this one's may stand alone again
    }
    return true;
}

int16_t TblrWin::CreateDocument(DocKind kind, int slot) {
    if (kind != kDocTable && kind != kDocText && kind != kDocDiary) return -1;
    if (!tabs_) return -1;
    // A slot number out of range means the tab in front, or the first one when no tab is chosen.
    if (slot < 0 || slot >= kSlots) slot = tabs_->CurrentTab() >= 0 ? tabs_->CurrentTab() : 0;
    if (kind == kDocDiary) {
        int d = DiarySlot();
        if (d >= 0) {
            // Never a second diary: its tab is chosen instead.
            tabs_->SelectTab(d);
            return 0;
        }
    }
    // What can fail without touching the slot is tried first, so a missing factory leaves the old
    // document in place.
    DocumentFactory factory = FindDocumentFactory(kind);
    if (!factory) {
        NotAvailable(DocumentKindName(kind));
        return -1;
    }
    // The diary's databases first: a diary that cannot open them leaves the slot as it was.
    if (kind == kDocDiary && !OpenDiaryDatabases()) return -1;
    // From here on the old document is gone, and a failure further down leaves the slot empty. If
    // the document refuses to close, nothing is replaced.
    if (!CloseSlot(slot)) return -1;
    XLibBase* page = tabs_->TabPage(slot);
    if (!page || !page->Hwnd) return -1;
    DocumentPlace place;
    place.parent = page;
    RECT pr;
    GetClientRect(page->Hwnd, &pr);
    place.x = 1;
    place.y = 1;
    place.width = pr.right - 2 > 1 ? pr.right - 2 : 1;
    place.height = pr.bottom - 2 > 1 ? pr.bottom - 2 : 1;
    place.statusBar = statusBar_;
    if (kind == kDocDiary) {
        place.appointments = appointments_;
        place.notes = notes_;
    }
    TblrDocument* doc = factory(place);
    XLibBase* w = doc ? doc->Window() : nullptr;
    // A failed Create ends the object itself.
    if (!w || w->Create() != 0) {
        ErrorBox("Can't Run Window", 0);
        tabs_->SetTabText(slot, "");
        slots_[slot] = nullptr;
        slotWindows_[slot] = nullptr;
        if (kind == kDocDiary) CloseDiaryDatabases();
        return -1;
    }
    // The slot is filled only after Create has succeeded. A title message sent during Create
    // therefore finds no new document here and is ignored by TitleChanged.
    slots_[slot] = doc;
    slotWindows_[slot] = w;
    if (kind == kDocDiary) tabs_->SetTabText(slot, "Diary");
    // Only the document in front decides the menus and takes the focus; one created in another
    // slot waits until its tab is chosen.
    if (slot == current_) {
        SwitchKind(kind);
        if (w->Hwnd) SetFocus(w->Hwnd);
    }
    return 0;
}

int16_t TblrWin::OpenByName(const char* dir, const char* name) {
    if (!dir || !name || !name[0] || !tabs_) return -1;
    char upper[kMaxPath];
    StrCopyN(upper, name, kMaxPath - 1);
    StrUpper(upper);
    // A file does not replace the diary. It goes to the first empty slot or, with all eight taken,
    // to a neighbour: from slot 3 to slot 2, from slot 0 to slot 1, whose document is then
    // replaced.
    if (TblrDocument* doc = SlotDocument(current_); doc && doc->Kind() == kDocDiary) {
        int target = -1;
        for (int i = 0; i < kSlots && target < 0; ++i)
            if (!SlotDocument(i)) target = i;
        if (target < 0) target = current_ == 0 ? 1 : current_ - 1;
        tabs_->SelectTab(target);
        // Set here as well, so that the steps below work on the new slot without depending on the
        // tab group's message.
        current_ = target;
    }
    char ext[16];
    FinalExtension(upper, ext, sizeof ext);
    DocKind kind = kDocText;  // an unknown kind of file opens as text
    if (!std::strcmp(ext, "XDB") || !std::strcmp(ext, "DBF") || !std::strcmp(ext, "CSV") || !std::strcmp(ext, "FLB"))
        kind = kDocTable;
    // One table is shown in one tab: two windows over one file would not see each other's
    // appends, rebuilds and indexes. The tab that has it opens it as asked (a dBase table and
    // its XDB are one table) and is chosen.
    const std::string key = kind == kDocTable ? TableKey(dir, upper) : std::string();
    // The current slot is left out of the search because its document is replaced anyway. Text
    // files have an empty key, so the same one may be open in several tabs.
    int holder = -1;
    for (int i = 0; i < kSlots && !key.empty() && holder < 0; ++i)
        if (i != current_ && SlotDocument(i) && SlotDocument(i)->Kind() == kDocTable && opened_[i] == key) holder = i;
    TblrDocument* doc = nullptr;
    if (holder >= 0) {
        tabs_->SelectTab(holder);
        current_ = holder;
        // The keys are equal but the names may differ: asking for SALES.XDB while the tab shows
        // SALES.DBF goes on and opens it in that same document.
        if (strcasecmp(SplitTitle(titles_[holder]).name.c_str(), upper) == 0) return 0;  // shown already
        doc = SlotDocument(holder);
    } else {
        if (CreateDocument(kind, current_) != 0) return -1;
        doc = SlotDocument(current_);
    }
    // The key is stored after CreateDocument, since the CloseSlot inside it clears the old one.
    opened_[current_] = key;
    // A text file keeps the case of its name (only its title is shown in lower case).
    if (doc->OpenFile(dir, kind == kDocText ? name : upper) == 0) return 0;
    // A file the document refused (its message was shown) leaves no half-open tab behind.
    CloseSlot(current_);
    SwitchKind(kDocNone);
    return -1;
}

void TblrWin::SlotChosen(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    current_ = slot;
    TblrDocument* doc = SlotDocument(slot);
    if (!doc) {
        // An empty slot only brings back the menus of no document.
        SwitchKind(kDocNone);
        return;
    }
    SwitchKind(doc->Kind());
    XLibBase* w = slotWindows_[slot];
    if (w->Hwnd) {
        SetFocus(w->Hwnd);
        // The tab message is passed on so that the document learns it is now in front. The menus
        // have already been switched to its kind.
        SendMessageA(w->Hwnd, XLM_TABSELECTED, kTabGroupId, slot);
    }
}

void TblrWin::TitleChanged(const char* text) {
    if (!tabs_) return;
    TblrDocument* doc = SlotDocument(current_);
    if (!doc) return;
    // The message does not say which document sent it, so the title goes to the current slot. That
    // is why OpenByName sets current_ before it calls OpenFile.
    titles_[current_] = text ? text : "";
    // RetitleTabs passes over empty titles, so this caption has to be written here.
    if (titles_[current_].empty()) tabs_->SetTabText(current_, "Untitled");
    RetitleTabs();
    char hint[512];
    doc->HintText(hint, sizeof hint);
    tabs_->SetTabHint(current_, hint);
}

void TblrWin::RetitleTabs() {
    if (!tabs_) return;
    auto split = SplitTitle;
    for (int slot = 0; slot < kSlots; ++slot) {
        TblrDocument* doc = SlotDocument(slot);
        if (!doc || doc->Kind() == kDocDiary || titles_[slot].empty()) continue;
        const FileTitle me = split(titles_[slot]);
        if (me.name.empty()) continue;
        bool sameBase = false, sameName = false;
        for (int other = 0; other < kSlots; ++other) {
            if (other == slot || !SlotDocument(other) || titles_[other].empty()) continue;
            const FileTitle t = split(titles_[other]);
            // Only names with the same base can clash, so sameName implies sameBase. SALES.DBF
            // beside SALES.CSV shows both extensions; SALES.DBF from folders "a" and "b" shows
            // "a/SALES.DBF" and "b/SALES.DBF".
            if (strcasecmp(t.base.c_str(), me.base.c_str()) != 0) continue;
            sameBase = true;
            sameName |= strcasecmp(t.name.c_str(), me.name.c_str()) == 0;
        }
        std::string caption = sameName   ? (me.folder.empty() ? me.name : me.folder + "/" + me.name)
                              : sameBase ? me.name
                                         : me.base;
        // The tab holds 31 characters: a long folder gives way at its front.
        if (caption.size() > 31) caption = "..." + caption.substr(caption.size() - 28);
        if (!caption.empty()) tabs_->SetTabText(slot, caption.c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// Commands.

void TblrWin::OpenCommand() {
    AppSettings* s = GetSettings();
    char dir[kMaxPath], name[kMaxPath] = "";
    TblrDocument* doc = SlotDocument(current_);
    int16_t r;
    // With a text document in front the dialog starts in the program's folder and offers text
    // files; otherwise it starts in the database folder with tables first.
    if (doc && doc->Kind() == kDocText) {
        StrCopyN(dir, s->ProgramDir, kMaxPath - 1);
        r = FileDialog(Hwnd, dir, name, "Open Text File", kFdOpen | kFdTxt | kFdAll, kFdTxt);
    } else {
        StrCopyN(dir, s->DataBase, kMaxPath - 1);
        r = FileDialog(Hwnd, dir, name, "File Open", kFdOpen | kFdXdb | kFdDbf | kFdFlb | kFdCsv | kFdTxt | kFdAll,
                       kFdXdb);
    }
    if (r == 0) OpenByName(dir, name);
}

void TblrWin::ShowDiary() {
    int d = DiarySlot();
    if (d >= 0) {
        tabs_->SelectTab(d);
        return;
    }
    if (!FindDocumentFactory(kDocDiary)) {
        NotAvailable(DocumentKindName(kDocDiary));
        return;
    }
    // The diary takes the first empty tab. If there is none, the document in front has to give
    // way, and it may refuse.
    for (int i = 0; i < kSlots; ++i)
        if (!SlotDocument(i)) {
            tabs_->SelectTab(i);
            break;
        }
    // This counts on SelectTab having reached SlotChosen, which moves current_ to the tab picked
    // above.
    CreateDocument(kDocDiary, current_);
}

void TblrWin::Exit() {
    Status = 1;
    Close();  // CanClose asks the question and runs the shutdown
}

void TblrWin::Help() {
    AppSettings* s = GetSettings();
    ShowHelp(Hwnd, s->ProgramDir, s->ProgramName, 0);
    // The request is read back to learn whether a help file was found; without one the user gets a
    // message instead of an empty viewer.
    const platform::HelpRequest& asked = platform::LastHelpRequest();
    if (asked.command != HELP_CONTENTS || asked.file.empty()) {
        char text[700];
        std::snprintf(text, sizeof text, "There is no Help file %s.HLP in %s.", s->ProgramName, s->ProgramDir);
        MessageBoxA(Hwnd, text, Title, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return;
    }
    // The help text is shown read-only, as the other documents are.
    const char* slash = std::strrchr(asked.file.c_str(), '/');
    char caption[80];
    std::snprintf(caption, sizeof caption, "%.63s Help", Title);
    ShowDocument(this, caption, s->ProgramDir, slash ? slash + 1 : asked.file.c_str());
}

void TblrWin::About() {
    ShowAbout(this, nullptr, nullptr, Title, 1, GetSettings()->ProgramDir, "LICENSE.TXT", "PRODUCTS.TXT", "ORDER.TXT",
              "README.TXT");
}

void TblrWin::Command(WPARAM wParam, LPARAM lParam) {
    int id = LOWORD(wParam);
    TblrDocument* doc = SlotDocument(current_);
    switch (id) {
        case kCmdOpen: OpenCommand(); return;
        case kCmdDesignFlb:
        case kCmdDesignDbf:
            // With a table in front the design commands belong to it, and the break leads to the
            // forwarding at the end.
            if (doc && doc->Kind() == kDocTable) break;
            if (FrameDialog dialog = FindFrameDialog(id))
                dialog(this, id);
            else
                NotAvailable("design dialog");
            return;
        case kCmdShowDiary: ShowDiary(); return;
        case kCmdExit: Exit(); return;
        case kCmdSetup: {
            FrameDialog dialog = FindFrameDialog(id);
            if (!dialog) {
                NotAvailable("setup options dialog");
                return;
            }
            // A result of 0 means the options were accepted. The date format may have changed, so
            // the pane is rewritten, and the diary is told whichever slot it is in.
            if (dialog(this, id) == 0) {
                ShowDate();
                int d = DiarySlot();
                if (d >= 0) SendMessageA(slotWindows_[d]->Hwnd, WM_COMMAND, wParam, lParam);
            }
            return;
        }
        case kCmdHelp: Help(); return;
        case kCmdAbout: About(); return;
        case kCmdClose:
            // A document that refuses to close keeps its menus.
            if (CloseSlot(current_)) SwitchKind(kDocNone);
            return;
        case kCmdCloseAll: {
            bool all = true;
            // CloseSlot stands before the && so that it runs for every slot; the other way round,
            // one refusal would leave the later documents unasked.
            for (int i = 0; i < kSlots; ++i) all = CloseSlot(i) && all;
            if (tabs_) tabs_->SelectTab(0);
            current_ = 0;
            TblrDocument* left = SlotDocument(0);
            // If a document stayed in slot 0 its menus are kept. If one stayed in another slot,
            // slot 0 is empty and the menus are those of no document.
            SwitchKind(all || !left ? kDocNone : left->Kind());
            return;
        }
        default: break;
    }
    // Commands without a case above, and those that break out, go to the current document; with an
    // empty slot they have no effect.
    if (doc) SendMessageA(slotWindows_[current_]->Hwnd, WM_COMMAND, wParam, lParam);
}

LRESULT TblrWin::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) Layout();
            return 0;
        case WM_GETMINMAXINFO:
            if (!IsIconic(hwnd)) {
                auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
                mm->ptMinTrackSize.x = 320;
                mm->ptMinTrackSize.y = 240;
            }
            return 0;
        case WM_COMMAND: Command(wParam, lParam); return 0;
        case WM_TIMER:
            if (wParam == kClockTimer) {
                Tick();
                return 0;
            }
            break;
        // The document is asked for its state each time a menu opens, which replaces the cautious
        // greying left by a switch of kind.
        case WM_INITMENUPOPUP: UpdateCommandStates(true); return 0;
        case WM_MENUSELECT:
            // For an item that opens a submenu the low word is its position, not a command. Such
            // small numbers fall below 100 and show the idle text.
            if (HIWORD(wParam) == 0xFFFF && lParam == 0)
                ShowHint(0);  // the menu closed
            else
                ShowHint(LOWORD(wParam));
            return 0;
        case XLM_TABSELECTED:
            if (wParam == static_cast<WPARAM>(kTabGroupId)) SlotChosen(static_cast<int>(lParam));
            return 0;
        case XLM_TABHIDDEN: return 0;
        case XLM_TITLECHANGED: TitleChanged(reinterpret_cast<const char*>(lParam)); return 0;
        case WM_ERASEBKGND: {
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(reinterpret_cast<HDC>(wParam), &rc, static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH)));
            // A result of 1 tells Windows that the background is painted, so it is not erased a
            // second time.
            return 1;
        }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
