// A receiver that is plugged in but cannot be opened (no access, a port
// another program holds, a claimed interface, a refused baud rate), that
// turns out to be a receiver open already, or that opens and is lost at its
// first read, on each scripted backend: the acquisition loop asks for new
// devices on every pass, yet the receiver is tried only now and then and its
// failure is said once.

#include "BridgeTestReceivers.h"
#include "HidTestReceivers.h"

#include "input/ChannelTypes.h"
#include "input/ConsumerDongleStream.h"
#include "input/HidDongleStream.h"
#include "input/RawUsbStream.h"
#include "support/CapturedLog.h"
#include "support/VendorUsbFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Zuvion;
using namespace ZuvTest;

namespace {

// One stream with a receiver that opens and one that does not.
struct Rig {
    virtual ~Rig() = default;
    virtual InputDevice& stream() = 0;
    virtual ManualClock& clock() = 0;
    // Opens asked of the backend for the receiver that does not open.
    virtual int attempts() = 0;
    virtual int enumerations() = 0;
    // From now on the receiver can be opened as a new device.
    virtual void mend() = 0;
    // The receiver leaves the list, and comes back as it was.
    virtual void unplug() = 0;
    virtual void replug() = 0;
    // The receiver that opens (listed first) leaves the list, or comes back.
    virtual void plugGood(bool plugged) = 0;
    virtual int goodAttempts() = 0;
    // From now on the lists are taken again only when they are old, not when
    // a receiver comes or goes.
    virtual void withoutNotifications() = 0;
    std::string bad;       // its name, as the log says it
    std::string good;      // the name of the one that opens
    std::vector<int> open; // the devices acquire() holds open
};

struct HidRig : Rig {
    explicit HidRig(std::function<void(HidStandInDevice&, bool)> fault) : m_fault(std::move(fault)) {
        bad = "/dev/hidraw1";
        good = "/dev/hidraw0";
        plugGood(true);
        device = rx.device(bad, L"BAD");
        m_fault(device, true);
        rx.backend.plug(device);
    }
    InputDevice& stream() override { return dongles; }
    ManualClock& clock() override { return rx.clock; }
    int attempts() override { return rx.backend.openAttempts(bad); }
    int enumerations() override { return rx.backend.enumerations(); }
    void mend() override {
        m_fault(device, false);
        rx.backend.plug(device);
    }
    void unplug() override { rx.backend.unplug(bad); }
    void replug() override { rx.backend.plug(device); }
    void plugGood(bool plugged) override {
        if (plugged)
            rx.plug(good, L"GOOD");
        else
            rx.backend.unplug(good);
    }
    int goodAttempts() override { return rx.backend.openAttempts(good); }
    void withoutNotifications() override { rx.backend.setNotifications(false); }
    TestReceivers rx;
    ZuvDongleStream dongles{RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{3, 0, 0}, rx.context};
    HidStandInDevice device;

private:
    std::function<void(HidStandInDevice&, bool)> m_fault;
};

struct BridgeRig : Rig {
    explicit BridgeRig(std::function<void(SerialBridgeStandInDevice&, bool)> fault)
        : m_fault(std::move(fault)) {
        bad = "/dev/ttyUSB1";
        good = "/dev/ttyUSB0";
        plugGood(true);
        device = TestBridges::device(bad, BRIDGE_PRODUCT_30, "BAD");
        m_fault(device, true);
        rx.backend.plug(device);
    }
    InputDevice& stream() override { return dongles; }
    ManualClock& clock() override { return rx.clock; }
    int attempts() override { return rx.backend.openAttempts(bad); }
    int enumerations() override { return rx.backend.enumerations(); }
    void mend() override {
        m_fault(device, false);
        rx.backend.setDevice(device);
    }
    void unplug() override { rx.backend.unplug(bad); }
    void replug() override { rx.backend.plug(device); }
    void plugGood(bool plugged) override {
        if (plugged)
            rx.plug(good, BRIDGE_PRODUCT_30, "GOOD");
        else
            rx.backend.unplug(good);
    }
    int goodAttempts() override { return rx.backend.openAttempts(good); }
    void withoutNotifications() override { rx.backend.setNotifications(false); }
    TestBridges rx;
    Consumer30DongleStream dongles{RECEIVER_EEG_SCALE, 1.0, ReceiverHardware{5, 0, 0}, rx.context};
    SerialBridgeStandInDevice device;

private:
    std::function<void(SerialBridgeStandInDevice&, bool)> m_fault;
};

struct RawRig : Rig {
    explicit RawRig(std::function<void(VendorUsbStandInDevice&, bool)> fault) : m_fault(std::move(fault)) {
        bad = "1-2";
        good = "1-1";
        plugGood(true);
        device = rawReceiverDevice(bad, u"BAD", 6);
        m_fault(device, true);
        backend.plug(device);
    }
    InputDevice& stream() override { return raw; }
    ManualClock& clock() override { return m_clock; }
    int attempts() override { return backend.openAttempts(bad); }
    int enumerations() override { return backend.listings(); }
    void mend() override {
        m_fault(device, false);
        backend.plug(device);
    }
    void unplug() override { backend.unplug(bad); }
    void replug() override { backend.plug(device); }
    void plugGood(bool plugged) override {
        if (plugged)
            backend.plug(rawReceiverDevice(good, u"GOOD"));
        else
            backend.unplug(good);
    }
    int goodAttempts() override { return backend.openAttempts(good); }
    void withoutNotifications() override { backend.setNotifications(false); }
    ManualClock m_clock{20000};
    VendorUsbStandInBackend backend{m_clock};
    RawUsbStream raw{RAW_USB_EEG_SCALE, 1.0,
                     std::make_shared<const RawUsbReceiverContext>(RawUsbReceiverContext{
                         backend, HidReceiverIds{{{RAW_VENDOR, RAW_PRODUCT}}}, m_clock})};
    VendorUsbStandInDevice device;

private:
    std::function<void(VendorUsbStandInDevice&, bool)> m_fault;
};

// What the acquisition loop asks of its input for ms of time, a pass every
// 10 ms; answers the devices it announced.
int poll(Rig& rig, int64_t ms, int announced = 0) {
    for (int64_t t = 0; t < ms; t += 10) {
        while (announced < rig.stream().count()) {
            if (rig.stream().nextNewDevice() == NO_DEVICE)
                break;
            ++announced;
        }
        rig.clock().advanceMs(10);
    }
    return announced;
}

// The whole acquisition loop for ms of time on the rig's clock (reads that
// wait move it too), a pass every 10 ms: beforePass, the new devices, then
// one read of each open device, closing one whose read fails. Answers the
// devices announced.
int acquire(Rig& rig, int64_t ms, const std::function<void()>& beforePass = nullptr) {
    int announced = 0;
    std::vector<int>& open = rig.open;
    const int64_t end = rig.clock().nowMs() + ms;
    do {
        if (beforePass)
            beforePass();
        while (int(open.size()) < rig.stream().count()) {
            const int id = rig.stream().nextNewDevice();
            if (id == NO_DEVICE)
                break;
            open.push_back(id);
            ++announced;
        }
        for (auto it = open.begin(); it != open.end();) {
            Matrix<double>* frame = nullptr;
            const int result = rig.stream().read(*it, &frame);
            delete frame;
            if (result == INPUT_READ_DATA || result == INPUT_READ_NOTHING_YET) {
                ++it;
                continue;
            }
            rig.stream().close(*it);
            it = open.erase(it);
        }
        rig.clock().advanceMs(10);
    } while (rig.clock().nowMs() < end);
    return announced;
}

// Lines of information, warning or error level that name the receiver.
int linesAbout(const std::string& log, const std::string& name) {
    std::istringstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(name) != std::string::npos && line.find(" D ") == std::string::npos)
            ++n;
    return n;
}

