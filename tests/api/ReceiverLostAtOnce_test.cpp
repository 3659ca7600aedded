// A receiver that opens and is lost at its first read, on each stand-in
// backend, behind the ZE_ API. Over 10 s of driven time the engine opens it
// only as often as the back-off of a receiver that cannot be opened allows,
// builds one user for each open and ends it again, says so once in the log,
// and disconnects.

#include "tests/input/BridgeTestReceivers.h"
#include "tests/input/HidTestReceivers.h"

#include "api/EngineApiTestSeam.h"
#include "api/ZuvEngineApi.h"
#include "engine/ZuvEngine.h"
#include "input/ChannelTypes.h"
#include "input/ConsumerDongleStream.h"
#include "input/HidDongleStream.h"
#include "input/RawUsbStream.h"
#include "model/EngineErrorCodes.h"
#include "model/EngineEventTypes.h"
#include "model/ProfileManager.h"
#include "support/CapturedLog.h"
#include "support/DrivenSleeper.h"
#include "support/RecordingDetection.h"
#include "support/VendorUsbFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

constexpr std::chrono::milliseconds WAIT{30000};
constexpr int64_t DRIVEN_MS = 10000;

// One stand-in backend with the flaky receiver plugged in, on its clock.
struct Flaky {
    virtual ~Flaky() = default;
    virtual ManualClock& clock() = 0;
    // The engine's input over the backend.
    virtual std::unique_ptr<InputDevice> stream() = 0;
    virtual int attempts() = 0;
    std::string name; // as the log says it
};

// On the stand-in of a receivers fixture (TestReceivers, TestBridges).
template <typename Receivers> struct FlakyOn : Flaky {
    ManualClock& clock() override { return rx.clock; }
    int attempts() override { return rx.backend.openAttempts(name); }
    Receivers rx;
};

struct FlakyHid : FlakyOn<TestReceivers> {
    FlakyHid() {
        name = "/dev/hidraw0";
        HidStandInDevice device = rx.device(name, L"FLAKY");
        device.lostAtFirstRead = true;
        rx.backend.plug(device);
    }
    std::unique_ptr<InputDevice> stream() override {
        return std::make_unique<ZuvDongleStream>(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{3, 0, 0},
                                                 rx.context);
    }
};

struct FlakyBridge : FlakyOn<TestBridges> {
    FlakyBridge() {
        name = "/dev/ttyUSB0";
        SerialBridgeStandInDevice device = TestBridges::device(name, BRIDGE_PRODUCT_30, "FLAKY");
        device.lostAtFirstRead = true;
        rx.backend.plug(device);
    }
    std::unique_ptr<InputDevice> stream() override {
        return std::make_unique<Consumer30DongleStream>(RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{5, 0, 0},
                                                        rx.context);
    }
};

struct FlakyRawUsb : Flaky {
    FlakyRawUsb() {
        name = "1-1";
        VendorUsbStandInDevice device = rawReceiverDevice(name, u"FLAKY");
        device.lostAtFirstRead = true;
        backend.plug(device);
    }
    ManualClock& clock() override { return m_clock; }
    std::unique_ptr<InputDevice> stream() override {
        return std::make_unique<RawUsbStream>(
            RAW_USB_EEG_SCALE, 1.0,
            std::make_shared<const RawUsbReceiverContext>(
                RawUsbReceiverContext{backend, HidReceiverIds{{{RAW_VENDOR, RAW_PRODUCT}}}, m_clock}));
    }
    int attempts() override { return backend.openAttempts(name); }
    ManualClock m_clock{30000};
    VendorUsbStandInBackend backend{m_clock};
};

struct Arrivals {
    int added = 0;
    int removed = 0;
};

// Takes the output events through the API until `removed` users have gone;
// what arrived by then, or by the end of the wait.
Arrivals usersUntilRemoved(int removed) {
    Arrivals seen;
    ZuvEngineEventHandle event = ZE_ZuvEngineEventCreate();
    const auto deadline = std::chrono::steady_clock::now() + WAIT;
    while (seen.removed < removed && std::chrono::steady_clock::now() < deadline) {
        if (ZE_EngineGetNextEvent(event) != ZE_SUCCESS) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        seen.added += ZE_ZuvEngineEventGetType(event) == ZE_USER_ADDED ? 1 : 0;
        seen.removed += ZE_ZuvEngineEventGetType(event) == ZE_USER_REMOVED ? 1 : 0;
    }
    ZE_ZuvEngineEventFree(event);
    return seen;
}

// Lines of information, warning or error level that name the receiver.
int linesAbout(const std::string& log, const std::string& name) {
    int n = 0;
    for (std::size_t at = 0, end; at < log.size(); at = end + 1) {
        end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        n += line.find(name) != std::string::npos && line.find(" D ") == std::string::npos ? 1 : 0;
    }
    return n;
}

} // namespace

TEST(ReceiverLostAtOnce, IsOpenedAndAnnouncedOnlyAsTheBackOffAllowsOnEveryBackend) {
    const std::function<std::unique_ptr<Flaky>()> backends[] = {
        [] { return std::make_unique<FlakyHid>(); },
        [] { return std::make_unique<FlakyBridge>(); },
        [] { return std::make_unique<FlakyRawUsb>(); },
    };
    for (const auto& make : backends) {
        const std::unique_ptr<Flaky> flaky = make();
        DrivenSleeper sleeper(flaky->clock());
        sleeper.driveTo(flaky->clock().nowMs() + DRIVEN_MS);
        setLocalEngineFactory([&] {
            return std::make_unique<ZuvEngine>(
                flaky->stream(), std::make_unique<BoostProfileManager>(),
                std::make_unique<RecordingDetection>(std::make_shared<DetectionScript>()), flaky->clock(),
                &sleeper);
        });
        int attempts = 0;
        Arrivals users;
        const std::string log = logged([&] {
            ASSERT_EQ(ZE_EngineConnect(), ZE_SUCCESS);
            const bool driven = sleeper.waitHeld(WAIT);
            attempts = flaky->attempts();
            if (driven)
                users = usersUntilRemoved(attempts);
            sleeper.cancel();
            EXPECT_EQ(ZE_EngineDisconnect(), ZE_SUCCESS);
            ASSERT_TRUE(driven) << flaky->name << ": the loop never got to its next wait; " << attempts
                                << " open attempts";
        });
        setLocalEngineFactory(nullptr);

        // Opened at 0, 1, 3 and 7 s.
        EXPECT_GE(attempts, 3) << flaky->name;
        EXPECT_LE(attempts, 5) << flaky->name;
        EXPECT_EQ(users.added, attempts) << flaky->name << ": one user per open";
        EXPECT_EQ(users.removed, attempts) << flaky->name;
        EXPECT_EQ(linesAbout(log, flaky->name), 1) << flaky->name << "\n" << log.substr(0, 3000);
    }
}
