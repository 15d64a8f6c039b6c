// The window registry, the library globals and settings, and the two shared procedures that
// route every message of a library window or dialog to its object.
#include "xlib/registry.h"

#include <strings.h>

#include "xlib/app.h"
#include "xlib/base.h"
#include "xlib/dialog.h"
#include "xlib/draw.h"
#include "xlib/hint.h"

namespace {

// Ties window handles to library objects and routes messages through two shared procedures. An
// object takes a pair with Take, has its handle recorded by SetHandle and is then found by Lookup
// until Free; a dialog is bound to its handle when WM_INITDIALOG arrives, through g_creating. Both
// procedures first do their own bookkeeping (position, hints, and in dialogs painting and creating
// the children). Then they hand the message straight to the object's WndProc under
// XLIB_FLAG_DIRECT, or first deal with hint ticks and closing themselves. Closing goes through the
// object's Close, with the reason left in Status.
WindowRegistry::Pair g_pairs[WindowRegistry::kPairs];
int16_t g_last = 0;
HINSTANCE g_instance = nullptr;
XLibBase* g_mainWindow = nullptr;
XLibApp* g_app = nullptr;
XLibBase* g_creating = nullptr;
XLibSettings g_settings;

// Position and size in the WINDOWPOS count only when the matching SWP_NO flag is clear; otherwise
// the stored values must stand.
void TrackPosition(XLibBase* obj, LPARAM lParam) {
    const WINDOWPOS* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
    if (!wp) return;
    if (!(wp->flags & SWP_NOMOVE)) {
        obj->X = wp->x;
        obj->Y = wp->y;
    }
    if (!(wp->flags & SWP_NOSIZE)) {
        obj->Width = wp->cx;
        obj->Height = wp->cy;
    }
}

bool FocusIsEdit() {
    HWND focus = GetFocus();
    if (!focus) return false;
    // A longer class name is cut to 31 characters, which cannot turn it into EDIT.
    char name[32];
    if (!GetClassNameA(focus, name, sizeof name)) return false;
    return strcasecmp(name, "EDIT") == 0;
}

}  // namespace

XLibSettings& XLibSettingsRecord() { return g_settings; }
// Assigns in place, so references handed out by XLibSettingsRecord stay valid and see the
// defaults.
void XLibResetSettings() { g_settings = XLibSettings(); }

int WindowRegistry::Take(XLibBase* object) {
    for (int i = 0; i < kPairs; ++i)
        if (!g_pairs[i].object) {
            g_pairs[i].object = object;
            g_pairs[i].hwnd = nullptr;
            return i;
        }
    return -1;
}

void WindowRegistry::Free(XLibBase* object) {
    for (Pair& p : g_pairs)
        if (p.object == object) {
            p.object = nullptr;
            // The handle must go as well: Lookup's shortcut compares handles alone.
            p.hwnd = nullptr;
        }
}

bool WindowRegistry::SetHandle(XLibBase* object, HWND hwnd) {
    for (int i = 0; i < kPairs; ++i)
        if (g_pairs[i].object == object) {
            g_pairs[i].hwnd = hwnd;
            // Points Lookup's shortcut at this window, so its next messages need no scan.
            g_last = static_cast<int16_t>(i);
            return true;
        }
    return false;
}

XLibBase* WindowRegistry::Lookup(HWND hwnd) {
    if (hwnd && g_pairs[g_last].hwnd == hwnd) return g_pairs[g_last].object;
    if (!hwnd) return nullptr;
    for (int i = 0; i < kPairs; ++i)
        if (g_pairs[i].hwnd == hwnd && g_pairs[i].object) {
            g_last = static_cast<int16_t>(i);
            return g_pairs[i].object;
        }
    return nullptr;
}

void WindowRegistry::Clear() {
    // The objects are not deleted and their windows not destroyed; the registry just forgets them.
    for (Pair& p : g_pairs) p = Pair{nullptr, nullptr};
    g_last = 0;
    g_creating = nullptr;
}

const WindowRegistry::Pair& WindowRegistry::At(int index) { return g_pairs[index]; }
int WindowRegistry::LastIndex() { return g_last; }

int WindowRegistry::IndexOf(const XLibBase* object) {
    for (int i = 0; i < kPairs; ++i)
        if (object && g_pairs[i].object == object) return i;
    return -1;
}

