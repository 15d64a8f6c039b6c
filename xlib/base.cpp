// XLibBase: class registration, Create, Close and SetMenu shared by every library window,
// control and dialog.
#include "xlib/base.h"

#include <cstring>

#include "xlib/draw.h"
#include "xlib/hint.h"

// Carries a window object from class registration through creation to deletion, with Status
// steering each step: 0 lets Create go on, an error code stops it, and 1 marks a finished window.
// Create lets CreateParams adjust the fields, then either runs a modal dialog or makes the window,
// its children, calls Init and shows it. A window that fails part-way is handed to Close, which
// ends the children first and deletes the object unless it is the main window. The two private
// flags make the destructor give back just what Enlist took.
XLibBase::~XLibBase() {
    if (HintState().control == this) CancelHint();
    if (drawing_) ReleaseDrawing();
    if (enlisted_) WindowRegistry::Free(this);
}

// A full registry is only noted in Status, so the following Create closes the object. The drawing
// objects are taken even then, and drawing_ has the destructor release them.
void XLibBase::Enlist() {
    enlisted_ = true;
    if (WindowRegistry::Take(this) < 0) {
        enlisted_ = false;
        Status = XLIB_ERR_REGISTRYFULL;
    }
    AcquireDrawing();
    drawing_ = true;
}

void XLibBase::Init() {}

LRESULT XLibBase::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsDialog) return 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void XLibBase::CreateParams(XLibCreateRecord*) {}

BOOL XLibBase::CanClose() { return TRUE; }

void XLibBase::SetTitle(const char* title) {
    std::strncpy(Title, title ? title : "", sizeof Title - 1);
    Title[sizeof Title - 1] = 0;
}

int16_t XLibBase::RegisterWindowClass() {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = IsDialog ? DefDlgProcA : XLibWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = IsDialog ? 30 : 0;
    wc.hInstance = Instance;
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = nullptr;
    ClassInfo(&wc);
    if (Status != 0) return Status;
    ClassName = wc.lpszClassName;
    if (SystemClass) return 0;
    if (!ClassName) return XLIB_ERR_REGISTERCLASS;
    // Several objects may share a class name, and RegisterClassA fails for a name already
    // registered, so a class found under the system or under Instance counts as success.
    WNDCLASSA existing;
    if (GetClassInfoA(nullptr, ClassName, &existing) || GetClassInfoA(Instance, ClassName, &existing)) return 0;
    return RegisterClassA(&wc) ? 0 : XLIB_ERR_REGISTERCLASS;
}

