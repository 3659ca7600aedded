#pragma once
// Several inputs presented as one: the engine adds every stream it needs and
// the acquisition thread polls the composite.

#include "input/InputDevice.h"

#include <memory>
#include <vector>

namespace Zuvion {

class CompositeInputDevice : public InputDevice {
public:
    CompositeInputDevice() = default;
    ~CompositeInputDevice() override;
    CompositeInputDevice(const CompositeInputDevice&) = delete;
    CompositeInputDevice& operator=(const CompositeInputDevice&) = delete;

    int count() override;
    int nextNewDevice() override;
    void close(int id) override;
    int read(int id, Matrix<double>** frame) override;
    int samplingRate(int id, int* rate) override;
    int signalStatus(int id, int* level) override;
    int channelList(int id, std::vector<int>* types) override;
    int deviceInfo(int id, std::string* text) override;
    int userHint(int id, ZuvProfile** profile) override;
    bool owns(int id) override;
    bool executeInputDeviceCommand(int id, const std::string& command, ZuvVariant* result) override;

    // Appends a child, which the composite owns from then on; null is ignored.
    virtual void addDevice(InputDevice* child);
    // The first child, in the order added, that owns the id; null when none.
    virtual InputDevice* findOwner(int id);

private:
    std::vector<std::unique_ptr<InputDevice>> m_children;
};

} // namespace Zuvion
