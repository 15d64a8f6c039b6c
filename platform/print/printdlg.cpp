// PrintDlgA: the print and printer-setup dialog (printer, paper, orientation) over the
// printers of ListPrinters, the default printer without a dialog (PD_RETURNDEFAULT), and the
// device mode, device names and device context it hands back.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "../controls/controls_internal.h"
#include "print_internal.h"

namespace platform::print {
namespace {

// Turns the caller's earlier device mode and names, or the default printer, into one Choice and
// writes that back as fresh memory blocks. PrintDlgA reads the old blocks and works out the
// starting selection in a PrintDlgState, which PrintProc edits while the dialog runs. Build
// creates the controls, and FillPapers refills the paper list whenever the printer changes. After
// OK the state becomes a Choice, from which ModeOf and NamesOf make the blocks and CreateDCA, if
// asked, the device context. The combo box positions serve directly as indexes into the printer
// and paper vectors, so lists and vectors must keep the same order.
constexpr int kPrinterLabel = 1093, kPaperLabel = 1089, kOrientGroup = 1072;

struct Choice {
    PrinterInfo printer;
    PaperSize paper;
    bool landscape = false;
};

// printer indexes printers, and paper indexes the papers of that printer, so a new printer needs a
// new paper index as well. setup only changes the dialog's caption.
struct PrintDlgState {
    std::vector<PrinterInfo> printers;
    int printer = 0;
    int paper = 0;
    bool landscape = false;
    bool setup = false;
};

// For a child window the menu argument carries the control id, which GetDlgItem and WM_COMMAND use
// later.
HWND Add(HWND dlg, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    if (c) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(ctl::DialogFont()), FALSE);
    return c;
}

// Needs st->printer to be a valid index. The old entries are cleared first, because the sizes
// belong to one printer.
void FillPapers(HWND dlg, PrintDlgState* st) {
    HWND papers = GetDlgItem(dlg, PRINTDLG_ID_PAPER);
    SendMessageA(papers, CB_RESETCONTENT, 0, 0);
    const PrinterInfo& p = st->printers[st->printer];
    for (const PaperSize& s : p.papers) SendMessageA(papers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.name.c_str()));
    SendMessageA(papers, CB_SETCURSEL, st->paper, 0);
}

