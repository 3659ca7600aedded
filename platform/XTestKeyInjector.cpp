#include "platform/XTestKeyInjector.h"

#include "foundation/Log.h"
#include "platform/HeldKeys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace Zuvion {

namespace {

// E0 keys: set-1 code with 0x80 added -> Linux input key code.
struct ExtendedKey {
    uint16_t scan;
    int linuxCode;
    unsigned long keysym; // US layout, unshifted
};

constexpr ExtendedKey EXTENDED_KEYS[] = {
    {0x90, 165, 0x1008FF16}, // previous song (XF86AudioPrev)
    {0x99, 163, 0x1008FF17}, // next song (XF86AudioNext)
    {0x9C, 96, XK_KP_Enter},  {0x9D, 97, XK_Control_R}, {0xA0, 113, 0x1008FF12}, // mute (XF86AudioMute)
    {0xA2, 164, 0x1008FF14},                                                     // play/pause (XF86AudioPlay)
    {0xA4, 166, 0x1008FF15},                                                     // stop (XF86AudioStop)
    {0xAE, 114, 0x1008FF11}, // volume down (XF86AudioLowerVolume)
    {0xB0, 115, 0x1008FF13}, // volume up (XF86AudioRaiseVolume)
    {0xB2, 172, 0x1008FF18}, // web home (XF86HomePage)
    {0xB5, 98, XK_KP_Divide}, {0xB7, 99, XK_Print},     {0xB8, 100, XK_Alt_R},   {0xC5, 119, XK_Pause},
    {0xC7, 102, XK_Home},     {0xC8, 103, XK_Up},       {0xC9, 104, XK_Prior},   {0xCB, 105, XK_Left},
    {0xCD, 106, XK_Right},    {0xCF, 107, XK_End},      {0xD0, 108, XK_Down},    {0xD1, 109, XK_Next},
    {0xD2, 110, XK_Insert},   {0xD3, 111, XK_Delete},   {0xDB, 125, XK_Super_L}, {0xDC, 126, XK_Super_R},
    {0xDD, 127, XK_Menu},
};

// Linux key codes 1-88 (the same numbers as their set-1 scan codes) -> the
// US keysym; 0 where the code names no key. Keypad keys by their symbol
// without Num Lock, which no other key carries unshifted.
constexpr unsigned long BASIC_KEYSYMS[89] = {
    0,
    XK_Escape,
    XK_1,
    XK_2,
    XK_3,
    XK_4,
    XK_5,
    XK_6,
    XK_7,
    XK_8,
    XK_9,
    XK_0,
    XK_minus,
    XK_equal,
    XK_BackSpace,
    XK_Tab,
    XK_q,
    XK_w,
    XK_e,
    XK_r,
    XK_t,
    XK_y,
    XK_u,
    XK_i,
    XK_o,
    XK_p,
    XK_bracketleft,
    XK_bracketright,
    XK_Return,
    XK_Control_L,
    XK_a,
    XK_s,
    XK_d,
    XK_f,
    XK_g,
    XK_h,
    XK_j,
    XK_k,
    XK_l,
    XK_semicolon,
    XK_apostrophe,
    XK_grave,
    XK_Shift_L,
    XK_backslash,
    XK_z,
    XK_x,
    XK_c,
    XK_v,
    XK_b,
    XK_n,
    XK_m,
    XK_comma,
    XK_period,
    XK_slash,
    XK_Shift_R,
    XK_KP_Multiply,
    XK_Alt_L,
    XK_space,
    XK_Caps_Lock,
    XK_F1,
    XK_F2,
    XK_F3,
    XK_F4,
    XK_F5,
    XK_F6,
    XK_F7,
    XK_F8,
    XK_F9,
    XK_F10,
    XK_Num_Lock,
    XK_Scroll_Lock,
    XK_KP_Home,
    XK_KP_Up,
    XK_KP_Prior,
    XK_KP_Subtract,
    XK_KP_Left,
    XK_KP_Begin,
    XK_KP_Right,
    XK_KP_Add,
    XK_KP_End,
    XK_KP_Down,
    XK_KP_Next,
    XK_KP_Insert,
    XK_KP_Delete,
    0,
    0,
    XK_less,
    XK_F11,
    XK_F12,
};
constexpr int LAST_BASIC_CODE = 88;

// X errors on our own connections (a window that went away while we looked
// at it) are expected and ignored; errors on any other connection of the
// process go to the handler that was there before.
std::mutex& displaysMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<Display*>& ownDisplays() { // guarded by displaysMutex()
    static std::vector<Display*> displays;
    return displays;
}
XErrorHandler previousErrorHandler = nullptr; // set once, under displaysMutex()

int ignoreOwnErrors(Display* display, XErrorEvent* error) {
    XErrorHandler previous;
    {
        std::lock_guard<std::mutex> lock(displaysMutex());
        const auto& own = ownDisplays();
        if (std::find(own.begin(), own.end(), display) != own.end()) {
            logMessage(LOG_DEBUG, "XTestKeyInjector: X error %d on request %d ignored", error->error_code,
                       error->request_code);
            return 0;
        }
        previous = previousErrorHandler;
    }
    return previous ? previous(display, error) : 0;
}

void adoptDisplay(Display* display) {
    std::lock_guard<std::mutex> lock(displaysMutex());
    static bool installed = false;
    if (!installed) {
        previousErrorHandler = XSetErrorHandler(ignoreOwnErrors);
        installed = true;
    }
    ownDisplays().push_back(display);
}

void forgetDisplay(Display* display) {
    std::lock_guard<std::mutex> lock(displaysMutex());
    auto& own = ownDisplays();
    own.erase(std::remove(own.begin(), own.end(), display), own.end());
}

// Latin-1 bytes as UTF-8.
std::string latin1ToUtf8(const unsigned char* bytes, unsigned long count) {
    std::string text;
    for (unsigned long i = 0; i < count; ++i) {
        if (bytes[i] < 0x80) {
            text += static_cast<char>(bytes[i]);
        } else {
            text += static_cast<char>(0xC0 | (bytes[i] >> 6));
            text += static_cast<char>(0x80 | (bytes[i] & 0x3F));
        }
    }
    return text;
}

} // namespace

