#include "platform/TtyLine.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace Zuvion {

namespace {

template <typename Change> bool changeLine(int fd, Change change) {
    struct termios2 settings {};
    if (::ioctl(fd, TCGETS2, &settings) != 0)
        return false;
    change(settings);
    return ::ioctl(fd, TCSETS2, &settings) == 0;
}

} // namespace

bool setRawLine(int fd) {
    return changeLine(fd, [](struct termios2& t) {
        t.c_iflag &=
            ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
        t.c_oflag &= ~tcflag_t(OPOST);
        t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CREAD | CLOCAL;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
    });
}

bool setLineRate(int fd, int baud, int& readBack) {
    if (baud <= 0) {
        errno = EINVAL;
        return false;
    }
    const bool set = changeLine(fd, [baud](struct termios2& t) {
        t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
        t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
        t.c_ispeed = speed_t(baud);
        t.c_ospeed = speed_t(baud);
    });
    struct termios2 taken {};
    if (!set || ::ioctl(fd, TCGETS2, &taken) != 0)
        return false;
    readBack = int(taken.c_ospeed);
    return true;
}

bool setNoFlowControl(int fd) {
    return changeLine(fd, [](struct termios2& t) {
        t.c_cflag &= ~tcflag_t(CRTSCTS);
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    });
}

} // namespace Zuvion
