// XTableWin: the document window that shows one open table in a slot of the main frame. An
// in-memory table (CSV, FLB) is shown in the record grid alone, which scrolls the table's own
// record list; an indexed dBase table shows the keys of the current index in the index grid
// beside the record grid, which holds the records of the index rows in view; a plain dBase
// table is paged through by record number. A row of buttons finds, browses and edits, and the
// frame's bars show the status line, the position and the engine's progress texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "docbase/document.h"
#include "docbase/platformreporter.h"
#include "engine/operations/fixup.h"
#include "engine/reporter.h"
#include "engine/xdatabase.h"
#include "xlib/bbar.h"
#include "xlib/table.h"
#include "xlib/tbar.h"
#include "xlib/window.h"

// Control ids of the window's children.
enum : int {
    kTwButtonBar = 1101,
    kTwFind = 1102,
    kTwFindPrev = 1103,
    kTwFindNext = 1104,
    kTwFirst = 1105,
    kTwPgUp = 1106,
    kTwPrev = 1107,
    kTwNext = 1108,
    kTwPgDn = 1109,
    kTwLast = 1110,
    kTwNew = 1111,
    kTwEdit = 1112,
    kTwDelete = 1113,
    kTwPosition = 1114,
    kTwIndexGrid = 1115,
    kTwRecordGrid = 1116,
};

// Commands of the table menu (their numbers, texts, hints and rules: docbase/commands.h).
enum TableCommand : int {
    kTcClose = kCommandCloseFile,
    kTcSave = kCommandSave,
    kTcImport = kCommandImport,
    kTcExport = kCommandExport,
    kTcDesignFlb = kCommandDesignFlb,
    kTcDesignDbf = kCommandDesignDbf,
    kTcPrinterSetup = kCommandPrinterSetup,
    kTcPrint = kCommandPrint,
    kTcPrevIndex = kCommandPrevIndex,
    kTcNextIndex = kCommandNextIndex,
    kTcSortUp = kCommandSortUp,
    kTcSortDown = kCommandSortDown,
    kTcDupes = kCommandDupes,
    kTcCreateIndex = kCommandCreateIndex,
    kTcSaveIndex = kCommandSaveIndex,
    kTcRemoveIndex = kCommandRemoveIndex,
    kTcFind = kCommandFind,
    kTcFindPrev = kCommandFindPrev,
    kTcFindNext = kCommandFindNext,
    kTcQuery = kCommandQuery,
    kTcClearQuery = kCommandClearQuery,
    kTcInvertQuery = kCommandInvertQuery,
    kTcNew = kCommandNew,
    kTcEdit = kCommandEdit,
    kTcDelete = kCommandDelete,
    kTcDeleteAll = kCommandDeleteAll,
    kTcUndeleteAll = kCommandUndeleteAll,
    kTcFirst = kCommandFirst,
    kTcLast = kCommandLast,
    kTcPrev = kCommandPrev,
    kTcNext = kCommandNext,
    kTcPageUp = kCommandPageUp,
    kTcPageDown = kCommandPageDown,
    kTcFixup = kCommandFixup,
    kTcRebuild = kCommandRebuild,
    kTcAnalyze = kCommandAnalyze,
    kTcReportDesign = kCommandReportDesign,
};

// The private message of the tab title (the database file name in lparam).
constexpr UINT kTwTitleMessage = WM_USER + 514;

// The engine's reporter while the window runs an engine operation: progress texts go to the
// frame's status pane 1006, messages and questions to the platform's boxes, Esc stops loops.
class TableReporter : public PlatformReporter {
  public:
    explicit TableReporter(XLibTBarWin* statusBar) : bar_(statusBar) {}
    void Progress(ProgressSink* sink, const char* text) override;
    // Every progress text shown while this reporter was installed (the last 64).
    const std::vector<std::string>& Shown() const { return shown_; }
    // Called with each progress text of any table window once it is shown (tests look at the
    // screen then).
    static std::function<void(const char*)>& Watch() {
        static std::function<void(const char*)> watch;
        return watch;
    }

  private:
    XLibTBarWin* bar_;
    std::vector<std::string> shown_;
};

class XTableWin : public XLibWindow, public TblrDocument {
  public:
    static constexpr int kGridTop = 32;
    static constexpr int kGap = 8;

    // Builds the window for a slot; with `borrowed` the window shows that database and never
    // closes it, otherwise it creates its own.
    XTableWin(const DocumentPlace& place, XDataBase* borrowed = nullptr);
    ~XTableWin() override;

    // TblrDocument.
    DocKind Kind() const override { return kDocTable; }
    XLibBase* Window() override { return this; }
    int16_t OpenFile(const char* dir, const char* name) override;
    void HintText(char* out, int size) override;
    uint32_t TableFlags() const override;
    CommandState Commands() const override;
    void RefreshShared() override;

