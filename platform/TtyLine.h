#pragma once
// Line settings of an open tty through the termios2 interface, which also
// takes rates outside the standard table (888888 and 625000 baud are not in
// it). Kept apart because its kernel header cannot be included beside
// <termios.h>. Each call answers false, with errno set, when the driver
// refuses.

namespace Zuvion {

// Raw 8N1: no echo, no line editing, no signals, no translation; modem
// control lines ignored; reads return what is there at once.
bool setRawLine(int fd);

// Sets both directions to baud and reads the rate back into readBack (what
// the driver took, which a bridge may round).
bool setLineRate(int fd, int baud, int& readBack);

// Neither hardware (RTS/CTS) nor software (XON/XOFF) flow control.
bool setNoFlowControl(int fd);

} // namespace Zuvion
