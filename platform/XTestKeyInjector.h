#pragma once
// The X backend of the key-injection layer. Key presses go through XTEST as
// physical keys: a scan code becomes the Linux input key code of the same
// key, and the X keycode is that code + 8, as Xorg and Xvfb number their keys
// (checked when the connection opens; on a server that numbers them
// otherwise, the key is looked up by its US-layout symbol). So a scan code
// keeps its meaning, the physical key, and the server's layout chooses the
// character. X may auto-repeat a key held this way; the server's keyboard
// settings are left alone.
//
// Windows are found by their exact _NET_WM_NAME (else WM_NAME) anywhere in
// the window tree. Characters are posted as a synthetic key press and
// release sent to the window, with Shift when the character needs it;
// programs that ignore synthetic events will not see them.
//
// The backend has its own connection, used under its own lock, so the GUI
// thread and the key-emulation thread may both call it.

#include "platform/KeyInjector.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zuvion {

class XTestKeyInjector final : public KeyInjector {
public:
    // Connects to `displayName` (null: $DISPLAY). Without a display or
    // without XTEST it sends nothing and says so in one log line.
    explicit XTestKeyInjector(const char* displayName = nullptr);
    // Lets go of every key it still holds, then closes the connection.
    ~XTestKeyInjector() override;
    XTestKeyInjector(const XTestKeyInjector&) = delete;
    XTestKeyInjector& operator=(const XTestKeyInjector&) = delete;

    bool isAvailable() const;

    void press(uint16_t scan) override;
    void release(uint16_t scan) override;
    WindowRef findWindow(const std::string& title) override;
    // A character with no key in the server's keymap is skipped (a debug
    // line says which).
    void postChar(WindowRef window, uint8_t latin1) override;

    // The X keycode that a scan code presses; 0 for none.
    int keycodeForScan(uint16_t scan) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The Linux input key code of the key a set-1 scan code names: 0x01-0x58 are
// the same numbers; E0 keys (0x80 added) go through a table; 0 for none.
int linuxKeyCodeForScan(uint16_t scan);
// The symbol that the key with that Linux code types unshifted on a US
// keyboard (an X keysym); 0 for none.
unsigned long usKeysymForLinuxKey(int code);
// The X keysym of a Latin-1 character: the code itself for printable ones,
// the X function-key symbol for control characters (Tab, Return, ...).
unsigned long keysymForLatin1(uint8_t latin1);

} // namespace Zuvion
