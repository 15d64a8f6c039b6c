// The sdl host: the screen in one resizable SDL window; SDL keys, text input and mouse
// events become the layer's input.
#include <SDL.h>

#include <cstring>
#include <map>

#include "../cp1252.h"
#include "../gdi/gdi_internal.h"
#include "host.h"

namespace platform::host {
namespace {

// Works from the keycode, which follows the keyboard layout, and not from the physical key
// position. Letters and digits share their virtual key with the upper-case ASCII character: SDLK_c
// gives 'A' + 2, which is 'C'. Left and right modifiers fold into one code, so a caller that must
// tell them apart has to look at the keysym itself, as Handle does for the right Alt. A result of
// 0 means no match, and Handle then injects nothing.
int VirtualKey(const SDL_Keysym& k) {
    SDL_Keycode c = k.sym;
    if (c >= SDLK_a && c <= SDLK_z) return 'A' + (c - SDLK_a);
    if (c >= SDLK_0 && c <= SDLK_9) return '0' + (c - SDLK_0);
    if (c >= SDLK_F1 && c <= SDLK_F12) return VK_F1 + (c - SDLK_F1);
    switch (c) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT: return VK_MENU;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_APPLICATION: return VK_APPS;
        // The keypad digits are listed one by one because SDL places SDLK_KP_0 after SDLK_KP_9, so
        // range arithmetic as for the main digits would go wrong.
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_1: return VK_NUMPAD1;
        case SDLK_KP_2: return VK_NUMPAD2;
        case SDLK_KP_3: return VK_NUMPAD3;
        case SDLK_KP_4: return VK_NUMPAD4;
        case SDLK_KP_5: return VK_NUMPAD5;
        case SDLK_KP_6: return VK_NUMPAD6;
        case SDLK_KP_7: return VK_NUMPAD7;
        case SDLK_KP_8: return VK_NUMPAD8;
        case SDLK_KP_9: return VK_NUMPAD9;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

// UTF-8 text input to CP1252 bytes; characters outside the code page become '?'.
std::string ToCp1252(const char* utf8) { return platform::Utf8ToCp1252(utf8); }

class Sdl : public Host {
  public:
    SDL_Window* window = nullptr;
    bool pending = false;
    // Meaningful only while pending is true; otherwise it holds an old rectangle.
    RECT pendingRect{};
    Uint32 lastPresent = 0;
    // Keyed by SDL_SystemCursor. A shape is created on first use, kept for later calls and freed
    // in the destructor.
    std::map<int, SDL_Cursor*> cursors;
    bool closeReported = false;  // SDL_WINDOWEVENT_CLOSE came: the SDL_QUIT after it is the same close

    ~Sdl() override {
        for (auto& c : cursors) SDL_FreeCursor(c.second);
        if (window) SDL_DestroyWindow(window);
        // The video subsystem stays initialised: quitting it unloads the X libraries, and a
        // later start in the same process initialises it again cheaply.
    }

    bool Open(int w, int h) {
        // A failure at any step just returns false; a window already created stays in the member,
        // and the destructor destroys it.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        window =
            SDL_CreateWindow("Tabulor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
        if (!window) return false;
        // The screen is copied into the window's own surface: plain pixels, no GPU needed.
        if (!SDL_GetWindowSurface(window)) return false;
        SDL_StartTextInput();
        // Characters arrive as SDL_TEXTINPUT and go through InjectText, while key presses go
        // through InjectKey. The layer is told of this split.
        platform::SetSeparateTextInput(true);
        return true;
    }

    const char* Name() const override { return "sdl"; }

    void Present(const RECT& r) override {
        // Waiting updates merge into one bounding box: (0,0,10,10) and (90,90,100,100) become
        // (0,0,100,100), which may copy more pixels than changed but needs a single blit.
        if (pending)
            UnionRect(&pendingRect, &pendingRect, &r);
        else
            pendingRect = r;
        pending = true;
        // Drawing outside WM_PAINT must show at once, but not faster than the screen refreshes.
        if (SDL_GetTicks() - lastPresent >= 15) Flush();
    }

    void Flush() {
        if (!pending) return;
        // Cleared before the early returns below, so an update that cannot be shown is dropped and
        // not tried again.
        pending = false;
        auto s = gdi::Screen();
        // Fetched anew for each flush, because SDL invalidates the window surface when the window
        // is resized.
        SDL_Surface* dst = window ? SDL_GetWindowSurface(window) : nullptr;
        if (!s || !dst) return;
        // Screen and window can differ in size for a while during a resize, so the copy is limited
        // to what both have: an 800x600 screen in a 640x480 window copies at most 640x480.
        RECT r = IntersectRects(pendingRect, RECT{0, 0, std::min(s->width, dst->w), std::min(s->height, dst->h)});
        if (RectEmpty(r)) return;
        // Must come before the pixels are read directly, so that drawing still held back by the
        // surface is in them.
        s->Flush();
        // cairo's RGB24 pixels have the layout of SDL's XRGB8888.
        SDL_Surface* src =
            SDL_CreateRGBSurfaceWithFormatFrom(s->Row(0), s->width, s->height, 32, s->Stride(), SDL_PIXELFORMAT_RGB888);
        if (!src) return;
        SDL_Rect sr{r.left, r.top, r.right - r.left, r.bottom - r.top};
        // SDL_BlitSurface writes the clipped result into the destination rectangle; the copy keeps
        // sr intact for the window update below.
        SDL_Rect dr = sr;
        SDL_BlitSurface(src, &sr, dst, &dr);
        // The SDL surface merely wraps the screen's pixels, so freeing it leaves them alone. For
        // the same reason it must not outlive this call.
        SDL_FreeSurface(src);
        SDL_UpdateWindowSurfaceRects(window, &sr, 1);
        lastPresent = SDL_GetTicks();
    }

    void Pump() override {
        Flush();
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    void Wait(DWORD ms) override {
        // Shows what Present held back before going to sleep; otherwise the last drawing could
        // stay invisible until the next input.
        Flush();
        // Values that do not fit an int, ~0u among them, become -1 and wait without limit. Zero
        // does not wait at all.
        int t = ms > 0x7FFFFFFF ? -1 : static_cast<int>(ms);
        if (t < 0)
            SDL_WaitEvent(nullptr);
        else if (t > 0)
            SDL_WaitEventTimeout(nullptr, t);
    }

    void SetCursorShape(HCURSOR cursor) override {
        uintptr_t id = reinterpret_cast<uintptr_t>(cursor);
        // The arrow also serves for any cursor whose id is not listed below.
        SDL_SystemCursor kind = SDL_SYSTEM_CURSOR_ARROW;
        switch (id) {
            case 32513: kind = SDL_SYSTEM_CURSOR_IBEAM; break;
            case 32514: kind = SDL_SYSTEM_CURSOR_WAIT; break;
            case 32515: kind = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
            case 32642: kind = SDL_SYSTEM_CURSOR_SIZENWSE; break;
            case 32643: kind = SDL_SYSTEM_CURSOR_SIZENESW; break;
            case 32644: kind = SDL_SYSTEM_CURSOR_SIZEWE; break;
            case 32645: kind = SDL_SYSTEM_CURSOR_SIZENS; break;
            case 32646: kind = SDL_SYSTEM_CURSOR_SIZEALL; break;
            case 32648: kind = SDL_SYSTEM_CURSOR_NO; break;
            default: break;
        }
        // A null cursor hides the pointer, which is why the path for a real one has to switch it
        // on again.
        if (!cursor) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_ShowCursor(SDL_ENABLE);
        // The reference points into the map, so a newly created cursor is stored at once. If
        // creation fails the slot stays null, the previous shape remains and the next call tries
        // again.
        SDL_Cursor*& c = cursors[static_cast<int>(kind)];
        if (!c) c = SDL_CreateSystemCursor(kind);
        if (c) SDL_SetCursor(c);
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                // Closing the window is also reported as a quit right after it: one close.
                if (closeReported)
                    closeReported = false;
                else
                    platform::InjectHostClose();  // a quit signal
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    int w = e.window.data1, h = e.window.data2;
                    if (w > 0 && h > 0) {
                        ResizeScreen(w, h);
                        Present(RECT{0, 0, w, h});
                        Flush();
                    }
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    // The close button or Alt+F4 of the window manager: the program's window
                    // closes as a person closes it, asking what it asks.
                    platform::InjectHostClose();
                    closeReported = true;
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    int w = 0, h = 0;
                    SDL_GetWindowSize(window, &w, &h);
                    Present(RECT{0, 0, w, h});
                    Flush();
                }
                break;
            case SDL_MOUSEMOTION: {
                platform::InjectMouseMove(e.motion.x, e.motion.y);
                // ClipCursor confines the real pointer too.
                POINT pt;
                GetCursorPos(&pt);
                if (pt.x != e.motion.x || pt.y != e.motion.y) SDL_WarpMouseInWindow(window, pt.x, pt.y);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
                if (b < 0) break;
                platform::InjectMouseMove(e.button.x, e.button.y);
                platform::InjectMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL: {
                // A notch is 120, positive away from the user, whatever the system's natural
                // scrolling setting turned around.
                int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                if (y) platform::InjectMouseWheel(y * 120);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                int vk = VirtualKey(e.key.keysym);
                // The right Alt key is AltGr, Ctrl+Alt to the layer as on Windows, so that its
                // characters type instead of opening menus.
                if (vk == VK_MENU && e.key.keysym.sym == SDLK_RALT) {
                    if (e.type == SDL_KEYDOWN) platform::InjectKey(VK_CONTROL, true);
                    platform::InjectKey(VK_MENU, e.type == SDL_KEYDOWN);
                    if (e.type == SDL_KEYUP) platform::InjectKey(VK_CONTROL, false);
                    break;
                }
                if (vk) platform::InjectKey(vk, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_TEXTINPUT: platform::InjectText(ToCp1252(e.text.text).c_str()); break;
            default: break;
        }
    }
};

}  // namespace

Host* MakeSdl(int width, int height) {
    auto* h = new Sdl();
    if (!h->Open(width, height)) {
        // The destructor releases whatever Open had created before it failed.
        delete h;
        return nullptr;
    }
    return h;
}

}  // namespace platform::host