    // XLibBase.
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    void ClassInfo(WNDCLASSA* wc) override;
    BOOL CanClose() override { return TRUE; }

    // What tests and dialogs look at.
    XDataBase* Database() const { return db_; }
    XLibTable* IndexGrid() const { return indexGrid_; }
    XLibTable* RecordGrid() const { return recordGrid_; }
    XLibBBarWin* Buttons() const { return bar_; }
    const char* StatusText() const { return status_; }
    std::string PositionText() const;
    int32_t PageTop() const { return pageTop_; }
    int32_t CurrentPosition() const { return current_; }
    int Refreshes() const { return refreshes_; }
    bool RefreshPending() const { return refreshPending_; }
    TableReporter& Reporter() { return reporter_; }

    // Runs a modal dialog of this window: no multi-user refresh runs while it is open, and one
    // that fell due meanwhile runs once after it closes. Answers what `run` answers.
    template <typename F>
    auto WithDialog(F run) {
        ++dialogDepth_;
        auto r = run();
        --dialogDepth_;
        if (dialogDepth_ == 0 && refreshPending_) {
            refreshPending_ = false;
            RefreshShared();
        }
        return r;
    }

    // Display operations (the commands use them).
    void Layout();
    void FillPage(bool reload);
    void ShowPosition();
    void UpdateStatus();
    void ResendStatus();
    void SendTitle();
    void ShowButtons();
    void BuildRecordColumns();
    void BuildIndexColumns();
    // Positions on a list entry at absolute position a of the shown list.
    void PositionOn(ListNode* entry, int32_t a);
    // Places the engine on the current record; false when there is none.
    bool PlaceOnCurrent();
    int VisibleRows() const;
    bool HasRecords() const;

  private:
    void Command(int id);
    void GridNotice(int id, int code);
    void Browse(int command);
    // The record grid of a plain dBase table asks for the page around a record (XLIB_TN_PAGE).
    void PageRequested();
    void RecordRowMarked();
    bool InDialog() const;
    void SplitterDown(int x, int y);
    void SplitterMove(int x);
    void SplitterUp();
    void DrawSplitBar(int x);
    void ClearDisplay();
    // Paints what waits to be painted on the screen (the place of a dialog just closed): long
    // work that follows pumps no messages.
    void PaintPending();
    // Binds the table's progress texts to the frame's status pane (opening a table unbinds it).
    void BindStatus();
    // Commands (commands.cpp).
    int Ask(const char* text, UINT type);
    void Refuse(const char* text);
    bool CheckWritable();
    int CurrentField() const;
    void Find(int direction, bool repeat);
    void Sort(bool ascending);
    void Duplicates();
    void Query(int which);
    void DeleteToggle();
    void DeleteAllCommand(bool del);
    void SwitchIndex(int direction);
    void Export();
    void Rebuild();
    void Fixup();
    void AfterChange();
    // Printing (printing.cpp).
    void PrinterSetupCommand();
    void PrintCommand();
    void ReportDesignCommand();
    int lastFindField_ = -1;
    FixupEntry script_[kMaxFields] = {};  // the fixup commands last used in this window

    XDataBase* db_ = nullptr;
    bool owned_ = true;
    XLibTBarWin* statusBar_ = nullptr;
    XLibBBarWin* bar_ = nullptr;
    XLibTable* indexGrid_ = nullptr;
    XLibTable* recordGrid_ = nullptr;
    TableReporter reporter_;
    int32_t pageTop_ = 0, current_ = 0;
    char status_[64] = {};
    bool dragging_ = false;
    int barX_ = -1;
    int dialogDepth_ = 0;
    bool refreshPending_ = false;
    int refreshes_ = 0;
    int quiet_ = 0;                 // grid notices caused by the window's own moves are ignored
    std::vector<int> columnField_;  // the field of each record grid column
    // Memo fields of a dBase table: their text is shown from the memo file, in cells of
    // kMemoCell bytes after the working record in each row of the record grid.
    static constexpr int kMemoCell = 80;
    std::vector<int> memoFields_;
    // Number fields of a dBase table, which may be blank in the file: shown as their text (empty
    // for a blank), in cells of kNumberCell bytes after the memo cells.
    static constexpr int kNumberCell = 48;
    std::vector<int> numberFields_;
    // A record grid row of the current record: its working record, its memo and number texts.
    const std::vector<uint8_t>& RowOfCurrent();
    std::vector<uint8_t> row_;
    // The window's letter for each byte 0x80..0xFF of the table's text; null when the table's
    // code page is the window's (PrepareTextMap).
    const uint8_t* PrepareTextMap();
    uint8_t textMap_[128] = {};
};

// Registers the table window as the frame's document of kind 2, with the design dialogs the
// frame runs while no table is shown (106, 107); with `on` false removes them again (tests).
void RegisterTableWindow(bool on = true);
