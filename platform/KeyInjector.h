#pragma once
// The key-injection layer under ZuvKey: presses and releases of physical keys
// named by their PC scan code (set 1; keys behind the E0 prefix carry 0x80
// added), and characters posted to a window found by its title. The key
// logic (tables, order, hold and delay times) lives above this interface, so
// the same logic drives the X backend and the recording stand-in.

#include <cstdint>
#include <string>

namespace Zuvion {

// A window of the desktop (an X window id); 0 stands for none.
using WindowRef = unsigned long;

class KeyInjector {
public:
    virtual ~KeyInjector() = default;

    // A scan code that names no key (0, or a value such as 0x040C that is
    // no keyboard key) sends nothing. Callable from any thread.
    virtual void press(uint16_t scan) = 0;
    virtual void release(uint16_t scan) = 0;

    // The first window whose title is exactly `title` (UTF-8, case-sensitive,
    // any class); 0 when none has it.
    virtual WindowRef findWindow(const std::string& title) = 0;

    // Delivers one Latin-1 character to the window as typed input, without
    // waiting. Nothing happens for window 0 or a window that is gone.
    virtual void postChar(WindowRef window, uint8_t latin1) = 0;
};

// The X backend on the process's display, opened on first use and kept until
// the process ends (it then lets go of every key it still holds).
KeyInjector& systemKeyInjector();

} // namespace Zuvion