int WindowRegistry::LiveCount() {
    int n = 0;
    for (const Pair& p : g_pairs)
        if (p.object) ++n;
    return n;
}

XLibBase* FindObject(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (const WindowRegistry::Pair& p : g_pairs)
        if (p.object && p.hwnd == hwnd) return p.object;
    return nullptr;
}

HINSTANCE XLibInstance() { return g_instance; }
void XLibSetInstance(HINSTANCE instance) { g_instance = instance; }
XLibBase* XLibMainWindow() { return g_mainWindow; }
void XLibSetMainWindow(XLibBase* window) { g_mainWindow = window; }
XLibApp* XLibCurrentApp() { return g_app; }
void XLibSetCurrentApp(XLibApp* app) { g_app = app; }
XLibBase* XLibDialogBeingCreated() { return g_creating; }
void XLibSetDialogBeingCreated(XLibBase* dialog) { g_creating = dialog; }

bool XLibIsMainWindow(const XLibBase* object) {
    if (!object) return false;
    // The application's field counts too: a main window whose Create fails inside
    // InitInstance (before Run records it) is still deleted by Run, and only there.
    return object == g_mainWindow || (g_app && g_app->MainWindow == object);
}

LRESULT CALLBACK XLibWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    XLibBase* obj = WindowRegistry::Lookup(hwnd);
    // A handle with no object recorded gets the system's default handling.
    if (!obj) return DefWindowProcA(hwnd, msg, wParam, lParam);

    // This part runs ahead of the direct flag, so the position fields and the hint cancel work in
    // both modes.
    switch (msg) {
        case WM_CREATE: {
            const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs) {
                obj->X = cs->x;
                obj->Y = cs->y;
                obj->Width = cs->cx;
                obj->Height = cs->cy;
            }
            if (obj->Style & WS_CAPTION) SetWindowTextA(hwnd, obj->Title);
            break;
        }
        case WM_WINDOWPOSCHANGED: TrackPosition(obj, lParam); break;
        case WM_COMMAND: CancelHint(); break;
    }

    if (g_settings.flags & XLIB_FLAG_DIRECT) return obj->WndProc(hwnd, msg, wParam, lParam);

    switch (msg) {
        case WM_TIMER:
            if (wParam == XLIB_TIMER_HINT) {
                HintTick();
                return 0;
            }
            break;
        case WM_COMMAND:
            if (LOWORD(wParam) == XLIB_ID_HINTS) {
                ToggleHints();
                // The object still gets the command, so it can react to the change.
                return obj->WndProc(hwnd, msg, wParam, lParam);
            }
            break;
        case WM_CREATE:
        // Kept from the object's WndProc unless the direct flag is set.
        case WM_DESTROY: return 0;
        case WM_CLOSE:
            obj->Status = 1;
            // DefWindowProcA would destroy the window on its own; here Close decides. obj is not
            // touched afterwards, since closing can delete it.
            obj->Close();
            return 0;
        // A Close that returns 0 lets the session end (result 1); another value refuses it (result
        // 0).
        case WM_QUERYENDSESSION: obj->Status = 1; return obj->Close() == 0 ? 1 : 0;
    }
    return obj->WndProc(hwnd, msg, wParam, lParam);
}

