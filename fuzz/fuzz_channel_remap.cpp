// Arbitrary "channelRemap.cfg" content through the reader and the channel
// mapping of a receiver's blocks: every redirection names a channel type,
// and every mapped row carries the type it was redirected to.
#include "detection/ChannelRemap.h"
#include "input/ChannelTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Zuvion;

namespace {
// What the configuration files' channel-name table can answer.
bool isConfigChannel(int type) {
    return (type >= FP1 && type <= UNUSED) || type == O1 || type == O2;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The content lives in memory; the reader opens it by path like any file.
    const int fd = memfd_create("channel_remap", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const ChannelRemap remap = readChannelRemapFile("/proc/self/fd/" + std::to_string(fd));
    close(fd);

    for (const auto& [requested, target] : remap.targets)
        if (!isConfigChannel(requested) || !isConfigChannel(target))
            __builtin_trap();
    std::vector<int> channels;
    receiverChannelList(3, 0, 0, channels);
    channels.push_back(CLOCK);
    const std::vector<int> requested = {COUNTER, INTERPOLATED, SQWAVE, AF3,      F7,      F3,  FC5, T7,
                                        P7,      O1,           O2,     P8,       T8,      FC6, F4,  F8,
                                        AF4,     GYRO1,        GYRO2,  CLOCK,    BATTERY, FP1, FP2, OZ,
                                        PO4,     UNUSED,       MARKER, RESERVED, ETE1};
    for (const int type : requested) {
        const std::vector<int> rows = mapChannelRows({type}, channels, remap);
        if (!rows.empty() && (rows[0] < 0 || static_cast<size_t>(rows[0]) >= channels.size() ||
                              channels[static_cast<size_t>(rows[0])] != remap.target(type)))
            __builtin_trap();
    }
    const std::vector<int> all = mapChannelRows(requested, channels, remap);
    if (!all.empty() && all.size() != requested.size())
        __builtin_trap();
    return 0;
}
