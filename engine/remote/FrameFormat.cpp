#include "engine/remote/FrameFormat.h"

#include "foundation/StringUtils.h"

#include <asio/error.hpp>

#include <cstdio>

namespace Zuvion {

bool formatFrameHeader(std::size_t length, std::size_t maxBody, std::string& header) {
    if (length > maxBody || length > 0xffffffffu)
        return false;
    char text[FRAME_HEADER_LENGTH + 1];
    const int written = std::snprintf(text, sizeof text, "%8x", static_cast<unsigned>(length));
    if (written != static_cast<int>(FRAME_HEADER_LENGTH))
        return false;
    header.assign(text, FRAME_HEADER_LENGTH);
    return true;
}

bool parseFrameHeader(const char* header, std::size_t maxBody, std::uint32_t& length) {
    std::size_t i = 0;
    while (i < FRAME_HEADER_LENGTH && header[i] == ' ')
        ++i;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < FRAME_HEADER_LENGTH; ++i, ++digits) {
        const int digit = hexDigitValue(header[i]);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    if (digits == 0 || value > maxBody)
        return false;
    length = static_cast<std::uint32_t>(value);
    return true;
}

std::error_code invalidFrameError() {
    return asio::error::make_error_code(asio::error::invalid_argument);
}

} // namespace Zuvion