INT_PTR CALLBACK XLibDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    XLibBase* obj;
    if (g_creating) {
        // Messages that come before WM_INITDIALOG have no object yet; 0 leaves them to the dialog
        // manager.
        if (msg != WM_INITDIALOG) return 0;
        obj = g_creating;
        // Cleared before the children are created or Init runs: while it is set, a message for
        // another dialog would be dropped or bound to this object.
        g_creating = nullptr;
        obj->Hwnd = hwnd;
        if (!WindowRegistry::SetHandle(obj, hwnd)) {
            obj->Status = XLIB_ERR_NOPAIR;
            obj->Close();
            return 0;
        }
    } else {
        obj = WindowRegistry::Lookup(hwnd);
        if (!obj) return 0;
    }
    XLibDialog* dlg = obj->IsDialog ? static_cast<XLibDialog*>(obj) : nullptr;

    switch (msg) {
        case WM_PAINT:
            if (dlg) {
                PAINTSTRUCT ps;
                HDC hdc = BeginPaint(hwnd, &ps);
                RECT rc;
                GetClientRect(hwnd, &rc);
                FillBox(hwnd, hdc, 0, 0, rc.right, rc.bottom, dlg->BackColour);
                for (int i = 0; i < dlg->FrameCount && i < XLibDialog::kMaxFrames; ++i)
                    Frame3D(hwnd, hdc, dlg->FrameLeft[i], dlg->FrameTop[i], dlg->FrameRight[i], dlg->FrameBottom[i],
                            XLIB_GREY, XLIB_WHITE);
                // The message still goes on to the object's WndProc, where BeginPaint would find
                // the update region already validated.
                EndPaint(hwnd, &ps);
            }
            break;
        case WM_ERASEBKGND: return 1;
        case WM_WINDOWPOSCHANGED: TrackPosition(obj, lParam); break;
        case WM_INITDIALOG: {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            obj->X = wr.left;
            obj->Y = wr.top;
            obj->Width = wr.right - wr.left;
            obj->Height = wr.bottom - wr.top;
            if (dlg && dlg->Centre) {
                int x = (GetSystemMetrics(SM_CXSCREEN) - obj->Width) / 2;
                int y = (GetSystemMetrics(SM_CYSCREEN) - obj->Height) / 2;
                // A 400 x 300 dialog on a 1024 x 768 screen goes to 312,234. The move sends
                // WM_WINDOWPOSCHANGED back into this procedure, which updates X and Y.
                SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            // Creates the controls that have this dialog as parent and no window yet, in the order
            // of their pairs. Take hands out the lowest free pair, so this can differ from the
            // order of construction once earlier pairs have been freed.
            for (int i = 0; i < WindowRegistry::kPairs; ++i) {
                XLibBase* child = WindowRegistry::At(i).object;
                if (!child || child == obj || child->Parent != obj || child->Hwnd) continue;
                int16_t r = child->Create();
                if (r < 0) {
                    obj->Status = r;
                    obj->Close();
                    return 0;
                }
            }
            // The children created above have their windows by now, so Init can use their handles.
            obj->Init();
            if (WindowRegistry::Lookup(hwnd) != obj) return 0;  // Init closed the dialog
            // Init refuses the dialog by leaving a non-zero Status.
            if (obj->Status != 0) {
                obj->Close();
                return 0;
            }
            obj->Status = 1;
            break;
        }
        case WM_COMMAND: CancelHint(); break;
    }

    if (g_settings.flags & XLIB_FLAG_DIRECT) return obj->WndProc(hwnd, msg, wParam, lParam);

    switch (msg) {
        case WM_TIMER:
            if (wParam == XLIB_TIMER_HINT) {
                HintTick();
                return 0;
            }
            break;
        case WM_COMMAND: {
            WORD id = LOWORD(wParam);
            if (id == XLIB_ID_HINTS) {
                ToggleHints();
                return obj->WndProc(hwnd, msg, wParam, lParam);
            }
            if (id == IDOK || id == IDCANCEL || id == XLIB_ID_OK || id == XLIB_ID_CANCEL) {
                // A grid's cell editor has the focus: the command ends its edit (Enter, Esc)
                // instead of closing the dialog; the dialog hears of it from the editor.
                if ((g_settings.flags & XLIB_FLAG_TABLEEDIT) && FocusIsEdit()) {
                    HWND focus = GetFocus();
                    SendMessageA(focus, msg, wParam, lParam);
                    // Passes the editor's handle, not the dialog's, which lets the object tell
                    // this case from an ordinary command.
                    return obj->WndProc(focus, msg, wParam, lParam);
                }
                obj->Status = (id == IDOK || id == XLIB_ID_OK) ? 1 : 2;
                obj->Close();
                return 0;
            }
            break;
        }
        case WM_SYSKEYUP:
            // Alt+Esc closes as Cancel does; other keys go on to the object.
            if (wParam != VK_ESCAPE) break;
            [[fallthrough]];
        case WM_CLOSE:
            obj->Status = 2;
            obj->Close();
            return 0;
        // 1 lets the dialog manager give the focus to its default control.
        case WM_INITDIALOG: return 1;
        case WM_CTLCOLOREDIT:
        // For colour messages a dialog procedure returns the brush itself as its result.
        case WM_CTLCOLORLISTBOX: return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
        case WM_CTLCOLORDLG: return reinterpret_cast<INT_PTR>(Brush(dlg ? dlg->BackColour : 0));
    }
    // This is a dialog procedure's result: 0 asks the dialog manager for its default handling.
    return obj->WndProc(hwnd, msg, wParam, lParam);
}
