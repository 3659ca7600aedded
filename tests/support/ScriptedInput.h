#pragma once
// An input for tests of the code that polls inputs (the acquisition thread
// and the engine above it). Devices, their read answers and their signal
// levels are scripted; every call is recorded. The input and the test share
// one script, so the test keeps watching after the engine has deleted the
// input.
//
// The script is locked: the acquisition thread reads while the test writes.

#include "foundation/ZuvVariant.h"
#include "input/InputDevice.h"
#include "model/ZuvProfile.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZuvTest {

class InputScript {
public:
    // A device that the input offers from now on. channelAnswer is what
    // channelList answers (0, or INPUT_NO_CHANNEL_LIST for an invalid one).
    void addDevice(int id, std::vector<int> channels, int channelAnswer = 0,
                   std::string info = "serial:SN1") {
        std::lock_guard<std::mutex> lock(m_mutex);
        Device& device = m_devices[id];
        device.channels = std::move(channels);
        device.channelAnswer = channelAnswer;
        device.info = std::move(info);
        m_order.push_back(id);
    }
    // The profile handed out once with the device (the input's until then).
    void setHint(int id, std::unique_ptr<Zuvion::ZuvProfile> profile) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[id].hint = std::move(profile);
    }
    // Reads answer queued frames and results in order; with nothing queued,
    // the endless frame when there is one, else INPUT_READ_NOTHING_YET.
    void queueFrame(int id, const Zuvion::Matrix<double>& frame) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[id].reads.push_back({Zuvion::INPUT_READ_DATA, frame});
    }
    void queueResult(int id, int result) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[id].reads.push_back({result, Zuvion::Matrix<double>()});
    }
    void setEndlessFrame(int id, const Zuvion::Matrix<double>& frame) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[id].endless = std::make_unique<Zuvion::Matrix<double>>(frame);
    }
    // Every read of the device with nothing queued answers
    // INPUT_READ_ENDED, and once closed the device is offered again: a
    // receiver that opens and is lost at once, again and again.
    void setLostAtEveryRead(int id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[id].lostAtEveryRead = true;
    }
    // How often the device was handed out.
    int handedOut(int id) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_devices.find(id);
        return found == m_devices.end() ? 0 : found->second.handOuts;
    }
    void setReadThrows(int id, bool throws) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[id].readThrows = throws;
    }
    void setLevel(int id, int level) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_devices[id].level = level;
    }
    void setCommandAnswer(bool done) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commandAnswer = done;
    }

    int reads(int id) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_devices.find(id);
        return found == m_devices.end() ? 0 : found->second.readCount;
    }
    std::vector<int> closed() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_closed;
    }
    // "<id> <command>" for every command executed.
    std::vector<std::string> commands() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    bool inputDeleted() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_inputDeleted;
    }

private:
    friend class ScriptedInput;

    struct Read {
        int result;
        Zuvion::Matrix<double> frame;
    };
    struct Device {
        std::vector<int> channels;
        int channelAnswer = 0;
        std::string info;
        std::unique_ptr<Zuvion::ZuvProfile> hint;
        std::deque<Read> reads;
        std::unique_ptr<Zuvion::Matrix<double>> endless;
        bool readThrows = false;
        bool lostAtEveryRead = false;
        int handOuts = 0;
        int level = 128;
        int readCount = 0;
        bool handedOut = false;
        bool closed = false;
    };

    // The device if the input offers it (handed out and not closed).
    Device* open(int id) {
        auto found = m_devices.find(id);
        if (found == m_devices.end() || !found->second.handedOut || found->second.closed)
            return nullptr;
        return &found->second;
    }

    mutable std::mutex m_mutex; // guards everything below
    std::map<int, Device> m_devices;
    std::vector<int> m_order; // ids in the order added
    std::vector<int> m_closed;
    std::vector<std::string> m_commands;
    bool m_commandAnswer = true;
    bool m_inputDeleted = false;
};

class ScriptedInput : public Zuvion::InputDevice {
public:
    explicit ScriptedInput(std::shared_ptr<InputScript> script) : m_script(std::move(script)) {}
    ~ScriptedInput() override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        m_script->m_inputDeleted = true;
    }

    int count() override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        return static_cast<int>(std::count_if(m_script->m_devices.begin(), m_script->m_devices.end(),
                                              [](const auto& entry) { return !entry.second.closed; }));
    }
    int nextNewDevice() override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        for (int id : m_script->m_order) {
            InputScript::Device& device = m_script->m_devices[id];
            if (!device.handedOut && !device.closed) {
                device.handedOut = true;
                ++device.handOuts;
                return id;
            }
        }
        return Zuvion::NO_DEVICE;
    }
    void close(int id) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        if (InputScript::Device* device = m_script->open(id)) {
            device->closed = !device->lostAtEveryRead;
            device->handedOut = false;
            m_script->m_closed.push_back(id);
        }
    }
    int read(int id, Zuvion::Matrix<double>** frame) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        InputScript::Device* device = m_script->open(id);
        if (!device)
            return Zuvion::INPUT_READ_NOT_OWNED;
        ++device->readCount;
        if (device->readThrows)
            throw std::runtime_error("receiver unplugged on cue");
        if (device->reads.empty()) {
            if (device->lostAtEveryRead)
                return Zuvion::INPUT_READ_ENDED;
            if (!device->endless)
                return Zuvion::INPUT_READ_NOTHING_YET;
            *frame = new Zuvion::Matrix<double>(*device->endless);
            return Zuvion::INPUT_READ_DATA;
        }
        InputScript::Read next = std::move(device->reads.front());
        device->reads.pop_front();
        if (next.result == Zuvion::INPUT_READ_DATA)
            *frame = new Zuvion::Matrix<double>(next.frame);
        return next.result;
    }
    int samplingRate(int id, int* rate) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        if (!m_script->open(id))
            return 1;
        *rate = 128;
        return 0;
    }
    int signalStatus(int id, int* level) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        InputScript::Device* device = m_script->open(id);
        if (!device)
            return 1;
        *level = device->level;
        return 0;
    }
    int channelList(int id, std::vector<int>* types) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        InputScript::Device* device = m_script->open(id);
        if (!device)
            return 1;
        if (device->channelAnswer != 0)
            return device->channelAnswer;
        types->insert(types->end(), device->channels.begin(), device->channels.end());
        return 0;
    }
    int deviceInfo(int id, std::string* text) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        InputScript::Device* device = m_script->open(id);
        if (!device)
            return 1;
        *text = device->info;
        return 0;
    }
    int userHint(int id, Zuvion::ZuvProfile** profile) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        InputScript::Device* device = m_script->open(id);
        if (!device)
            return 1;
        *profile = device->hint.release();
        return 0;
    }
    bool owns(int id) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        return m_script->open(id) != nullptr;
    }
    bool executeInputDeviceCommand(int id, const std::string& command, Zuvion::ZuvVariant* result) override {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        m_script->m_commands.push_back(std::to_string(id) + " " + command);
        if (!m_script->m_commandAnswer || !m_script->open(id))
            return false;
        *result = Zuvion::ZuvVariant(1);
        return true;
    }

private:
    std::shared_ptr<InputScript> m_script;
};

} // namespace ZuvTest
