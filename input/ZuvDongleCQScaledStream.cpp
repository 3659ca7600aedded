#include "input/ZuvDongleCQScaledStream.h"

#include "input/ChannelTypes.h"

namespace Zuvion {

namespace {

// Which electrode a packet's square-wave value belongs to: the counter's low bits.
constexpr int CQ_INDEX_MASK = 0x3F;

int columnOf(const std::vector<int>& channels, int type) {
    for (size_t j = 0; j < channels.size(); ++j)
        if (channels[j] == type)
            return int(j);
    return -1;
}

Matrix<double> transposed(const Matrix<double>& m) {
    Matrix<double> t(m.cols(), m.rows());
    for (unsigned int r = 0; r < m.rows(); ++r)
        for (unsigned int c = 0; c < m.cols(); ++c)
            t(c, r) = m(r, c);
    return t;
}

} // namespace

const std::vector<int>& ZuvDongleCQScaledStream::cqChannelOrder() {
    static const std::vector<int> order = {F3, FC5, AF3, F7, T7, P7, OZ, PO4, P8, T8, F8, AF4, FC6, F4};
    return order;
}

ZuvDongleCQScaledStream::ZuvDongleCQScaledStream(double eegScale, double gyroScale,
                                                 const ReceiverHardware& hardware,
                                                 std::shared_ptr<const HidReceiverContext> context,
                                                 const std::string& cqConfigPath)
    : HidDongleStream(eegScale, gyroScale, hardware, std::move(context)),
      m_settings(loadCqConfig(cqConfigPath)) {}

ZuvDongleCQScaledStream::~ZuvDongleCQScaledStream() = default;

ZuvDongleCQScaledStream::DeviceState& ZuvDongleCQScaledStream::stateOf(int id) {
    DeviceState& state = m_devices[id];
    if (!state.highPass) {
        state.highPass =
            std::make_unique<FilterTxf<double>>(m_settings.order, m_settings.b.data(), m_settings.a.data());
        for (int type : cqChannelOrder())
            state.contactLevel[type] = 0;
    }
    return state;
}

double ZuvDongleCQScaledStream::contactLevel(int id, int channelType) const {
    const auto device = m_devices.find(id);
    if (device == m_devices.end())
        return 0;
    const auto level = device->second.contactLevel.find(channelType);
    return level == device->second.contactLevel.end() ? 0 : level->second;
}

void ZuvDongleCQScaledStream::close(int id) {
    m_devices.erase(id);
    HidDongleStream::close(id);
}

int ZuvDongleCQScaledStream::read(int id, Matrix<double>** frame) {
    Matrix<double>* raw = nullptr;
    const int result = HidDongleStream::read(id, &raw);
    if (result != INPUT_READ_DATA)
        return result;
    std::unique_ptr<Matrix<double>> out(raw);
    if (m_channels.empty())
        channelList(id, &m_channels);
    DeviceState& state = stateOf(id);

    const unsigned int rows = out->rows();
    const unsigned int cols = std::min<unsigned int>(out->cols(), unsigned(m_channels.size()));
    const int counterColumn = columnOf(m_channels, COUNTER);
    const int squareWaveColumn = columnOf(m_channels, SQWAVE);
    if (counterColumn >= 0 && squareWaveColumn >= 0) {
        for (unsigned int r = 0; r < rows; ++r) {
            const int index = int((*out)(r, unsigned(counterColumn))) & CQ_INDEX_MASK;
            if (index < int(cqChannelOrder().size()))
                state.contactLevel[cqChannelOrder()[size_t(index)]] = (*out)(r, unsigned(squareWaveColumn));
        }
    }

    const Matrix<double> filtered = transposed(state.highPass->apply(transposed(*out)));
    for (unsigned int c = 0; c < cols; ++c) {
        const int type = m_channels[c];
        const auto scale = m_settings.channelScale.find(type);
        const auto level = state.contactLevel.find(type);
        if (scale == m_settings.channelScale.end() || level == state.contactLevel.end())
            continue;
        const double p = 2.5 * level->second / scale->second;
        const double m = p < m_settings.minimum ? m_settings.minimum : p;
        const double factor = m_settings.signalScale / (m_settings.slope * m - m_settings.offset);
        for (unsigned int r = 0; r < rows; ++r)
            (*out)(r, c) = filtered(r, c) * factor;
    }
    if (frame)
        *frame = out.release();
    return INPUT_READ_DATA;
}

} // namespace Zuvion