void Build(HWND dlg, PrintDlgState* st) {
    // All vertical positions follow from the font height. With a height of 16 a row is 24, the
    // group box starts at 8 + 2 * 28 = 64, and the client area is 64 + 48 + 24 = 136 high.
    int row = ctl::FontHeight(ctl::DialogFont()) + 8;
    Add(dlg, "STATIC", "Printer:", SS_LEFT, 10, 12, 70, row - 6, kPrinterLabel);
    HWND printers = Add(dlg, "COMBOBOX", nullptr, WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT, 84,
                        8, 250, 160, PRINTDLG_ID_PRINTER);
    for (const PrinterInfo& p : st->printers) {
        std::string text = p.name + (p.isDefault ? "  (default)" : "");
        SendMessageA(printers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageA(printers, CB_SETCURSEL, st->printer, 0);
    Add(dlg, "STATIC", "Paper:", SS_LEFT, 10, 12 + row + 4, 70, row - 6, kPaperLabel);
    Add(dlg, "COMBOBOX", nullptr, WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_NOINTEGRALHEIGHT, 84, 8 + row + 4,
        250, 160, PRINTDLG_ID_PAPER);
    // Must come after the paper box is created, since it looks that control up by its id.
    FillPapers(dlg, st);
    int gy = 8 + 2 * (row + 4);
    Add(dlg, "BUTTON", "Orientation", BS_GROUPBOX, 10, gy, 324, 2 * row + 16, kOrientGroup);
    // WS_GROUP opens the radio group and the landscape button, without that style, joins it, so
    // checking one clears the other.
    HWND portrait = Add(dlg, "BUTTON", "P&ortrait", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 24, gy + row - 2, 120,
                        row - 4, PRINTDLG_ID_PORTRAIT);
    HWND landscape =
        Add(dlg, "BUTTON", "&Landscape", BS_AUTORADIOBUTTON, 170, gy + row - 2, 120, row - 4, PRINTDLG_ID_LANDSCAPE);
    SendMessageA(portrait, BM_SETCHECK, st->landscape ? BST_UNCHECKED : BST_CHECKED, 0);
    SendMessageA(landscape, BM_SETCHECK, st->landscape ? BST_CHECKED : BST_UNCHECKED, 0);
    Add(dlg, "BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 346, 8, 80, row + 2, IDOK);
    Add(dlg, "BUTTON", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, 346, 8 + row + 8, 80, row + 2, IDCANCEL);
    RECT r{0, 0, 436, gy + 2 * row + 24};
    // The rectangle so far is the client area; this adds the caption and frame, so the controls
    // are not cut off at the edges.
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(dlg, GWL_STYLE)), FALSE, 0);
    int w = r.right - r.left, h = r.bottom - r.top;
    SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Centred, but not left of or above the screen's origin, so the caption stays reachable when
    // the dialog is larger than the screen.
    SetWindowPos(dlg, nullptr, std::max<int>(0, (screen.cx - w) / 2), std::max<int>(0, (screen.cy - h) / 2), w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK PrintProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pointer, and messages can arrive before that, which is
    // why WM_COMMAND tests it.
    PrintDlgState* st = reinterpret_cast<PrintDlgState*>(GetWindowLongA(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            st = reinterpret_cast<PrintDlgState*>(lParam);
            SetWindowLongA(dlg, DWLP_USER, lParam);
            Build(dlg, st);
            SetFocus(GetDlgItem(dlg, PRINTDLG_ID_PRINTER));
            // FALSE tells the dialog manager that the focus has been set here, so it does not move
            // it to its own first choice.
            return FALSE;
        case WM_COMMAND: {
            if (!st) return FALSE;
            int id = LOWORD(wParam), code = HIWORD(wParam);
            if (id == IDOK) {
                // Orientation and paper are read from the controls only on OK; the printer index
                // has been kept up to date by CBN_SELCHANGE.
                st->landscape = IsDlgButtonChecked(dlg, PRINTDLG_ID_LANDSCAPE) == BST_CHECKED;
                int i = static_cast<int>(SendDlgItemMessageA(dlg, PRINTDLG_ID_PAPER, CB_GETCURSEL, 0, 0));
                if (i >= 0) st->paper = i;
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            if (id == PRINTDLG_ID_PRINTER && code == CBN_SELCHANGE) {
                int i = static_cast<int>(SendDlgItemMessageA(dlg, PRINTDLG_ID_PRINTER, CB_GETCURSEL, 0, 0));
                // Choosing the same printer again is ignored, so the paper picked for it is not
                // reset to the default. The lower bound rejects CB_ERR, which is -1.
                if (i >= 0 && i < static_cast<int>(st->printers.size()) && i != st->printer) {
                    st->printer = i;
                    st->paper = st->printers[i].defaultPaper;
                    FillPapers(dlg, st);
                }
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

// The image of a block of global memory (at most max bytes), or empty.
std::vector<char> Read(HGLOBAL h, size_t max) {
    std::vector<char> out;
    if (!h) return out;
    // GlobalSize may be larger than what was asked for at allocation, so the cap keeps the result
    // within the structure the caller copies it into.
    size_t n = std::min(GlobalSize(h), max);
    if (void* p = GlobalLock(h)) {
        out.assign(static_cast<char*>(p), static_cast<char*>(p) + n);
        GlobalUnlock(h);
    }
    return out;
}

// Writes bytes into the handle (grown when needed), or into a new movable block.
HGLOBAL Write(HGLOBAL h, const void* data, size_t n) {
    // A block that is already large enough keeps its handle. Growing may return a different one,
    // so callers must store the result in place of the handle they passed.
    if (h && GlobalSize(h) < n) h = GlobalReAlloc(h, n, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!h) h = GlobalAlloc(GHND, n);
    if (!h) return nullptr;
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, data, n);
        GlobalUnlock(h);
    }
    return h;
}

// Longer text is cut, and the terminator goes after the text, so out needs room for max + 1 bytes.
void Copy(char* out, const std::string& s, size_t max) {
    size_t n = std::min(s.size(), max);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

DEVMODEA ModeOf(const Choice& c) {
    DEVMODEA m{};
    Copy(reinterpret_cast<char*>(m.dmDeviceName), c.printer.name, CCHDEVICENAME - 1);
    m.dmSpecVersion = 0x0320;
    m.dmSize = sizeof(DEVMODEA);
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES;
    m.dmOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    m.dmPaperSize = static_cast<int16_t>(c.paper.dmPaper);
    // Sizes are in tenths of a millimetre, and adding 0.5 rounds before the cast: Letter's 279.4
    // mm becomes 2794. Length and width describe the upright sheet even for landscape, because
    // CreateDCA does the swap itself.
    m.dmPaperLength = static_cast<int16_t>(c.paper.heightMm * 10 + 0.5);
    m.dmPaperWidth = static_cast<int16_t>(c.paper.widthMm * 10 + 0.5);
    m.dmScale = 100;
    m.dmCopies = 1;
    m.dmPrintQuality = kPrinterDpi;
    m.dmYResolution = kPrinterDpi;
    Copy(reinterpret_cast<char*>(m.dmFormName), c.paper.name, CCHFORMNAME - 1);
    return m;
}

std::vector<char> NamesOf(const Choice& c) {
    std::vector<char> img(DEVNAMES_IMAGE_SIZE, 0);
    // The offsets count bytes from the start of the block. The header takes 8, the driver name 260
    // (8 to 267), the device name 32 (268 to 299) and the output name 260, so DEVNAMES_IMAGE_SIZE
    // must be at least 560. Each Copy limit is one less than its slot, for the terminator.
    DEVNAMES dn{8, 268, 300, static_cast<WORD>(c.printer.isDefault ? DN_DEFAULTPRN : 0)};
    std::memcpy(img.data(), &dn, sizeof dn);
    Copy(img.data() + 8, kPrinterDriverName, 259);
    Copy(img.data() + 268, c.printer.name, 31);
    Copy(img.data() + 300, c.printer.pdf ? std::string("FILE:") : c.printer.name, 259);
    return img;
}

}  // namespace
}  // namespace platform::print

using namespace platform;
using namespace platform::print;

BOOL PrintDlgA(LPPRINTDLGA pd) {
    SetCommDlgError(0);
    if (!pd || (pd->lStructSize != PRINTDLG_STRUCT_SIZE && pd->lStructSize != sizeof(PRINTDLGA))) {
        SetCommDlgError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    // What the caller brings: a device mode and the device names of the printer chosen before.
    DEVMODEA mode{};
    bool haveMode = false;
    std::vector<char> m = Read(pd->hDevMode, sizeof(DEVMODEA));
    // A shorter device mode is accepted if it reaches up to dmColor, which covers the paper and
    // orientation members used here. The members beyond it stay zero.
    if (m.size() >= offsetof(DEVMODEA, dmColor)) {
        std::memcpy(&mode, m.data(), m.size());
        haveMode = true;
    }
    std::string device;
    std::vector<char> n = Read(pd->hDevNames, 4096);
    if (n.size() >= sizeof(DEVNAMES)) {
        DEVNAMES dn;
        std::memcpy(&dn, n.data(), sizeof dn);
        // The offset comes from the caller, so it is checked against the block, and strnlen stops
        // at the block's end if the name has no terminator.
        if (dn.wDeviceOffset < n.size())
            device.assign(n.data() + dn.wDeviceOffset,
                          strnlen(n.data() + dn.wDeviceOffset, n.size() - dn.wDeviceOffset));
    }
    Choice c;
    if (pd->Flags & PD_RETURNDEFAULT) {
        // This mode requires both handles to be null on entry, because it hands back new blocks.
        if (pd->hDevMode || pd->hDevNames) {
            SetCommDlgError(PDERR_RETDEFFAILURE);
            return FALSE;
        }
        // An empty name matches no printer, so the lookup goes straight to the default one.
        if (!FindPrinter("", true, &c.printer)) {
            SetCommDlgError(PDERR_NODEFAULTPRN);
            return FALSE;
        }
        c.paper = PaperFor(c.printer, nullptr);
    } else {
        PrintDlgState st;
        st.printers = ListPrinters();
        st.setup = pd->Flags & PD_PRINTSETUP;
        // -1 means not found yet. The caller's device is tried first, then the default printer,
        // then the first entry, which exists because ListPrinters adds the PDF printer to every
        // list.
        st.printer = -1;
        for (size_t i = 0; i < st.printers.size(); ++i)
            if (!device.empty() && strcasecmp(st.printers[i].name.c_str(), device.c_str()) == 0)
                st.printer = static_cast<int>(i);
        for (size_t i = 0; i < st.printers.size() && st.printer < 0; ++i)
            if (st.printers[i].isDefault) st.printer = static_cast<int>(i);
        if (st.printer < 0) st.printer = 0;
        const PrinterInfo& p = st.printers[st.printer];
        PaperSize start = PaperFor(p, haveMode ? &mode : nullptr);
        st.paper = p.defaultPaper;
        // PaperFor returns a copy of the paper, so its position in the list is found again by name
        // for the combo box.
        for (size_t i = 0; i < p.papers.size(); ++i)
            if (p.papers[i].name == start.name) st.paper = static_cast<int>(i);
        st.landscape = haveMode && (mode.dmFields & DM_ORIENTATION) && mode.dmOrientation == DMORIENT_LANDSCAPE;
        // Tested only on this path, so PD_RETURNDEFAULT also works without a display.
        if (!detail::GetDisplay()) {
            SetCommDlgError(CDERR_DIALOGFAILURE);
            return FALSE;
        }
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        // Only a provisional size; Build works out the real one from the font and moves the
        // window.
        t.cx = 200;
        t.cy = 100;
        t.caption = st.setup ? "Print Setup" : "Print";
        INT_PTR r = DialogBoxFromTemplate(pd->hInstance, t, pd->hwndOwner, PrintProc, reinterpret_cast<LPARAM>(&st));
        // -1 means the dialog could not be created, unlike a cancel, which leaves the extended
        // error at zero.
        if (r == -1) {
            SetCommDlgError(CDERR_DIALOGFAILURE);
            return FALSE;
        }
        if (r != IDOK) return FALSE;  // cancelled: no error
        c.printer = st.printers[st.printer];
        c.paper = c.printer.papers.empty() ? PaperFor(c.printer, nullptr) : c.printer.papers[st.paper];
        c.landscape = st.landscape;
    }
    DEVMODEA out = ModeOf(c);
    std::vector<char> names = NamesOf(c);
    HGLOBAL hm = Write(pd->hDevMode, &out, sizeof out);
    HGLOBAL hn = Write(pd->hDevNames, names.data(), names.size());
    if (!hm || !hn) {
        SetCommDlgError(CDERR_MEMALLOCFAILURE);
        return FALSE;
    }
    pd->hDevMode = hm;
    pd->hDevNames = hn;
    pd->hDC = nullptr;
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        // Passing the new mode gives the context the same paper and orientation as the returned
        // block. The printer's full name is used, since the copy in the names block is cut to 31
        // characters.
        pd->hDC = CreateDCA(kPrinterDriverName, c.printer.name.c_str(), nullptr, &out);
        if (!pd->hDC) {
            SetCommDlgError(PDERR_CREATEICFAILURE);
            return FALSE;
        }
    }
    return TRUE;
}
