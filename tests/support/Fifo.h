#pragma once
// A FIFO where a reader expects a file. A reader that opens it the plain way
// waits for a writer forever; finishesWithoutAWriter runs the reader on its
// own thread and, should it still be waiting after a generous limit, plays
// the writer, so that such a reader fails the test instead of hanging it.

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ZuvTest {

inline void makeFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot create the FIFO " + path);
}

// True when reader returned on its own; exceptions from it pass through.
inline bool finishesWithoutAWriter(const std::string& fifo, const std::function<void()>& reader) {
    std::future<void> done = std::async(std::launch::async, reader);
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        done.get();
        return true;
    }
    // Opening the write end releases a reader waiting in open; closing it
    // at once gives that reader an empty file.
    for (;;) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        if (done.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready)
            break;
    }
    done.get();
    return false;
}

} // namespace ZuvTest
