// grid-bench: the table control over 1,000,000 rows on the headless host. Each figure is the
// time from the input to the finished repaint: opening the grid, Page Down, Ctrl+End, a thumb
// drag to the middle and to the end, and typing a cell edit. Target: one frame (16 ms) each.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_util.h"
#include "platform/win.h"
#include "xlib/gallery/gallery.h"
#include "xlib/table.h"

namespace {

// Handles messages until the queue is empty and then returns, since PeekMessageA does not wait.
// Windows delivers paint messages only once other messages are done, so draining the queue also
// carries out the pending repaint.
void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Top-level parent of the grid, sized to fill the 1024 x 768 screen the headless host is started
// with.
class Frame : public XLibWindow {
  public:
    Frame(HINSTANCE inst) : XLibWindow(inst, nullptr, "grid-bench") {
        X = Y = 0;
        Width = 1024;
        Height = 768;
    }
    void ClassInfo(WNDCLASSA* wc) override { wc->lpszClassName = "GridBenchFrame"; }
};

// The verdict rests on the worst run, not the mean: 49 runs of 5 ms and one of 20 ms give a mean
// of 5.3 ms but still print SLOW. The list must hold at least one value, because the mean divides
// by its size.
void Figure(const char* name, const std::vector<double>& ms) {
    double sum = 0, worst = 0;
    for (double v : ms) {
        sum += v;
        worst = std::max(worst, v);
    }
    double mean = sum / static_cast<double>(ms.size());
    std::printf("%-34s mean %7.3f ms  worst %7.3f ms  (%zu runs, target < 16 ms)%s\n", name, mean, worst, ms.size(),
                worst < 16.0 ? "" : "   SLOW");
    std::fflush(stdout);
}

// Calls step with the run number from 0 and pumps before reading the clock, so a step need only
// queue its input and the handling and repaint are still counted.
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

}  // namespace

int main(int argc, char** argv) {
    // atol gives 0 for text that is not a number, so such an argument, like zero or a negative
    // one, falls back to the default row count.
    long rows = argc > 1 && std::atol(argv[1]) > 0 ? std::atol(argv[1]) : gallery::kGridRows;
    if (!platform::StartHeadlessHost(1024, 768)) {
        std::fprintf(stderr, "grid-bench: the headless host does not start\n");
        return 1;
    }
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(1));
    XLibSetInstance(inst);
    Stopwatch gen;
    ListNode* list = gallery::MakeGridRows(rows);
    std::printf("%-34s %7.3f s for %ld rows (the owner's data, not timed below)\n", "generating the rows",
                gen.Seconds(), rows);
    auto* frame = new Frame(inst);
    frame->NoQuit = 1;
    if (frame->Create() != 0) return 1;
    Pump();

    XLibTable* grid = nullptr;
    double countMs = 0;
    Figure("opening the grid", Time(1, [&](int) {
               grid = new XLibTable(frame, "", 10, 0, 0, 1000, 720,
                                    XLIB_TF_SUNKENFRAME | XLIB_TF_HSCROLL | XLIB_TF_VSCROLL | XLIB_TF_HLINES |
                                        XLIB_TF_VLINES | 0x100 | 0x1000 | XLIB_TF_TOGGLEROWS);
               grid->Create();
               gallery::DescribeGridColumns(grid);
               // A nested stopwatch isolates SetRows; its time is also part of the opening figure.
               Stopwatch count;
               grid->SetRows(&list);
               countMs = count.Seconds() * 1000.0;
               // Injected keys go to the focused window, so the later key figures depend on the
               // grid body having the focus.
               SetFocus(grid->Body->Hwnd);
               UpdateWindow(frame->Hwnd);
           }));
    std::printf("%-34s %7.3f ms of it: SetRows (the rows are counted later, by the first move)\n", "  SetRows",
                countMs);
    // The first move that needs the number of rows counts and indexes them: one pass.
    Figure("first Page Down (counts the rows)", Time(1, [&](int) { platform::InjectKeyPress(VK_NEXT); }));
    Figure("Page Down (from the top)", Time(50, [&](int) { platform::InjectKeyPress(VK_NEXT); }));
    // Control is released within the same step; otherwise the following Page Up keys would arrive
    // as Ctrl combinations.
    Figure("Ctrl+End", Time(1, [&](int) {
               platform::InjectKey(VK_CONTROL, true);
               platform::InjectKeyPress(VK_END);
               platform::InjectKey(VK_CONTROL, false);
           }));
    Figure("Page Up (at the end)", Time(50, [&](int) { platform::InjectKeyPress(VK_PRIOR); }));
    HWND bar = grid->VBar->Hwnd;
    // Imitates a drag by moving the bar's thumb and then notifying the grid. The position travels
    // in the high 16 bits of the message parameter, which the values used here, 0 to 1000, fit.
    auto thumb = [&](int pos) {
        SendMessageA(bar, SBM_SETPOS, static_cast<WPARAM>(pos), TRUE);
        SendMessageA(grid->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), reinterpret_cast<LPARAM>(bar));
    };
    // Sent and pumped outside Time, so the return from the end of the row is not charged to the
    // drag.
    platform::InjectKeyPress(VK_HOME);
    Pump();
    Figure("thumb drag to the middle", Time(1, [&](int) { thumb(500); }));
    Figure("thumb drag to the end", Time(1, [&](int) { thumb(1000); }));
    // A drag passes through many positions: each step is one repaint.
    Figure("thumb drag, each of 100 steps", Time(100, [&](int i) { thumb(i * 10); }));
    // Ends the tracking begun by the thumb messages before keyboard input resumes.
    SendMessageA(grid->Hwnd, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
    Pump();
    // Back to the name column (Ctrl+End went to the last one).
    for (int i = 0; i < 4; ++i) platform::InjectKeyPress(VK_LEFT);
    Pump();
    // One run covers the whole edit: typing "Abcd" in two pieces, committing it with Enter and
    // repainting.
    Figure("typing a cell edit (4 keys, Enter)", Time(20, [&](int) {
               platform::InjectText("Ab");
               platform::InjectText("cd");
               platform::InjectKeyPress(VK_RETURN);
           }));
    char cell[64];
    // Reads the cell back through the grid, so the printed text shows what the edits left in the
    // current row.
    grid->GetCellText(1, grid->CurrentRow(), cell, sizeof cell);
    std::printf("%-34s \"%s\" in row %lld of %lld\n", "last stored cell", cell,
                static_cast<long long>(grid->CurrentRow() + 1), static_cast<long long>(grid->ShownRows()));
    std::printf("%-34s %.1f MiB\n", "peak memory", PeakMiB());
    frame->Status = 2;
    frame->Close();
    // The rows are freed only after the frame is closed, because the grid was given the address of
    // this list.
    FreeList(&list);
    platform::StopHost();
    return 0;
}
