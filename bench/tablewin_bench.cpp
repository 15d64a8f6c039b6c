// tablewin-bench: the table window over the million-record table with three indexes, on the
// headless host. Each figure is the time from the command to the finished repaint: opening the
// XDB until the first page is painted (the three index files loaded), Page Down, Ctrl+End, a
// thumb drag to the middle, switching index, a query's repaint, and a multi-user refresh when
// nothing changed (against reading the three index headers).
//
//   tablewin-bench TABLE.DBF    (the XDB and index files are made beside it when missing)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "docbase/platformreporter.h"
#include "docbase/settings.h"
#include "engine/operations/query.h"
#include "engine/xdatabase.h"
#include "platform/win.h"
#include "tablewin/dialogs.h"
#include "tablewin/tablewin.h"
#include "xlib/registry.h"

namespace {

// Drives a real table window by sending it commands and prints the mean and worst time of each
// step against a target. Time runs a step and then calls Pump before it stops the watch, so posted
// messages and repaints count as part of the step. main makes the index files untimed, creates the
// host window and the table window inside it, and then takes the figures. Their order matters,
// because each starts from the state the previous one left: Page Up needs the end of the table,
// and the second Page Down needs the query.
void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The parent window for the table window, as large as the headless screen and with a window class
// of its own.
class Host : public XLibWindow {
  public:
    explicit Host(HINSTANCE inst) : XLibWindow(inst, nullptr, "tablewin-bench") {
        X = Y = 0;
        Width = 1024;
        Height = 768;
    }
    void ClassInfo(WNDCLASSA* wc) override { wc->lpszClassName = "TableWinBenchHost"; }
};

// The worst run is held against the target, not the mean: runs of 2, 3 and 20 ms average 8.3 but
// are marked SLOW against 16. The list must not be empty, as its size is the divisor.
void Figure(const char* name, const std::vector<double>& ms, double target) {
    double sum = 0, worst = 0;
    for (double v : ms) {
        sum += v;
        worst = std::max(worst, v);
    }
    std::printf("%-38s mean %8.3f ms  worst %8.3f ms  (%zu runs, target < %g ms)%s\n", name,
                sum / static_cast<double>(ms.size()), worst, ms.size(), target, worst < target ? "" : "   SLOW");
    std::fflush(stdout);
}

// The step receives the run number from 0. Pump is inside the measured span, so a step need not
// wait for its own repaint.
template <typename F>
std::vector<double> Time(int runs, F step) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        Stopwatch w;
        step(i);
        Pump();
        ms.push_back(w.Seconds() * 1000.0);
    }
    return ms;
}

