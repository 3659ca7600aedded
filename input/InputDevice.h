#pragma once
// The one interface through which the engine gets samples. One input may
// offer several devices at once (one per attached receiver); devices are
// named by int ids that come from one process-wide counter.

#include "foundation/numeric/Matrix.h"

#include <string>
#include <vector>

namespace Zuvion {

class ZuvProfile;
class ZuvVariant;

// No device.
inline constexpr int NO_DEVICE = -1;

// Answers of InputDevice::read.
enum InputReadResult : int {
    INPUT_READ_DATA = 0,       // *frame is a new frame that the caller owns
    INPUT_READ_NOT_OWNED = 1,  // the id is not one of this input's devices
    INPUT_READ_ENDED = 2,      // the device failed or ended; the caller closes it
    INPUT_READ_NOTHING_YET = 3 // nothing arrived this time; the device stays open
};

// The answer of channelList when the build's hardware record has no list.
inline constexpr int INPUT_NO_CHANNEL_LIST = 4;

class InputDevice {
public:
    virtual ~InputDevice() = default;

    // How many devices this input could offer now.
    virtual int count() = 0;
    // Opens one device not handed out yet and answers its id; NO_DEVICE when
    // there is none.
    virtual int nextNewDevice() = 0;
    // Closes the device; an id this input does not own is ignored.
    virtual void close(int id) = 0;
    // An InputReadResult; on INPUT_READ_DATA *frame holds one row per sample
    // and one column per entry of the device's channel list.
    virtual int read(int id, Matrix<double>** frame) = 0;
    // 0 and the rate in samples a second; 1 when the id is not owned.
    virtual int samplingRate(int id, int* rate) = 0;
    // 0 and the device's signal level; 1 when the id is not owned.
    virtual int signalStatus(int id, int* level) = 0;
    // 0 with the ChannelType values appended in frame-column order; 1 when
    // the id is not owned, INPUT_NO_CHANNEL_LIST when there is no list.
    virtual int channelList(int id, std::vector<int>* types) = 0;
    // 0 and the "key:value,..." information text; 1 when the id is not owned.
    virtual int deviceInfo(int id, std::string* text) = 0;
    // 0 and the profile to bind to the device (null for none); 1 when the id
    // is not owned. Who owns a preloaded profile: the input until it answers
    // here, then the caller. The acquisition thread asks once per announced
    // device and puts the profile into that device's DeviceAddedEvent, which
    // deletes it unless the main thread takes it for the new user's session.
    // So an input hands a profile out once and keeps no pointer to it.
    virtual int userHint(int id, ZuvProfile** profile) = 0;
    virtual bool owns(int id) = 0;
    // Whether the command was executed; by default no command is known and
    // the result is left untouched.
    virtual bool executeInputDeviceCommand(int id, const std::string& command, ZuvVariant* result);
};

// A fresh device id, never NO_DEVICE and never one handed out recently.
int newDeviceId();

// A text from a device or a file made safe for a "key:value" information
// text: ',' ':' and control characters are removed.
std::string cleanDeviceInfoValue(const std::string& text);

} // namespace Zuvion
