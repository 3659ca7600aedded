#include "assembly/InputSelection.h"

#include "model/ProfileFiles.h"
#include "model/ProfileManager.h"
#include "model/ZuvConfigParser.h"
#include "foundation/Log.h"
#include "input/ChannelTypes.h"
#include "input/CompositeInputDevice.h"
#include "input/ConsumerDongleStream.h"
#include "input/DataFileStream.h"
#include "input/HidDongleStream.h"
#include "input/RawUsbStream.h"
#include "input/ZuvDongleCQScaledStream.h"

#include <algorithm>

namespace Zuvion {

namespace {

// The input modes of the hardware record.
constexpr int RAW_USB_INPUT = 1;
constexpr int RECEIVER_INPUT = 2;
// The harness whose receivers carry the contact-quality scaling.
constexpr int CQ_SCALED_HARNESS = 2;

InputChoice receiverChoice(InputKind kind, double eegScale) {
    InputChoice choice;
    choice.kind = kind;
    choice.eegScale = eegScale;
    return choice;
}

// The profile a data file preloads; null when the name is empty or the
// load fails (a profile that did not load is no profile at all).
std::unique_ptr<HashTableProfile> preloadedProfile(const std::string& name, ZuvProfileManager& manager) {
    std::unique_ptr<HashTableProfile> profile;
    if (name.empty())
        return profile;
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s [%s] ...", "ZE_EngineConnect : Loading file", name.c_str());
    const bool loaded = loadUserProfileFromDisk(name, manager, profile);
    if (logThreshold <= LOG_DEBUG) {
        if (loaded)
            logMessage(LOG_DEBUG, "%s [%s] %s", "ZE_EngineConnect : Profile ", name.c_str(),
                       "has been loaded.");
        else
            logMessage(LOG_DEBUG, "%s [%s]", "ZE_EngineConnect : Error loading profile ", name.c_str());
    }
    if (!loaded)
        profile.reset();
    return profile;
}

void chooseDataFiles(ZuvConfigParser& config, ZuvProfileManager& manager, std::vector<InputChoice>& out) {
    for (const auto& [fileName, profileName] : config.dataFiles()) {
        InputChoice choice;
        choice.kind = InputKind::DataFile;
        choice.eegScale = DATA_FILE_EEG_SCALE;
        choice.fileName = fileName;
        choice.linesPerRead = config.isRealTime() ? 0 : UNPACED_LINES_PER_READ;
        choice.profile = preloadedProfile(profileName, manager);
        out.push_back(std::move(choice));
    }
}

void chooseReceiver(const HardwareConfig& hardware, std::vector<InputChoice>& out) {
    switch (hardware.board) {
    case 0:
        out.push_back(receiverChoice(InputKind::ZuvDongle, RECEIVER_EEG_SCALE_BOARD0));
        break;
    case 1:
        out.push_back(receiverChoice(InputKind::ZuvDongle, RECEIVER_EEG_SCALE));
        break;
    case 2:
    case 3:
    case 4:
        out.push_back(receiverChoice(hardware.harness == CQ_SCALED_HARNESS ? InputKind::ZuvDongleCQScaled
                                                                           : InputKind::ZuvDongle,
                                     RECEIVER_EEG_SCALE));
        break;
    case 5:
        out.push_back(receiverChoice(InputKind::Consumer30Dongle, RECEIVER_EEG_SCALE));
        break;
    case 6:
        out.push_back(receiverChoice(InputKind::Consumer40Dongle, RECEIVER_EEG_SCALE));
        break;
    default:
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "%s [%d]", "ZE_EngineConnect : unknown board type", hardware.board);
        break;
    }
}

} // namespace

bool loadUserProfileFromDisk(const std::string& fileName, ZuvProfileManager& manager,
                             std::unique_ptr<HashTableProfile>& out) {
    out.reset();
    int size = 0;
    if (!getFileSize(fileName, &size)) {
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s [%s]", "loadUserProfileFromDisk : Cannot open file", fileName.c_str());
        return false;
    }
    // getFileSize has refused anything above the largest profile file.
    std::vector<char> buffer(static_cast<size_t>(std::max(size, 1)));
    if (!readFileToBuffer(fileName, buffer.data(), static_cast<unsigned>(size)))
        return false;
    HashTableProfile* profile = nullptr;
    const int status =
        manager.createProfileFromStr(std::string(buffer.data(), static_cast<size_t>(size)), &profile);
    out.reset(profile);
    if (status != 0)
        out.reset();
    return status == 0;
}

std::vector<InputChoice> chooseInputs(ZuvConfigParser& config, const HardwareConfig& hardware,
                                      ZuvProfileManager& manager) {
    std::vector<InputChoice> choices;
    if (config.isConfigFound() && config.isOfflineStreamOn())
        chooseDataFiles(config, manager, choices);
    else if (hardware.inputMode == RAW_USB_INPUT)
        choices.push_back(receiverChoice(InputKind::RawUsb, RAW_USB_EEG_SCALE));
    else if (hardware.inputMode == RECEIVER_INPUT)
        chooseReceiver(hardware, choices);
    return choices;
}

std::unique_ptr<InputDevice> makeInput(InputChoice& choice) {
    const double eeg = choice.eegScale, gyro = choice.gyroScale;
    switch (choice.kind) {
    case InputKind::DataFile:
        return std::make_unique<DataFileStream>(choice.fileName, eeg, gyro, choice.linesPerRead,
                                                choice.profile.release());
    case InputKind::RawUsb:
        return std::make_unique<RawUsbStream>(eeg, gyro);
    case InputKind::ZuvDongle:
        return std::make_unique<ZuvDongleStream>(eeg, gyro);
    case InputKind::ZuvDongleCQScaled:
        return std::make_unique<ZuvDongleCQScaledStream>(eeg, gyro);
    case InputKind::Consumer30Dongle:
        return std::make_unique<Consumer30DongleStream>(eeg, gyro);
    case InputKind::Consumer40Dongle:
        return std::make_unique<Consumer40DongleStream>(eeg, gyro);
    }
    return nullptr;
}

std::unique_ptr<CompositeInputDevice> buildInput(std::vector<InputChoice>& choices) {
    auto input = std::make_unique<CompositeInputDevice>();
    for (InputChoice& choice : choices)
        input->addDevice(makeInput(choice).release());
    return input;
}

} // namespace Zuvion