// The XDB with three indexes beside the table, made once (not timed).
bool MakeDescriptor(const std::string& dir, const std::string& name, std::string* xdb) {
    // Only the last extension goes: big.v2.dbf gives big.v2.xdb.
    std::string base = name.substr(0, name.find_last_of('.'));
    *xdb = base + ".xdb";
    // An XDB already there is accepted without looking inside, so a change to the fields indexed
    // below takes effect only once that file is removed.
    if (FILE* f = platform::OpenFile((dir + "/" + *xdb).c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    Stopwatch w;
    XDataBase db;
    if (db.OpenTable(dir.c_str(), name.c_str(), 4, 0, false, false) != 0) return false;
    for (const char* field : {"NAME", "CITY", "BORN"}) {
        int f = db.FindField(field);
        // The second argument is the source width plus one, at most 32: a field of 20 gives 21,
        // one of 40 gives 32.
        if (f < 0 || db.BuildIndex(f, std::min<int>(db.fields[f].sourceWidth + 1, 32)) != 0) return false;
    }
    // UseIndex takes the field number counted from one, FindField answers from zero.
    db.UseIndex(static_cast<int16_t>(db.FindField("NAME") + 1), true);
    bool ok = db.CloseTable(true) == 0;
    std::printf("%-38s %8.3f s (once, not a figure)\n", "building three indexes and the XDB", w.Seconds());
    return ok;
}

// Takes the place of the query dialog: it writes the condition straight into the field
// definitions. The table must have a CITY field.
int QueryCity(XTableWin* win) {
    XDataBase* db = win->Database();
    // Conditions left on other fields would narrow the result too, so they are all switched off
    // first.
    for (int i = 0; i < db->fieldCount; ++i) db->fields[i].conditions.queryOptions = 0;
    FieldDef& f = db->fields[db->FindField("CITY")];
    std::memset(f.conditions.queryText, 0, sizeof f.conditions.queryText);
    std::strcpy(f.conditions.queryText, "B");
    f.conditions.queryOptions = kQueryBegins;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Messages and questions as the program shows them (boxes, answered by the platform).
    InstallPlatformReporter();
    if (argc < 2) {
        std::fprintf(stderr, "usage: tablewin-bench TABLE.DBF\n");
        return 2;
    }
    std::string path = argv[1];
    size_t slash = path.find_last_of('/');
    // /data/big.dbf splits into /data and big.dbf; a bare name gets the current directory.
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string xdb;
    if (!MakeDescriptor(dir, name, &xdb)) {
        std::fprintf(stderr, "tablewin-bench: cannot index %s\n", path.c_str());
        return 1;
    }
    // The host must run before the first window is created.
    if (!platform::StartHeadlessHost(1024, 768)) return 1;
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    XLibSetInstance(inst);
    ResetSettings("/tmp/tablewin-bench/tabulor");
    auto* host = new Host(inst);
    host->NoQuit = 1;
    if (host->Create() != 0) return 1;
    // Handles the messages of creation now, so that they do not count in the first figure.
    Pump();
    DocumentPlace place;
    place.parent = host;
    place.width = 1000;
    place.height = 720;
    auto* win = new XTableWin(place);
    if (win->Create() != 0) return 1;
    Pump();

    Figure("opening the XDB, first page painted",
           Time(1,
                [&](int) {
                    // A failed opening ends the program, since all later figures need the loaded
                    // table.
                    if (win->OpenFile(dir.c_str(), xdb.c_str()) != 0) std::exit(1);
                    UpdateWindow(host->Hwnd);
                }),
           500);
    {
        // Opens the same XDB a second time without a window, to show the engine's share of the
        // figure above. The files have just been read and may come from the system's cache, hence
        // "about".
        Stopwatch w;
        XDataBase alone;
        alone.OpenTable(dir.c_str(), xdb.c_str(), 4, 0, true, false);
        std::printf("%-38s %8.3f ms (the engine opening the XDB and its three indexes)\n", "  of it, about",
                    w.Seconds() * 1000.0);
        alone.CloseTable(false);
    }
    std::printf("%-38s %s, %ld records\n", "  shown", win->StatusText(),
                static_cast<long>(win->Database()->recordCount));
    // SendMessageA returns after the window has handled the command; what it posts or invalidates
    // is left to Pump.
    auto command = [&](int id) { SendMessageA(win->Hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0); };
    Figure("Page Down", Time(50, [&](int) { command(kTcPageDown); }), 16);
    // Timed once, because a second run would start at the end already.
    Figure("Ctrl+End", Time(1, [&](int) { command(kTcLast); }), 16);
    Figure("Page Up (at the end)", Time(50, [&](int) { command(kTcPageUp); }), 16);
    XLibTable* grid = win->IndexGrid();
    HWND bar = grid->VBar->Hwnd;
    Figure("thumb drag to the middle",
           Time(1,
                [&](int) {
                    // The bar is moved first, then the grid gets the tracking message and the end
                    // of the scroll, as from a real drag. The bar's handle in the last parameter
                    // marks the message as coming from a scroll bar control.
                    SendMessageA(bar, SBM_SETPOS, 500, TRUE);
                    SendMessageA(grid->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 500), reinterpret_cast<LPARAM>(bar));
                    SendMessageA(grid->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
                }),
           16);
    std::printf("%-38s %s\n", "  position", win->PositionText().c_str());
    // The first switch to an index builds the engine's record-to-key map of that index.
    Figure("switching index, first time to each", Time(3, [&](int) { command(kTcNextIndex); }), 16);
    Figure("switching index (Ctrl+Right) again", Time(6, [&](int) { command(kTcNextIndex); }), 16);
    // Must be set before the query command is sent, which then takes its conditions from
    // QueryCity.
    TableDialogHooks().query = QueryCity;
    Figure("query (CITY begins B) with its repaint", Time(1, [&](int) { command(kTcQuery); }), 1000);
    std::printf("%-38s %s\n", "  shown", win->StatusText());
    Figure("Page Down under the query", Time(20, [&](int) { command(kTcPageDown); }), 16);
    Figure("clearing the query with its repaint", Time(1, [&](int) { command(kTcClearQuery); }), 1000);

    // Switched on only here, so the figures above are taken without multi-user mode.
    GetSettings()->MultiUser = 1;
    Figure("multi-user refresh, nothing changed", Time(20, [&](int) { win->RefreshShared(); }), 16);
    // A yardstick for the refresh above: opening, reading 64 bytes of and closing each index file,
    // without the engine.
    Figure("reading the three index headers",
           Time(20,
                [&](int) {
                    for (int i = 0; i < win->Database()->fieldCount; ++i) {
                        const IndexSlot* s = win->Database()->IndexOf(i);
                        // Fields without an index have no slot.
                        if (!s) continue;
                        char p[600];
                        std::snprintf(p, sizeof p, "%s/%s", s->dir, s->file);
                        if (FILE* f = std::fopen(p, "rb")) {
                            char head[64];
                            if (std::fread(head, 1, sizeof head, f) != sizeof head) std::printf("short header\n");
                            std::fclose(f);
                        }
                    }
                }),
           16);
    // The peak of the whole process, so the second copy of the table opened above is part of it.
    std::printf("%-38s %.1f MiB\n", "peak memory", PeakMiB());
    host->Status = 2;
    host->Close();
    platform::StopHost();
    return 0;
}