int linuxKeyCodeForScan(uint16_t scan) {
    if (scan >= 0x01 && scan <= LAST_BASIC_CODE)
        return BASIC_KEYSYMS[scan] != 0 ? scan : 0;
    for (const ExtendedKey& key : EXTENDED_KEYS)
        if (key.scan == scan)
            return key.linuxCode;
    return 0;
}

unsigned long usKeysymForLinuxKey(int code) {
    if (code >= 1 && code <= LAST_BASIC_CODE)
        return BASIC_KEYSYMS[code];
    for (const ExtendedKey& key : EXTENDED_KEYS)
        if (key.linuxCode == code)
            return key.keysym;
    return 0;
}

unsigned long keysymForLatin1(uint8_t latin1) {
    if (latin1 == 0 || (latin1 >= 0x80 && latin1 < 0xA0))
        return 0;
    if (latin1 < 0x20)
        return 0xFF00 | latin1; // BackSpace, Tab, Linefeed, Return, Escape ...
    if (latin1 == 0x7F)
        return XK_Delete;
    return latin1;
}

struct XTestKeyInjector::Impl {
    mutable std::mutex mutex; // guards everything below and every use of the connection
    Display* display = nullptr;
    int minKeycode = 0;
    int maxKeycode = 0;
    bool evdevNumbering = false; // keycode = Linux key code + 8
    Atom netWmName = 0;
    Atom utf8String = 0;
    HeldKeys held;

    int keycode(uint16_t scan) const {
        int code = linuxKeyCodeForScan(scan);
        if (code == 0)
            return 0;
        int keycode = evdevNumbering ? code + 8 : XKeysymToKeycode(display, usKeysymForLinuxKey(code));
        return keycode >= minKeycode && keycode <= maxKeycode ? keycode : 0;
    }

    // False when the scan code names no key here: nothing was sent.
    bool fakeKey(uint16_t scan, bool down) {
        int code = keycode(scan);
        if (code == 0)
            return false;
        XTestFakeKeyEvent(display, static_cast<unsigned>(code), down ? True : False, CurrentTime);
        XFlush(display);
        return true;
    }

