#include "model/ZuvProfile.h"
#include "foundation/numeric/ZuvVariant.h"
#include "input/CompositeInputDevice.h"

#include <gtest/gtest.h>

#include <set>

using namespace Zuvion;

namespace {

// A child that owns the ids it was given, records what it was asked and
// counts its own destruction.
class FakeInput : public InputDevice {
public:
    FakeInput(std::vector<int> newIds, std::vector<std::string>& calls, std::string name, int& deleted)
        : m_newIds(std::move(newIds)), m_calls(calls), m_name(std::move(name)), m_deleted(deleted) {}
    ~FakeInput() override { ++m_deleted; }

    int count() override { return static_cast<int>(m_newIds.size() + m_open.size()); }
    int nextNewDevice() override {
        m_calls.push_back(m_name + ".next");
        if (m_newIds.empty())
            return NO_DEVICE;
        const int id = m_newIds.front();
        m_newIds.erase(m_newIds.begin());
        m_open.insert(id);
        return id;
    }
    void close(int id) override {
        m_calls.push_back(m_name + ".close " + std::to_string(id));
        m_open.erase(id);
    }
    int read(int id, Matrix<double>**) override {
        m_calls.push_back(m_name + ".read " + std::to_string(id));
        return INPUT_READ_ENDED;
    }
    int samplingRate(int, int* rate) override { return *rate = 128, 0; }
    int signalStatus(int, int* level) override { return *level = 77, 0; }
    int channelList(int, std::vector<int>* types) override { return types->push_back(5), 4; }
    int deviceInfo(int, std::string* text) override { return *text = m_name, 0; }
    int userHint(int, ZuvProfile** profile) override { return *profile = &m_hint, 0; }
    bool owns(int id) override { return m_open.count(id) > 0; }
    bool executeInputDeviceCommand(int id, const std::string& command, ZuvVariant* result) override {
        m_calls.push_back(m_name + ".command " + std::to_string(id) + " " + command);
        *result = ZuvVariant(7);
        return true;
    }
    HashTableProfile m_hint;

private:
    std::vector<int> m_newIds;
    std::set<int> m_open;
    std::vector<std::string>& m_calls;
    std::string m_name;
    int& m_deleted;
};

} // namespace

TEST(CompositeInputDevice, EmptyCompositeAnswersForNoDevice) {
    CompositeInputDevice composite;
    Matrix<double>* frame = nullptr;
    int value = -1;
    std::string text = "kept";
    EXPECT_EQ(composite.count(), 0);
    EXPECT_EQ(composite.nextNewDevice(), NO_DEVICE);
    EXPECT_EQ(composite.read(3, &frame), INPUT_READ_NOT_OWNED);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(composite.samplingRate(3, &value), 1);
    EXPECT_EQ(composite.signalStatus(3, &value), 1);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(composite.channelList(3, nullptr), 1);
    EXPECT_EQ(composite.deviceInfo(3, &text), 1);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(composite.userHint(3, nullptr), 1);
    EXPECT_FALSE(composite.owns(3));
    EXPECT_FALSE(composite.executeInputDeviceCommand(3, "spd,1", nullptr));
    composite.close(3);
    composite.addDevice(nullptr); // ignored
    EXPECT_EQ(composite.count(), 0);
}

TEST(CompositeInputDevice, ForwardsToChildrenInOrderAndToTheOwner) {
    std::vector<std::string> calls;
    int deleted = 0;
    {
        CompositeInputDevice composite;
        composite.addDevice(new FakeInput({}, calls, "a", deleted));
        composite.addDevice(new FakeInput({21, 22}, calls, "b", deleted));
        EXPECT_EQ(composite.count(), 2);

        EXPECT_EQ(composite.nextNewDevice(), 21);
        EXPECT_EQ(composite.nextNewDevice(), 22);
        EXPECT_EQ(calls, (std::vector<std::string>{"a.next", "b.next", "a.next", "b.next"}));
        calls.clear();

        Matrix<double>* frame = nullptr;
        EXPECT_EQ(composite.read(22, &frame), INPUT_READ_ENDED); // passed on unchanged
        ZuvVariant result(1.5);
        EXPECT_TRUE(composite.executeInputDeviceCommand(21, "spd,2", &result));
        EXPECT_EQ(result.type(), ZuvVariant::Type::Int);
        EXPECT_EQ(result.toInt(), 7);
        composite.close(99); // nobody's
        composite.close(21);
        EXPECT_EQ(calls, (std::vector<std::string>{"b.read 22", "b.command 21 spd,2", "b.close 21"}));
        EXPECT_FALSE(composite.owns(21));
        EXPECT_TRUE(composite.owns(22));

        int value = 0;
        std::string text;
        std::vector<int> types;
        EXPECT_EQ(composite.signalStatus(22, &value), 0);
        EXPECT_EQ(value, 77);
        EXPECT_EQ(composite.deviceInfo(22, &text), 0);
        EXPECT_EQ(text, "b");
        EXPECT_EQ(composite.channelList(22, &types), 4);
        ZuvProfile* hint = nullptr;
        EXPECT_EQ(composite.userHint(22, &hint), 0);
        EXPECT_NE(hint, nullptr);
        EXPECT_EQ(composite.nextNewDevice(), NO_DEVICE);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 2);
}

TEST(InputDevice, DeviceIdsAreFreshAndNeverNone) {
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int id = newDeviceId();
        EXPECT_NE(id, NO_DEVICE);
        EXPECT_TRUE(seen.insert(id).second);
    }
}

TEST(InputDevice, InformationValuesLoseSeparatorsAndControlCharacters) {
    EXPECT_EQ(cleanDeviceInfoValue("SN:12,34\t\x01\x7f-x y"), "SN1234-x y");
    EXPECT_EQ(cleanDeviceInfoValue("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9"); // UTF-8 stays
}
