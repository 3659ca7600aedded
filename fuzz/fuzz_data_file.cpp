// Arbitrary file content through recorded data-file playback: the header, the
// sample lines, fixed reads and clock-paced reads. The first byte picks the
// lines per read (0 paces by a driven clock) and the pacing step.
#include "input/DataFileStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace Zuvion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int linesPerRead = data[0] & 7;
    const int stepMs = 1 + (data[0] >> 3);
    // The content lives in memory; the stream opens it by path like any file.
    const int fd = memfd_create("data_file", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size - 1) {
        const ssize_t n = write(fd, data + 1 + written, size - 1 - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    {
        ManualClock clock;
        DataFileStream stream(path, 0.0001220703125, 1.0, linesPerRead, nullptr, clock);
        for (int poll = 0; poll < 4000; ++poll) {
            const int id = stream.nextNewDevice();
            if (id == NO_DEVICE) {
                if (stream.ended())
                    break;
                continue;
            }
            std::vector<int> types;
            stream.channelList(id, &types);
            std::string info;
            stream.deviceInfo(id, &info);
            int result = INPUT_READ_NOTHING_YET;
            for (int reads = 0; reads < 4000 && result != INPUT_READ_ENDED; ++reads) {
                clock.advanceMs(stepMs);
                Matrix<double>* frame = nullptr;
                result = stream.read(id, &frame);
                std::unique_ptr<Matrix<double>> owned(frame);
                if (result == INPUT_READ_DATA && (!frame || frame->cols() != types.size()))
                    __builtin_trap();
            }
            stream.close(id);
        }
    }
    close(fd);
    return 0;
}