    // The window's title, or false when it has none. Reads at most `limit`
    // bytes: a longer title cannot equal what the caller looks for.
    bool title(Window window, std::size_t limit, std::string& out) const {
        const long words = static_cast<long>(limit / 4 + 2);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display, window, netWmName, 0, words, False, utf8String, &type, &format,
                               &count, &after, &data) == Success &&
            type == utf8String && format == 8 && after == 0) {
            out.assign(reinterpret_cast<char*>(data), count);
            found = true;
        }
        if (data)
            XFree(data);
        if (found || type == utf8String)
            return found;
        data = nullptr;
        if (XGetWindowProperty(display, window, XA_WM_NAME, 0, words, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) == Success &&
            data && format == 8 && after == 0) {
            if (type == XA_STRING) {
                out = latin1ToUtf8(data, count);
                found = true;
            } else if (type == utf8String) {
                out.assign(reinterpret_cast<char*>(data), count);
                found = true;
            } else {
                found = decodeTextProperty(data, count, type, out);
            }
        }
        if (data)
            XFree(data);
        return found;
    }

    bool decodeTextProperty(unsigned char* data, unsigned long count, Atom type, std::string& out) const {
        XTextProperty property{data, type, 8, count};
        char** list = nullptr;
        int items = 0;
        if (Xutf8TextPropertyToTextList(display, &property, &list, &items) < Success || items < 1) {
            if (list)
                XFreeStringList(list);
            return false;
        }
        out = list[0];
        XFreeStringList(list);
        return true;
    }

    // Depth first from the top of the stack downwards.
    Window find(Window parent, const std::string& wanted, int depth) const {
        Window root = 0, parentOfParent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count))
            return 0;
        std::vector<Window> order(children, children + count);
        if (children)
            XFree(children);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            std::string name;
            if (title(*it, wanted.size(), name) && name == wanted)
                return *it;
            if (depth < MAX_DEPTH)
                if (Window inner = find(*it, wanted, depth + 1))
                    return inner;
        }
        return 0;
    }
    static constexpr int MAX_DEPTH = 32;
};

XTestKeyInjector::XTestKeyInjector(const char* displayName) : m_impl(std::make_unique<Impl>()) {
    const char* name = displayName ? displayName : std::getenv("DISPLAY");
    Display* display = XOpenDisplay(displayName);
    if (!display) {
        logMessage(LOG_INFO, "XTestKeyInjector: cannot open the X display \"%s\"; no keys are sent",
                   name ? name : "");
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        logMessage(LOG_INFO, "XTestKeyInjector: the X display \"%s\" has no XTEST; no keys are sent",
                   name ? name : "");
        XCloseDisplay(display);
        return;
    }
    adoptDisplay(display);
    Impl& impl = *m_impl;
    impl.display = display;
    XDisplayKeycodes(display, &impl.minKeycode, &impl.maxKeycode);
    impl.evdevNumbering = XKeysymToKeycode(display, XK_Escape) == 9 &&
                          XKeysymToKeycode(display, XK_a) == 38 && XKeysymToKeycode(display, XK_Up) == 111 &&
                          XKeysymToKeycode(display, XK_Delete) == 119;
    impl.netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    impl.utf8String = XInternAtom(display, "UTF8_STRING", False);
}

XTestKeyInjector::~XTestKeyInjector() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (!m_impl->display)
        return;
    for (uint16_t scan : m_impl->held.takeAll())
        m_impl->fakeKey(scan, false);
    XCloseDisplay(m_impl->display);
    forgetDisplay(m_impl->display);
}

bool XTestKeyInjector::isAvailable() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->display != nullptr;
}

void XTestKeyInjector::press(uint16_t scan) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (!m_impl->display)
        return;
    if (m_impl->fakeKey(scan, true))
        m_impl->held.pressed(scan);
}

void XTestKeyInjector::release(uint16_t scan) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (!m_impl->display)
        return;
    m_impl->fakeKey(scan, false);
    m_impl->held.released(scan);
}

int XTestKeyInjector::keycodeForScan(uint16_t scan) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->display ? m_impl->keycode(scan) : 0;
}

WindowRef XTestKeyInjector::findWindow(const std::string& title) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (!m_impl->display)
        return 0;
    return m_impl->find(DefaultRootWindow(m_impl->display), title, 0);
}

void XTestKeyInjector::postChar(WindowRef window, uint8_t latin1) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Display* display = m_impl->display;
    if (!display || window == 0)
        return;
    const KeySym keysym = keysymForLatin1(latin1);
    const KeyCode keycode = keysym ? XKeysymToKeycode(display, keysym) : 0;
    unsigned state = 0;
    bool typeable = keycode != 0;
    if (typeable) {
        int perKeycode = 0;
        KeySym* symbols = XGetKeyboardMapping(display, keycode, 1, &perKeycode);
        if (symbols && perKeycode > 0 && symbols[0] == keysym)
            state = 0;
        else if (symbols && perKeycode > 1 && symbols[1] == keysym)
            state = ShiftMask;
        else
            typeable = false; // only on a level that needs more than Shift
        if (symbols)
            XFree(symbols);
    }
    if (!typeable) {
        logMessage(LOG_DEBUG, "XTestKeyInjector: character 0x%02x has no key on this keyboard; not posted",
                   latin1);
        return;
    }
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.subwindow = None;
    event.time = CurrentTime;
    event.x = event.y = event.x_root = event.y_root = 1;
    event.same_screen = True;
    event.keycode = keycode;
    event.state = state;
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

KeyInjector& systemKeyInjector() {
    static XTestKeyInjector injector;
    return injector;
}

} // namespace Zuvion
