#include "input/ReceiverStream.h"

#include "input/ChannelTypes.h"
#include "model/HardwareConfig.h"

namespace Zuvion {

ReceiverHardware buildReceiverHardware() {
    const HardwareConfig& record = hardwareConfig();
    return ReceiverHardware{record.board, record.harness, record.mapping};
}

ReceiverStream::ReceiverStream(double eegScale, double gyroScale, const ReceiverHardware& hardware,
                               MillisecondClock& clock)
    : m_eegScale(eegScale), m_gyroScale(gyroScale), m_hardware(hardware), m_clock(clock),
      m_receivers("ReceiverStream", clock), m_readEndTicks(clock.nowMs()), m_readStartTicks(m_readEndTicks) {}

ReceiverStream::~ReceiverStream() = default;

int ReceiverStream::count() {
    if (!m_countingReceiver)
        m_countingReceiver = makeReceiver();
    const int attached = m_countingReceiver->receiverCount();
    m_receivers.listed(m_countingReceiver->listedNames(), attached);
    return attached;
}

int ReceiverStream::nextNewDevice() {
    const int attached = count();
    if (int(m_receivers.size()) >= attached)
        return NO_DEVICE;
    return m_receivers.openNew([this] { return makeReceiver(); },
                               [this](const std::wstring& serial) { return isSerialKnown(serial); });
}

void ReceiverStream::close(int id) {
    m_receivers.remove(id, [this] { count(); });
}

int ReceiverStream::read(int id, Matrix<double>** frame) {
    ReceiverDevice* receiver = findReceiver(id);
    if (!receiver)
        return INPUT_READ_NOT_OWNED;
    m_readStartTicks = m_clock.nowMs();
    if (!receiver->read(m_records, READ_TIMEOUT_MS))
        return INPUT_READ_ENDED;
    if (m_records.empty())
        return INPUT_READ_NOTHING_YET;
    std::unique_ptr<Matrix<double>> made = receiverFrame(m_records, m_hardware.board, m_eegScale, m_gyroScale,
                                                         m_readStartTicks - m_readEndTicks);
    if (!made)
        return INPUT_READ_NOTHING_YET;
    if (frame)
        *frame = made.release();
    m_readEndTicks = m_clock.nowMs();
    return INPUT_READ_DATA;
}

int ReceiverStream::samplingRate(int id, int* rate) {
    ReceiverDevice* receiver = findReceiver(id);
    if (!receiver)
        return 1;
    if (rate)
        *rate = receiver->samplingRate();
    return 0;
}

int ReceiverStream::signalStatus(int id, int* level) {
    ReceiverDevice* receiver = findReceiver(id);
    if (!receiver)
        return 1;
    if (level)
        *level = receiver->packetRate();
    return 0;
}

int ReceiverStream::channelList(int, std::vector<int>* types) {
    std::vector<int> list;
    if (!receiverChannelList(m_hardware.board, m_hardware.harness, m_hardware.mapping, list))
        return INPUT_NO_CHANNEL_LIST;
    if (types)
        types->insert(types->end(), list.begin(), list.end());
    return 0;
}

int ReceiverStream::deviceInfo(int id, std::string* text) {
    ReceiverDevice* receiver = findReceiver(id);
    if (!receiver)
        return 1;
    if (text)
        *text = "serialNumber:" + serialText(receiver->serialNumber());
    return 0;
}

int ReceiverStream::userHint(int, ZuvProfile** profile) {
    if (profile)
        *profile = nullptr;
    return 0;
}

bool ReceiverStream::owns(int id) {
    return findReceiver(id) != nullptr;
}

ReceiverDevice* ReceiverStream::findReceiver(int id) {
    return m_receivers.find(id);
}

bool ReceiverStream::isSerialKnown(const std::wstring& serial) {
    return m_receivers.isSerialKnown(serial);
}

std::string ReceiverStream::serialText(const std::wstring& serial) {
    std::string narrow;
    narrow.reserve(serial.size());
    for (wchar_t c : serial)
        narrow.push_back(char(uint32_t(c) & 0xFF));
    return cleanDeviceInfoValue(narrow);
}

} // namespace Zuvion
