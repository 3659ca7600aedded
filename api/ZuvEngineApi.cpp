// The connection and event functions of the engine API and the
// process-wide engine they manage.

#include "api/ZuvEngineApi.h"

#include "engine/ZuvEngine.h"
#include "api/ApiGuard.h"
#include "api/EngineApiTestSeam.h"
#include "api/ZuvEngineProxy.h"
#include "assembly/EngineAssembly.h"
#include "model/ProfileManager.h"
#include "model/ZuvEngineEvent.h"
#include "foundation/Log.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

using namespace Zuvion;
using Zuvion::api::engineCall;
using Zuvion::api::guarded;
using Zuvion::api::guardedNew;
using Zuvion::api::localCall;

namespace {

// The API is called from one thread at a time, so the engine needs no lock.
std::unique_ptr<ZuvEngine> theEngine;
bool isRemote = false; // theEngine holds a ZuvEngineProxy
LocalEngineFactory localEngineFactory;

constexpr unsigned int HIGHEST_PORT = 65535;

std::unique_ptr<ZuvEngine> buildLocalEngine() {
    if (localEngineFactory)
        return localEngineFactory();
    return assembleEngine();
}

// Stops or disconnects the engine and deletes it. A failure leaves the
// engine in place.
int disconnectEngine() {
    if (!theEngine)
        return ZE_NO_ENGINE;
    if (isRemote) {
        static_cast<ZuvEngineProxy&>(*theEngine).disconnect();
        isRemote = false;
    } else {
        theEngine->stop();
    }
    theEngine.reset();
    return ZE_SUCCESS;
}

} // namespace

namespace Zuvion {

void setLocalEngineFactory(LocalEngineFactory factory) {
    localEngineFactory = std::move(factory);
}

ZuvEngineInterface* getEngineInstance() {
    return theEngine.get();
}

namespace api {

ZuvEngine* connectedEngine() {
    return theEngine.get();
}

void logFailure(const std::exception& e, const char* function) noexcept {
    try {
        logException(e, function);
    } catch (...) {
        // The log itself failed; nothing is left to tell.
    }
}

void logUnknownFailure(const char* function) noexcept {
    try {
        logUnknownException(function);
    } catch (...) {
    }
}

} // namespace api
} // namespace Zuvion

int ZE_EngineConnect(void) {
    return guarded("ZE_EngineConnect", [] {
        // An engine left connected would keep running, unreachable, with
        // the receiver open.
        if (theEngine) {
            const int code = disconnectEngine();
            if (code != ZE_SUCCESS)
                return code;
        }
        std::unique_ptr<ZuvEngine> engine = buildLocalEngine();
        theEngine = std::move(engine);
        isRemote = false;
        theEngine->start();
        return static_cast<int>(ZE_SUCCESS);
    });
}

int ZE_EngineRemoteConnect(const char* host, unsigned int port) {
    return guarded("ZE_EngineRemoteConnect", [&] {
        if (!host)
            return static_cast<int>(ZE_INVALID_ARGUMENT);
        // The resolver would wrap a port beyond 16 bits (70000 to 4464) and
        // connect somewhere the caller never named.
        if (port == 0 || port > HIGHEST_PORT)
            return static_cast<int>(ZE_REMOTE_CONNECT_FAILED);
        if (theEngine) {
            const int code = disconnectEngine();
            if (code != ZE_SUCCESS)
                return code;
        }
        BoostProfileManager manager;
        theEngine = std::make_unique<ZuvEngineProxy>(manager);
        isRemote = true;
        if (static_cast<ZuvEngineProxy&>(*theEngine).connect(host, std::to_string(port)))
            return static_cast<int>(ZE_SUCCESS);
        theEngine.reset();
        isRemote = false;
        return static_cast<int>(ZE_REMOTE_CONNECT_FAILED);
    });
}

int ZE_EngineDisconnect(void) {
    return guarded("ZE_EngineDisconnect", [] { return disconnectEngine(); });
}

int ZE_EngineGetNextEvent(ZuvEngineEventHandle event) {
    return engineCall(
        "ZE_EngineGetNextEvent",
        [&](ZuvEngine& engine) {
            return static_cast<int>(engine.popOutputEvent(*event) ? ZE_SUCCESS : ZE_NO_EVENT_PENDING);
        },
        event);
}

ZuvEngineEventHandle ZE_ZuvEngineEventCreate(void) {
    return guardedNew<ZuvEngineEvent>("ZE_ZuvEngineEventCreate", [] { return new ZuvEngineEvent; });
}

void ZE_ZuvEngineEventFree(ZuvEngineEventHandle event) {
    delete event;
}

ZuvEngineEventHandle ZE_ProfileEventCreate(void) {
    return guardedNew<ZuvEngineEvent>("ZE_ProfileEventCreate", [] {
        auto event = std::make_unique<ZuvEngineEvent>();
        event->setProfile(ZE_DEFAULT_PROFILE_USER, std::string());
        return event.release();
    });
}

int ZE_ZuvEngineEventGetType(ZuvEngineEventHandle event) {
    return event ? event->getType() : ZE_UNKNOWN_EVENT;
}

int ZE_MentrixEventGetType(ZuvEngineEventHandle event) {
    return event ? event->getMentrixEvent() : ZE_MENTRIX_NO_EVENT;
}

int ZE_FaciorEventGetType(ZuvEngineEventHandle event) {
    return event ? event->getFaciorEvent() : ZE_FACIOR_NO_EVENT;
}

int ZE_ZuvEngineEventGetUserId(ZuvEngineEventHandle event, int* userId) {
    return localCall(
        "ZE_ZuvEngineEventGetUserId",
        [&]() -> int {
            const int type = event->getType();
            if (type != ZE_PRELOADED_PROFILE && (type & ZE_USER_EVENT_MASK) == 0)
                return ZE_INVALID_ARGUMENT;
            if (type == ZE_PROFILE_EVENT && event->getUserId() == ZE_DEFAULT_PROFILE_USER)
                return ZE_DEFAULT_PROFILE_HAS_NO_USER;
            *userId = static_cast<int>(event->getUserId());
            return ZE_SUCCESS;
        },
        event, userId);
}

int ZE_ZuvEngineEventGetZuvState(ZuvEngineEventHandle event, ZuvStateHandle state) {
    return localCall(
        "ZE_ZuvEngineEventGetZuvState",
        [&]() -> int {
            const ZuvState* payload = event->getType() == ZE_STATE_UPDATED ? event->getZuvState() : nullptr;
            if (!payload)
                return ZE_INVALID_ARGUMENT;
            std::memcpy(state, payload, sizeof(ZuvState));
            return ZE_SUCCESS;
        },
        event, state);
}
