#pragma once
// The wire wrapper of one request, reply or engine event: the object that one
// frame of the remote-event protocol carries.

#include "model/ZuvEvent.h"

namespace Zuvion {

struct ZuvEventPackage {
    ZuvEventPackage() = default;
    explicit ZuvEventPackage(ZuvEvent* sent) : kind(sent ? sent->kind() : 0), event(sent) {}

    int kind = 0;
    // Never owned by the package: when sending it is the caller's event; after
    // a read it is a new event that the receiver takes over, or null when the
    // kind is not one of a request (5), a reply (6) or an engine event (7).
    ZuvEvent* event = nullptr;
};

} // namespace Zuvion