struct Case {
    const char* what;
    std::function<std::unique_ptr<Rig>()> make;
};

const Case CASES[] = {
    {"HID: no access",
     [] { return std::make_unique<HidRig>([](HidStandInDevice& d, bool on) { d.failOpen = on; }); }},
    {"HID: the serial of an open receiver",
     [] {
         return std::make_unique<HidRig>(
             [](HidStandInDevice& d, bool on) { d.info.serialNumber = on ? L"GOOD" : L"MENDED"; });
     }},
    {"bridge: the port is held",
     [] {
         return std::make_unique<BridgeRig>([](SerialBridgeStandInDevice& d, bool on) { d.failOpen = on; });
     }},
    {"bridge: the baud rate is refused",
     [] {
         return std::make_unique<BridgeRig>(
             [](SerialBridgeStandInDevice& d, bool on) { d.failBaudRate = on; });
     }},
    {"raw USB: no access",
     [] { return std::make_unique<RawRig>([](VendorUsbStandInDevice& d, bool on) { d.failOpen = on; }); }},
    {"raw USB: the interface is claimed",
     [] { return std::make_unique<RawRig>([](VendorUsbStandInDevice& d, bool on) { d.failClaim = on; }); }},
};

// The second receiver opens and is lost at its first read.
const Case LOST_AT_ONCE[] = {
    {"HID",
     [] { return std::make_unique<HidRig>([](HidStandInDevice& d, bool on) { d.lostAtFirstRead = on; }); }},
    {"bridge",
     [] {
         return std::make_unique<BridgeRig>(
             [](SerialBridgeStandInDevice& d, bool on) { d.lostAtFirstRead = on; });
     }},
    {"raw USB",
     [] {
         return std::make_unique<RawRig>([](VendorUsbStandInDevice& d, bool on) { d.lostAtFirstRead = on; });
     }},
};

// Both receivers open.
const Case FAULTLESS[] = {
    {"HID", [] { return std::make_unique<HidRig>([](HidStandInDevice&, bool) {}); }},
    {"bridge", [] { return std::make_unique<BridgeRig>([](SerialBridgeStandInDevice&, bool) {}); }},
    {"raw USB", [] { return std::make_unique<RawRig>([](VendorUsbStandInDevice&, bool) {}); }},
};

} // namespace