int16_t XLibBase::Create() {
    if (Status != 0) {
        int16_t s = Status;
        Close();
        return s;
    }
    int16_t s = RegisterWindowClass();
    if (s != 0) {
        Status = s;
        Close();
        return s;
    }
    CreateParams(this);
    if (Status != 0) {
        s = Status;
        Close();
        return s;
    }

    if (IsDialog) {
        // Windows makes a dialog's controls from its template, so the classes they name must be
        // registered before DialogBoxParamA runs.
        for (int i = 0; i < WindowRegistry::kPairs; ++i) {
            XLibBase* child = WindowRegistry::At(i).object;
            if (!child || child == this || child->Parent != this) continue;
            if (child->RegisterWindowClass() != 0) {
                Status = XLIB_ERR_CHILDCLASS;
                Close();
                return XLIB_ERR_CHILDCLASS;
            }
        }
        // DialogBoxParamA returns only when the dialog has ended, and by then Close may have
        // deleted this object. The code after it therefore compares the pointer and touches fields
        // only while the marker still names this object.
        XLibSetDialogBeingCreated(this);
        INT_PTR r = DialogBoxParamA(Instance, MAKEINTRESOURCEA(Id), Parent ? Parent->Hwnd : nullptr, XLibDialogProc, 0);
        if (XLibDialogBeingCreated() == this) {
            // The dialog never reached WM_INITDIALOG: the object is still here and nobody
            // else will end it.
            XLibSetDialogBeingCreated(nullptr);
            Status = XLIB_ERR_DIALOGBOX;
            Close();
            return XLIB_ERR_DIALOGBOX;
        }
        XLibSetDialogBeingCreated(nullptr);
        return r == -1 ? static_cast<int16_t>(XLIB_ERR_DIALOGBOX) : static_cast<int16_t>(r);
    }

    HWND parentHwnd = Parent ? Parent->Hwnd : nullptr;
    HMENU menuArg = (Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<intptr_t>(Id)) : nullptr;
    HWND hwnd =
        CreateWindowExA(ExStyle, ClassName, Title, Style, X, Y, Width, Height, parentHwnd, menuArg, Instance, nullptr);
    if (!hwnd) {
        Status = XLIB_ERR_CREATEWINDOW;
        Close();
        return XLIB_ERR_CREATEWINDOW;
    }
    Hwnd = hwnd;
    if (!WindowRegistry::SetHandle(this, hwnd)) {
        Status = XLIB_ERR_NOPAIR;
        Close();
        return XLIB_ERR_NOPAIR;
    }

    // Children come after their parent because they need its Hwnd. One that already has a handle
    // is skipped, and one that fails takes the parent down with its code.
    for (int i = 0; i < WindowRegistry::kPairs; ++i) {
        XLibBase* child = WindowRegistry::At(i).object;
        if (!child || child == this || child->Parent != this || child->Hwnd) continue;
        int16_t r = child->Create();
        if (r < 0) {
            Status = r;
            Close();
            return r;
        }
    }

    Init();
    if (Status != 0) {
        s = Status;
        Close();
        return s;
    }

    int cmd = ShowCmd;
    if (cmd == 0) {
        if (!(Style & WS_VISIBLE))
            cmd = SW_HIDE;
        else if (Style & WS_MAXIMIZE)
            cmd = SW_SHOWMAXIMIZED;
        else if (Style & WS_MINIMIZE)
            cmd = SW_MINIMIZE;
        else
            cmd = SW_SHOW;
    }
    ShowWindow(Hwnd, cmd);
    Status = 1;
    return 0;
}

int16_t XLibBase::Close() {
    if (Status == 1 && !CanClose()) return 1;

    for (int i = 0; i < WindowRegistry::kPairs; ++i) {
        XLibBase* child = WindowRegistry::At(i).object;
        if (!child || child == this || child->Parent != this) continue;
        // Passing on the reason means that an error code closes the child without asking its
        // CanClose.
        child->Status = Status;
        child->Close();
    }

    bool existed = Hwnd != nullptr;
    if (IsDialog) {
        // Status travels through EndDialog to DialogBoxParamA and becomes the result of Create.
        if (Hwnd) EndDialog(Hwnd, Status);
    } else if (Hwnd) {
        if (Parent && !(Style & WS_CHILD) && Parent->Hwnd)
            SendMessageA(Parent->Hwnd, XLM_CLOSED, static_cast<WPARAM>(Id), reinterpret_cast<LPARAM>(Hwnd));
        DestroyWindow(Hwnd);
    }
    // This fails while another window of the class exists, so the class stays until the last one
    // closes.
    if (!SystemClass && ClassName) UnregisterClassA(ClassName, Instance);
    // Only a window that existed ends the program: an object that failed before it had a
    // window (a control without a parent, say) must not post WM_QUIT.
    if (!IsDialog && !Parent && !NoQuit && existed) PostQuitMessage(0);
    if (!XLibIsMainWindow(this)) delete this;
    return 0;
}

BOOL XLibBase::SetMenu(int menuNumber) {
    HMENU menu = LoadMenuA(Instance, MAKEINTRESOURCEA(menuNumber));
    // Fetched before the switch, because ::SetMenu does not destroy the menu it replaces.
    HMENU old = Hwnd ? GetMenu(Hwnd) : nullptr;
    BOOL r = ::SetMenu(Hwnd, menu);
    if (old && old != menu) DestroyMenu(old);
    MenuId = static_cast<uint32_t>(menuNumber);
    return r;
}
