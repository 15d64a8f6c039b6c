// XLibBase: the root of every library window, control and dialog. An object is built by its
// constructor (fields, registry pair, shared drawing objects), brought to life by Create and
// ended by Close, which deletes it.
#pragma once

#include <cstdint>

#include "platform/win.h"
#include "xlib/registry.h"

// The creation record: the fields a derived class may still change in CreateParams.
struct XLibCreateRecord {
    int32_t Id = 0;  // control id; dialog resource number; splash bitmap number
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
    uint32_t MenuId = 0;  // menu resource last set with SetMenu
    const char* ClassName = nullptr;
    char Title[64] = {};
};

class XLibBase : public XLibCreateRecord {
  public:
    XLibBase* Parent = nullptr;
    HWND Hwnd = nullptr;
    int16_t Status = 0;   // 0 built; error code; 1 created; close reason while closing
    int32_t ShowCmd = 0;  // first ShowWindow command; 0: from the style
    int32_t IsDialog = 0;
    HINSTANCE Instance = nullptr;
    int32_t NoQuit = 0;       // closing this parentless window does not end the program
    int32_t SystemClass = 0;  // a system class: never registered or unregistered

    // Slot order: destructor, Init, WndProc, ClassInfo, CreateParams, CanClose.
    virtual ~XLibBase();
    virtual void Init();
    virtual LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual void ClassInfo(WNDCLASSA* wc) = 0;
    virtual void CreateParams(XLibCreateRecord* record);
    virtual BOOL CanClose();

    // Creates the window (or runs the dialog) with all its child controls. 0 for a window
    // that now exists, the dialog's result for a dialog, else a negative code; after a
    // failure the object no longer exists.
    int16_t Create();
    // Closes with Status as the reason: children first, then the window; deletes the object
    // (not the main window). 1 when CanClose refused, else 0.
    int16_t Close();
    // Loads the menu from Instance and makes it the window's menu.
    BOOL SetMenu(int menuNumber);
    // Sets Title (at most 63 characters).
    void SetTitle(const char* title);

    // Registers the window class: ClassInfo, then RegisterClassA unless it exists. 0 or a code.
    int16_t RegisterWindowClass();

  protected:
    XLibBase() = default;
    // The common end of every successful constructor: a registry pair (-18 when full) and
    // the shared drawing objects.
    void Enlist();

  private:
    bool enlisted_ = false;
    bool drawing_ = false;
};
