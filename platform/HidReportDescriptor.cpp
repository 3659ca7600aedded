#include "platform/HidReportDescriptor.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace Zuvion {

namespace {

enum ItemType { MAIN = 0, GLOBAL = 1, LOCAL = 2 };
enum MainTag { INPUT = 8, OUTPUT = 9, FEATURE = 11 };
enum GlobalTag { REPORT_SIZE = 7, REPORT_ID = 8, REPORT_COUNT = 9, PUSH = 10, POP = 11 };

constexpr std::size_t MAX_PUSH_DEPTH = 32;
constexpr uint64_t MAX_REPORT_BITS = uint64_t(HID_MAX_REPORT_LENGTH - 1) * 8;

struct GlobalState {
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint32_t reportId = 0;
};

uint32_t itemValue(const uint8_t* data, std::size_t size) {
    uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= uint32_t(data[i]) << (8 * i);
    return value;
}

int lengthOf(const std::map<uint32_t, uint64_t>& bitsById) {
    uint64_t longest = 0;
    for (const auto& entry : bitsById)
        longest = std::max(longest, entry.second);
    return longest == 0 ? 0 : int((longest + 7) / 8) + 1;
}

} // namespace

HidReportLengths parseReportDescriptor(const uint8_t* bytes, std::size_t length) {
    std::map<uint32_t, uint64_t> bits[3]; // input, output, feature: bits per report id
    std::vector<GlobalState> stack;
    GlobalState global;
    HidReportLengths result;

    std::size_t pos = 0;
    while (pos < length) {
        const uint8_t prefix = bytes[pos];
        if (prefix == 0xFE) {
            // Long item: size byte, tag byte, data; nothing here uses them.
            if (pos + 1 >= length)
                throw std::runtime_error("report descriptor: long item cut off");
            const std::size_t dataSize = bytes[pos + 1];
            if (length - pos < 3 + dataSize)
                throw std::runtime_error("report descriptor: long item cut off");
            pos += 3 + dataSize;
            continue;
        }
        const std::size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (length - pos - 1 < size)
            throw std::runtime_error("report descriptor: item cut off");
        const uint32_t value = itemValue(bytes + pos + 1, size);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        pos += 1 + size;

        if (type == GLOBAL) {
            switch (tag) {
            case REPORT_SIZE:
                global.reportSize = value;
                break;
            case REPORT_COUNT:
                global.reportCount = value;
                break;
            case REPORT_ID:
                global.reportId = value;
                result.numbered = true;
                break;
            case PUSH:
                if (stack.size() >= MAX_PUSH_DEPTH)
                    throw std::runtime_error("report descriptor: pushes nested too deep");
                stack.push_back(global);
                break;
            case POP:
                if (stack.empty())
                    throw std::runtime_error("report descriptor: pop without push");
                global = stack.back();
                stack.pop_back();
                break;
            default:
                break;
            }
        } else if (type == MAIN && (tag == INPUT || tag == OUTPUT || tag == FEATURE)) {
            const int kind = tag == INPUT ? 0 : tag == OUTPUT ? 1 : 2;
            uint64_t& total = bits[kind][global.reportId];
            total += uint64_t(global.reportSize) * global.reportCount;
            if (total > MAX_REPORT_BITS)
                throw std::runtime_error("report descriptor: report too long");
        }
    }
    result.input = lengthOf(bits[0]);
    result.output = lengthOf(bits[1]);
    result.feature = lengthOf(bits[2]);
    return result;
}

} // namespace Zuvion