TEST(ReceiverRetries, AReceiverThatCannotBeOpenedIsTriedNowAndThenAndSaidOnce) {
    for (const Case& c : CASES) {
        const std::unique_ptr<Rig> rig = c.make();
        int announced = 0;
        int enumerations = 0;
        const std::string log = logged([&] {
            const int before = rig->enumerations();
            announced = poll(*rig, 10000);
            enumerations = rig->enumerations() - before;
        });
        EXPECT_EQ(announced, 1) << c.what << ": the receiver that opens is announced";
        EXPECT_GE(rig->attempts(), 2) << c.what << ": it is tried again";
        EXPECT_LE(rig->attempts(), 5) << c.what;
        EXPECT_LE(enumerations, 60) << c.what << ": listings in 10 s";
        EXPECT_GE(linesAbout(log, rig->bad), 1) << c.what << ": the failure is said";
        EXPECT_LE(linesAbout(log, rig->bad), 2) << c.what << ": and not again\n" << log.substr(0, 3000);

        // Mended, it becomes a device within a few seconds, and nothing is
        // tried after that.
        rig->mend();
        announced = poll(*rig, 5000, announced);
        EXPECT_EQ(announced, 2) << c.what;
        const int attempts = rig->attempts();
        EXPECT_EQ(poll(*rig, 10000, announced), 2) << c.what;
        EXPECT_EQ(rig->attempts(), attempts) << c.what;
    }
}

TEST(ReceiverRetries, AnotherReceiverArrivingIsOpenedAtOnceWhileAFailedOneKeepsItsWait) {
    HidRig rig([](HidStandInDevice& d, bool on) { d.failOpen = on; });
    ASSERT_EQ(poll(rig, 2000), 1);
    const int attempts = rig.attempts();
    rig.rx.plug("/dev/hidraw2", L"THIRD");
    EXPECT_EQ(poll(rig, 10, 1), 2);
    EXPECT_EQ(rig.attempts(), attempts);
}

TEST(ReceiverRetries, AReceiverLostAtItsFirstReadIsOpenedNowAndThenAndSaidOnceUntilReplugged) {
    for (const Case& c : LOST_AT_ONCE) {
        const std::unique_ptr<Rig> rig = c.make();
        int announced = 0;
        const std::string log = logged([&] { announced = acquire(*rig, 10000); });
        // Opened at 0, 1, 3 and 7 s, as one that cannot be opened is tried.
        EXPECT_GE(rig->attempts(), 3) << c.what;
        EXPECT_LE(rig->attempts(), 5) << c.what;
        EXPECT_EQ(announced, rig->attempts() + 1)
            << c.what << ": every open became a device, and the good one";
        EXPECT_EQ(linesAbout(log, rig->bad), 1) << c.what << "\n" << log.substr(0, 3000);

        // Unplugged and plugged in again, it is opened at once.
        rig->unplug();
        acquire(*rig, 10);
        const int attempts = rig->attempts();
        rig->replug();
        acquire(*rig, 10);
        EXPECT_EQ(rig->attempts(), attempts + 1) << c.what;
    }
}

TEST(ReceiverRetries, AReceiverLostAtItsFirstReadKeepsItsWaitWhileANeighbourComesAndGoes) {
    for (const Case& c : LOST_AT_ONCE) {
        const std::unique_ptr<Rig> rig = c.make();
        bool plugged = true;
        int comebacks = 0;
        const std::string log = logged([&] {
            acquire(*rig, 10000, [&] {
                plugged = !plugged;
                comebacks += plugged ? 1 : 0;
                rig->plugGood(plugged);
            });
        });
        // Opened at 0, 1, 3 and 7 s, as when it is alone.
        EXPECT_GE(rig->attempts(), 3) << c.what;
        EXPECT_LE(rig->attempts(), 5) << c.what;
        EXPECT_EQ(linesAbout(log, rig->bad), 1) << c.what << "\n" << log.substr(0, 3000);
        // The neighbour, unplugged before each return, was opened each time.
        EXPECT_GT(comebacks, 100) << c.what;
        EXPECT_EQ(rig->goodAttempts(), comebacks) << c.what;
    }
}

TEST(ReceiverRetries, AReceiverThatLeftSinceTheListWasTakenIsNotOpenedUnderAnothersName) {
    for (const Case& c : FAULTLESS) {
        const std::unique_ptr<Rig> rig = c.make();
        rig->withoutNotifications();
        ASSERT_EQ(rig->stream().count(), 2) << c.what;
        // The first receiver leaves; the stream's list holds it until it is
        // taken again.
        rig->plugGood(false);
        std::string info;
        const std::string log = logged([&] {
            const int id = rig->stream().nextNewDevice();
            ASSERT_EQ(rig->stream().deviceInfo(id, &info), 0) << c.what;
            // Open under its own name, it is not tried again.
            EXPECT_EQ(rig->stream().nextNewDevice(), NO_DEVICE) << c.what;
        });
        EXPECT_NE(info.find("serialNumber:BAD"), std::string::npos) << c.what << ": " << info;
        EXPECT_EQ(rig->attempts(), 1) << c.what;
        EXPECT_EQ(linesAbout(log, rig->bad), 0) << c.what << "\n" << log;
    }
}
