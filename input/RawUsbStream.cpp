#include "input/RawUsbStream.h"

#include "input/ChannelTypes.h"
#include "input/ReceiverStream.h"

#include <algorithm>

namespace Zuvion {

const std::array<int, RAW_USB_FRAME_COLUMNS> RAW_USB_CHANNEL_LIST = {
    INTERPOLATED, COUNTER, P7, F3,  FP1,   F7,    AF3,   T7,   FC5,  P8,   T8,   OZ,   FC6, FP2,
    F4,           AF4,     F8, PO4, GYRO1, GYRO2, GYRO3, ACC1, ACC2, ACC3, MAG1, MAG2, MAG3};

namespace {

// The count is a byte wide; more receivers than that are not told apart.
constexpr int MAX_COUNT = 255;

} // namespace

std::unique_ptr<Matrix<double>> rawUsbFrame(const std::vector<RawUsbRecord>& records, double eegScale,
                                            double gyroScale) {
    if (records.empty())
        return nullptr;
    auto frame = std::make_unique<Matrix<double>>(static_cast<unsigned int>(records.size()),
                                                  static_cast<unsigned int>(RAW_USB_FRAME_COLUMNS));
    for (unsigned int i = 0; i < records.size(); ++i) {
        const RawUsbRecord& r = records[i];
        double* row = &(*frame)(i, 0);
        for (int k = 0; k < RAW_USB_FRAME_COLUMNS; ++k) {
            const double scale = k < RawUsbRecord::FIRST_SAMPLE   ? 1.0
                                 : k < RawUsbRecord::FIRST_MOTION ? eegScale
                                                                  : gyroScale;
            row[k] = static_cast<double>(r.value[std::size_t(k)]) * scale;
        }
    }
    return frame;
}

RawUsbStream::RawUsbStream(double eegScale, double gyroScale,
                           std::shared_ptr<const RawUsbReceiverContext> context)
    : m_eegScale(eegScale), m_gyroScale(gyroScale), m_context(std::move(context)),
      m_countingReceiver(std::make_unique<RawUsbReceiver>(m_context)),
      m_receivers("RawUsbStream", m_context->clock) {}

RawUsbStream::~RawUsbStream() = default;

int RawUsbStream::count() {
    const int attached = std::min(m_countingReceiver->deviceCount(), MAX_COUNT);
    m_receivers.listed(m_countingReceiver->listedNames(), attached);
    return attached;
}

int RawUsbStream::nextNewDevice() {
    const int attached = count();
    if (int(m_receivers.size()) >= attached)
        return NO_DEVICE;
    return m_receivers.openNew([this] { return std::make_unique<RawUsbReceiver>(m_context); },
                               [this](const std::wstring& serial) { return isSerialKnown(serial); });
}

void RawUsbStream::close(int id) {
    m_receivers.remove(id, [this] { count(); });
}

int RawUsbStream::read(int id, Matrix<double>** frame) {
    RawUsbReceiver* receiver = findReceiver(id);
    if (!receiver)
        return INPUT_READ_NOT_OWNED;
    if (!receiver->read(m_records))
        return INPUT_READ_ENDED;
    std::unique_ptr<Matrix<double>> made = rawUsbFrame(m_records, m_eegScale, m_gyroScale);
    if (!made)
        return INPUT_READ_NOTHING_YET;
    if (frame)
        *frame = made.release();
    return INPUT_READ_DATA;
}

int RawUsbStream::samplingRate(int id, int* rate) {
    RawUsbReceiver* receiver = findReceiver(id);
    if (!receiver)
        return 1;
    if (rate)
        *rate = receiver->samplingRate();
    return 0;
}

int RawUsbStream::signalStatus(int id, int* level) {
    RawUsbReceiver* receiver = findReceiver(id);
    if (!receiver)
        return 1;
    if (level)
        *level = receiver->packetRate();
    return 0;
}

int RawUsbStream::channelList(int, std::vector<int>* types) {
    if (types)
        types->insert(types->end(), RAW_USB_CHANNEL_LIST.begin(), RAW_USB_CHANNEL_LIST.end());
    return 0;
}

int RawUsbStream::deviceInfo(int id, std::string* text) {
    RawUsbReceiver* receiver = findReceiver(id);
    if (!receiver)
        return 1;
    if (text)
        *text = "serialNumber:" + ReceiverStream::serialText(receiver->serialNumber());
    return 0;
}

int RawUsbStream::userHint(int, ZuvProfile** profile) {
    if (profile)
        *profile = nullptr;
    return 0;
}

bool RawUsbStream::owns(int id) {
    return findReceiver(id) != nullptr;
}

RawUsbReceiver* RawUsbStream::findReceiver(int id) {
    return m_receivers.find(id);
}

bool RawUsbStream::isSerialKnown(const std::wstring& serial) {
    return m_receivers.isSerialKnown(serial);
}

} // namespace Zuvion
