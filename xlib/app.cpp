// XLibApp: start-up, the message loop with accelerators, and the shutdown order.
#include "xlib/app.h"

#include <cstring>

#include "xlib/hint.h"
#include "xlib/resources.h"
#include "xlib/window.h"

// Starts the program, pumps its messages and takes it down again. The constructor empties the
// window registry and publishes the instance and this object before it builds the splash window.
// Run then calls the start-up hooks, loops until WM_QUIT, closes the windows still registered and
// deletes the main window and itself, so the object must come from new and is gone afterwards.
XLibApp::XLibApp(HINSTANCE instance, HINSTANCE prevInstance, const char* cmdLine, int32_t cmdShow, int idleMode,
                 int splashBitmap, int splashSeconds) {
    WindowRegistry::Clear();
    XLibSetInstance(instance);
    XLibSetCurrentApp(this);
    XLibSetMainWindow(nullptr);
    Instance = instance;
    PrevInstance = prevInstance;
    std::strncpy(CmdLine, cmdLine ? cmdLine : "", sizeof CmdLine - 1);
    CmdLine[sizeof CmdLine - 1] = 0;
    CmdShow = cmdShow;
    Accel = nullptr;
    IdleMode = idleMode ? 1 : 0;
    XLibRegisterResources(instance);
    if (splashBitmap != 0) {
        XLibBitmapWin* splash = new XLibBitmapWin(instance, nullptr, "", splashBitmap, splashSeconds);
        splash->Create();
    }
}

XLibApp::~XLibApp() {
    WindowRegistry::Clear();
    XLibSetInstance(nullptr);
    XLibSetMainWindow(nullptr);
    if (XLibCurrentApp() == this) XLibSetCurrentApp(nullptr);
}

void XLibApp::Idle() {}
int32_t XLibApp::InitApplication() { return 0; }
int32_t XLibApp::InitInstance() { return 0; }

int16_t XLibApp::LoadAccel(int resourceNumber) {
    HACCEL table = LoadAcceleratorsA(Instance, MAKEINTRESOURCEA(resourceNumber));
    if (!table) return XLIB_ERR_ACCEL;
    Accel = table;
    return 0;
}

int XLibApp::Run() {
    int32_t r = 0;
    if (!PrevInstance) r = InitApplication();
    if (r == 0) r = InitInstance();
    // A failed hook does not return early: the posted WM_QUIT ends the loop, so the shutdown below
    // still runs, with exit code 0.
    if (r != 0) PostQuitMessage(0);
    XLibSetMainWindow(MainWindow);

    MSG msg{};
    int exitCode = 0;
    for (;;) {
        if (IdleMode) {
            if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                Idle();
                continue;
            }
            if (msg.message == WM_QUIT) break;
        } else {
            if (!GetMessageA(&msg, nullptr, 0, 0)) break;
        }
        // A translated accelerator has already been sent as a command, so dispatching the key as
        // well would handle it twice.
        if (Accel && MainWindow && MainWindow->Hwnd && TranslateAcceleratorA(MainWindow->Hwnd, Accel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    exitCode = static_cast<int>(msg.wParam);

    for (int i = 0; i < WindowRegistry::kPairs; ++i) {
        const WindowRegistry::Pair& p = WindowRegistry::At(i);
        if (p.object && p.hwnd && IsWindow(p.hwnd)) p.object->Close();
    }
    CancelHint();
    XLibBase* main = MainWindow;
    MainWindow = nullptr;
    XLibSetMainWindow(nullptr);
    delete main;
    // The exit code sits in a local because no member may be touched after this.
    delete this;
    return exitCode;
}
