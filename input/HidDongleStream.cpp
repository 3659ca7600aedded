#include "input/HidDongleStream.h"

#include "foundation/Log.h"
#include "foundation/ZuvVariant.h"

#include <cctype>
#include <climits>
#include <cstdlib>

namespace Zuvion {

namespace {

// The pieces of a command between commas; empty pieces are dropped.
std::vector<std::string> commandPieces(const std::string& command) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : command + ",") {
        if (c != ',') {
            piece.push_back(c);
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    return pieces;
}

// The whole text as a 16-bit signed number.
bool toInt16(const std::string& text, short& value) {
    if (text.empty() || text.size() > 8)
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || end == text.c_str() || std::isspace(static_cast<unsigned char>(text[0])) ||
        number < SHRT_MIN || number > SHRT_MAX)
        return false;
    value = short(number);
    return true;
}

} // namespace

HidDongleStream::HidDongleStream(double eegScale, double gyroScale, const ReceiverHardware& hardware,
                                 std::shared_ptr<const HidReceiverContext> context)
    : ReceiverStream(eegScale, gyroScale, hardware, context->clock), m_context(std::move(context)) {}

std::unique_ptr<ReceiverDevice> HidDongleStream::makeReceiver() {
    return std::make_unique<HidReceiver>(m_context);
}

int ZuvDongleStream::deviceInfo(int id, std::string* text) {
    HidReceiver* receiver = findHidReceiver(id);
    if (!receiver)
        return 1;
    if (text)
        *text = "serialNumber:" + serialText(receiver->serialNumber()) +
                ",dongleVersion:" + std::to_string(receiver->dongleVersion()) +
                ",headsetVersion:" + std::to_string(receiver->headsetVersion(true));
    return 0;
}

bool ZuvDongleStream::executeInputDeviceCommand(int id, const std::string& command, ZuvVariant* result) {
    HidReceiver* receiver = findHidReceiver(id);
    if (!receiver)
        return false;
    const std::vector<std::string> pieces = commandPieces(command);
    short player = 0;
    if (pieces.size() < 2 || pieces[0] != "spd" || !toInt16(pieces[1], player))
        return false;
    if (player < 1 || player > 4) {
        if (logThreshold <= LOG_ERROR)
            logMessage(LOG_ERROR, "%s: player number %hd is out of range.",
                       "ZuvDongleStream::executeInputDeviceCommand", player);
        return false;
    }
    // A refused write is a failed command, not a done one.
    if (!receiver->setPlayerMask(1 << (player - 1)))
        return false;
    if (result)
        *result = ZuvVariant(0);
    return true;
}

} // namespace Zuvion
