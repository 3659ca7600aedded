#pragma once
// The HID receiver stream whose electrode columns are high-pass filtered and
// divided by a factor that grows with each electrode's contact-quality
// reading. The readings arrive on the square-wave column: the low bits of
// each packet's counter say which electrode the value belongs to.

#include "foundation/numeric/FilterTxf.h"
#include "input/CqConfig.h"
#include "input/HidDongleStream.h"

#include <map>
#include <memory>
#include <vector>

namespace Zuvion {

class ZuvDongleCQScaledStream : public HidDongleStream {
public:
    // The electrodes that counter index 0..13 addresses.
    static const std::vector<int>& cqChannelOrder();

    // Reads the coefficients from cqConfigPath ("CQ.cfg" in the working
    // directory by default), or takes the built-in ones when it cannot be
    // opened. A value that does not convert throws StringConvertionException.
    ZuvDongleCQScaledStream(double eegScale, double gyroScale,
                            const ReceiverHardware& hardware = buildReceiverHardware(),
                            std::shared_ptr<const HidReceiverContext> context = systemHidReceiverContext(),
                            const std::string& cqConfigPath = CQ_CONFIG_FILE);
    ~ZuvDongleCQScaledStream() override;

    void close(int id) override;
    int read(int id, Matrix<double>** frame) override;

    const CqSettings& settings() const { return m_settings; }
    // The latest reading of an electrode of the device; 0 before any.
    double contactLevel(int id, int channelType) const;

private:
    // Filter histories and readings belong to one device, so that two headsets
    // never mix, and a receiver plugged in again starts afresh.
    struct DeviceState {
        std::unique_ptr<FilterTxf<double>> highPass;
        std::map<int, double> contactLevel;
    };
    DeviceState& stateOf(int id);

    CqSettings m_settings;
    std::vector<int> m_channels; // the channel list, taken at the first read with data
    std::map<int, DeviceState> m_devices;
};

} // namespace Zuvion
