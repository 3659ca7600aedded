#pragma once
// A real X client window for the tests that type through XTEST, on its own
// connection: it can take the input focus and reports the key events it
// receives. These tests run only on the virtual X server that scripts/test
// starts for them (it names that display in ZUV_XTEST_DISPLAY), so they never
// type into a developer's desktop.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ZuvTest {

inline bool onTestXServer() {
    const char* marked = std::getenv("ZUV_XTEST_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    return marked && display && *marked && std::strcmp(marked, display) == 0;
}

#define ZUV_SKIP_UNLESS_TEST_X_SERVER()                                                                      \
    do {                                                                                                     \
        if (!ZuvTest::onTestXServer())                                                                       \
            GTEST_SKIP() << "needs the virtual X server of scripts/test (ZUV_XTEST_DISPLAY == DISPLAY)";     \
    } while (0)

struct SeenKey {
    bool press = false;
    KeySym keysym = 0;  // of the key, unshifted
    unsigned state = 0; // modifiers down when it happened
    std::string text;   // what it types with those modifiers
    bool synthetic = false;
};

class XTestWindow {
public:
    // titleAsNetWmName false: the title goes into WM_NAME only, as Latin-1.
    explicit XTestWindow(const std::string& title, bool titleAsNetWmName = true) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            throw std::runtime_error("cannot open the X display");
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 200, 100, 0, 0, 0);
        XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        if (titleAsNetWmName) {
            XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False),
                            XInternAtom(m_display, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()),
                            static_cast<int>(title.size()));
        } else {
            XChangeProperty(m_display, m_window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()),
                            static_cast<int>(title.size()));
        }
        XMapWindow(m_display, m_window);
        XEvent event;
        do
            XWindowEvent(m_display, m_window, StructureNotifyMask, &event);
        while (event.type != MapNotify);
    }
    ~XTestWindow() {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    XTestWindow(const XTestWindow&) = delete;
    XTestWindow& operator=(const XTestWindow&) = delete;

    Window id() const { return m_window; }
    Display* display() const { return m_display; }

    void focus() {
        XSetInputFocus(m_display, m_window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }

    // The key events received, waiting up to timeoutMs until there are `count`.
    std::vector<SeenKey> waitForKeys(std::size_t count, int timeoutMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (m_seen.size() < count && std::chrono::steady_clock::now() < until) {
            if (!XPending(m_display)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type != KeyPress && event.type != KeyRelease)
                continue;
            SeenKey key;
            key.press = event.type == KeyPress;
            key.keysym = XLookupKeysym(&event.xkey, 0);
            key.state = event.xkey.state;
            key.synthetic = event.xkey.send_event;
            char text[16] = {};
            int length = XLookupString(&event.xkey, text, sizeof text - 1, nullptr, nullptr);
            key.text.assign(text, static_cast<std::size_t>(length > 0 ? length : 0));
            m_seen.push_back(key);
        }
        return m_seen;
    }

    // The text typed by the key presses received so far.
    std::string typed(std::size_t count, int timeoutMs) {
        std::string text;
        for (const SeenKey& key : waitForKeys(count, timeoutMs))
            if (key.press)
                text += key.text;
        return text;
    }

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    std::vector<SeenKey> m_seen;
};

// Whether the server has no key down, waiting up to timeoutMs for the
// releases of other connections to arrive.
inline bool noKeyDown(Display* display, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        char keys[32];
        XQueryKeymap(display, keys);
        bool any = false;
        for (char byte : keys)
            any = any || byte != 0;
        if (!any)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace ZuvTest
