#pragma once
// How the remote-event server and client reach their owner from the I/O
// thread. A callback is copied under the object's lock and called outside it,
// so that the owner may call back into the object; whatever it throws is
// logged and contained, because no exception may leave an I/O handler.

#include "foundation/Log.h"
#include "foundation/ZuvThread.h"

#include <asio/io_context.hpp>

#include <exception>
#include <utility>

namespace Zuvion {

template <typename Callback> Callback copyUnderLock(ZuvMutex& lock, const Callback& callback) {
    ZuvMutexLocker locker(&lock);
    return callback;
}

template <typename Callback, typename... Args>
void callOwner(const Callback& callback, const char* context, Args&&... args) {
    try {
        if (callback)
            callback(std::forward<Args>(args)...);
    } catch (const std::exception& e) {
        logException(e, context);
    }
}

// Runs the I/O context until it is stopped; an exception that a handler let
// through is logged and the service goes on.
inline void runUntilStopped(asio::io_context& io, const char* context) {
    for (;;) {
        try {
            io.run();
            return;
        } catch (const std::exception& e) {
            logException(e, context);
        }
    }
}

} // namespace Zuvion
