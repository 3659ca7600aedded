#pragma once
// One QApplication for the whole test program, made on first use and kept
// until the process ends. A virtual X server resets when its last client
// leaves, and a client that connects during the reset is refused: a fresh
// application per test would race that reset, so the connection stays. The
// first use also waits (up to 5 s) until the display accepts clients, in
// case the previous test program has just left it and the server resets.
// What a test changes of the application is put back after it
// (ApplicationState.h).

#include "support/ApplicationState.h"

#include <QApplication>
#include <QThread>

#include <cstdlib>

// From Xlib, declared here so that its macros stay out of the tests.
extern "C" {
struct _XDisplay;
_XDisplay* XOpenDisplay(const char* name);
int XCloseDisplay(_XDisplay* display);
}

namespace ZuvTest {

// A connection to the display once it accepts clients (null without a
// display or after 5 s). Held while the application connects, so that the
// server cannot reset in between.
inline _XDisplay* openDisplayWhenReady() {
    if (!std::getenv("DISPLAY"))
        return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (_XDisplay* display = XOpenDisplay(nullptr))
            return display;
        QThread::msleep(50);
    }
    return nullptr;
}

inline QApplication& sharedGuiApplication() {
    static int argc = 1;
    static char name[] = "zuvtest";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        _XDisplay* held = openDisplayWhenReady();
        auto* made = new QApplication(argc, argv);
        if (held)
            XCloseDisplay(held);
        ApplicationStateGuard::remember();
        return made;
    }();
    return *app;
}

} // namespace ZuvTest
