#include "input/CompositeInputDevice.h"

namespace Zuvion {

CompositeInputDevice::~CompositeInputDevice() {
    m_children.clear();
}

void CompositeInputDevice::addDevice(InputDevice* child) {
    // Owned before the list grows, so that a failed growth frees it.
    std::unique_ptr<InputDevice> owned(child);
    if (owned)
        m_children.push_back(std::move(owned));
}

InputDevice* CompositeInputDevice::findOwner(int id) {
    for (const auto& child : m_children)
        if (child->owns(id))
            return child.get();
    return nullptr;
}

int CompositeInputDevice::count() {
    int total = 0;
    for (const auto& child : m_children)
        total += child->count();
    return total;
}

int CompositeInputDevice::nextNewDevice() {
    for (const auto& child : m_children) {
        const int id = child->nextNewDevice();
        if (id != NO_DEVICE)
            return id;
    }
    return NO_DEVICE;
}

void CompositeInputDevice::close(int id) {
    if (InputDevice* owner = findOwner(id))
        owner->close(id);
}

int CompositeInputDevice::read(int id, Matrix<double>** frame) {
    InputDevice* owner = findOwner(id);
    return owner ? owner->read(id, frame) : INPUT_READ_NOT_OWNED;
}

int CompositeInputDevice::samplingRate(int id, int* rate) {
    InputDevice* owner = findOwner(id);
    return owner ? owner->samplingRate(id, rate) : 1;
}

int CompositeInputDevice::signalStatus(int id, int* level) {
    InputDevice* owner = findOwner(id);
    return owner ? owner->signalStatus(id, level) : 1;
}

int CompositeInputDevice::channelList(int id, std::vector<int>* types) {
    InputDevice* owner = findOwner(id);
    return owner ? owner->channelList(id, types) : 1;
}

int CompositeInputDevice::deviceInfo(int id, std::string* text) {
    InputDevice* owner = findOwner(id);
    return owner ? owner->deviceInfo(id, text) : 1;
}

int CompositeInputDevice::userHint(int id, ZuvProfile** profile) {
    InputDevice* owner = findOwner(id);
    return owner ? owner->userHint(id, profile) : 1;
}

bool CompositeInputDevice::owns(int id) {
    return findOwner(id) != nullptr;
}

bool CompositeInputDevice::executeInputDeviceCommand(int id, const std::string& command, ZuvVariant* result) {
    InputDevice* owner = findOwner(id);
    return owner ? owner->executeInputDeviceCommand(id, command, result) : false;
}

} // namespace Zuvion
