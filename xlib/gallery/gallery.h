// The gallery's windows: a frame with a tool bar, a status bar of three panes and a tab group
// with one page per control family (text and bitmap buttons in every style; the standard
// controls; a grid over a million generated rows), and a dialog with the standard buttons,
// frames and hints.
#pragma once

#include "util/nodelist.h"
#include "xlib/bbar.h"
#include "xlib/check.h"
#include "xlib/dialog.h"
#include "xlib/group.h"
#include "xlib/spin.h"
#include "xlib/syscontrols.h"
#include "xlib/tabgroup.h"
#include "xlib/table.h"
#include "xlib/tbar.h"

namespace gallery {

constexpr int kCmdDialog = 150;
constexpr int kCmdPalette = 151;
constexpr int kPaneTime = 1003, kPaneDate = 1004, kPaneMessage = 1005;
constexpr int kTabs = 3, kGrid = 600;
enum Page { kPageButtons = 0, kPageControls = 1, kPageGrid = 2 };
constexpr long kGridRows = 1000000;

// One generated row of the grid.
#pragma pack(push, 1)
struct GridRow {
    int32_t number;
    char name[20];
    char grade;  // one character
    int16_t quantity;
    double price;
    int32_t date;  // PackedDate
};
#pragma pack(pop)

// The grid's rows: n generated records (the same every time).
ListNode* MakeGridRows(long n);
// Describes the grid's columns (number, name, grade, quantity, price, date; all but the
// number editable).
void DescribeGridColumns(XLibTable* table);

class GalleryWin : public XLibWindow {
  public:
    // startPage: the tab shown first.
    explicit GalleryWin(HINSTANCE instance, int startPage = kPageButtons);
    ~GalleryWin() override;
    void ClassInfo(WNDCLASSA* wc) override;
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL CanClose() override {
        Report();
        return TRUE;
    }

    XLibBBarWin* tools = nullptr;
    XLibTBarWin* status = nullptr;
    XLibTButton* sample = nullptr;  // cyan label the checks look for
    XLibBButton* okPicture = nullptr;
    XLibTabGroup* tabs = nullptr;
    // The controls page.
    XLibEdit *edit = nullptr, *notes = nullptr;
    XLibComboBox* combos[3] = {};
    XLibSpinButton *numberSpin = nullptr, *dateSpin = nullptr, *listSpin = nullptr;
    XLibCheck *checks[2] = {}, *radios[3] = {};
    XLibGroup* groupBox = nullptr;
    XLibContainer* box = nullptr;
    // The grid page.
    XLibTable* grid = nullptr;
    ListNode* gridRows = nullptr;
    int lastCommand = 0;
    int dialogResult = 0;
    // With report set, the frame writes what journeys driven from outside (xdotool) look for,
    // in screen coordinates: where the palette's caption bar is when it opens ("palette grip
    // X Y"), where the grid's rows are once shown ("grid at X Y", by ReportGrid), and when the
    // frame closes, where the palette is ("palette at X Y") and the grid's current row ("grid
    // row N", counted from 1).
    bool report = false;
    XLibBBarWin* palette = nullptr;
    void ReportGrid();
    void Report();

  private:
    void Layout(int width, int height);
    void BuildButtons(XLibContainer* page);
    void BuildControls(XLibContainer* page);
    void BuildGrid(XLibContainer* page);
};

// A dialog on resource 12001 with OK, Cancel and Help, two frames and hinted controls.
class GalleryDialog : public XLibDialog {
  public:
    explicit GalleryDialog(XLibBase* parent);
    void Init() override;
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    XLibTButton* label = nullptr;
    XLibBButton *ok = nullptr, *cancel = nullptr, *help = nullptr;
};

// Creates the frame (client area at least 760 x 520 on a 1024 x 768 screen).
GalleryWin* Create(HINSTANCE instance, int startPage = kPageButtons);

}  // namespace gallery
