// Arbitrary bytes through the frame reader over an in-memory stream, frames
// and the event packages in them. The first byte picks how many bytes each
// read delivers (0: all there are), so that headers and bodies arrive split at
// every place. The events read must be exactly those that a plain walk over
// the same bytes finds.
#include "engine/remote/MemoryStream.h"
#include "engine/remote/SerializedObjectConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

using Connection = Zuvion::BasicSerializedObjectConnection<Zuvion::MemoryStream>;

// Small, so that refused lengths are cheap to reach and the boundary is found.
constexpr std::size_t MAX_BODY = 64 * 1024;

struct Reader {
    std::shared_ptr<Connection> connection;
    std::vector<int> kinds; // of each package read; 0 for one without an event
    std::error_code last;

    void next() {
        connection->asyncRead([this](const std::error_code& error, std::unique_ptr<Zuvion::ZuvEvent> event) {
            if (error) {
                last = error;
                return;
            }
            kinds.push_back(event ? event->kind() : 0);
            next();
        });
    }
};

// What a reader must find: the events of whole frames in order, then the
// reason it stopped (a header or a body it refused, or the end of the bytes).
std::vector<int> expectedKinds(const std::string& bytes, bool& endsInRefusal) {
    std::vector<int> kinds;
    std::size_t pos = 0;
    endsInRefusal = false;
    while (bytes.size() - pos >= Zuvion::FRAME_HEADER_LENGTH) {
        std::uint32_t length = 0;
        if (!Zuvion::parseFrameHeader(bytes.data() + pos, MAX_BODY, length)) {
            endsInRefusal = true;
            break;
        }
        pos += Zuvion::FRAME_HEADER_LENGTH;
        if (bytes.size() - pos < length)
            break;
        Zuvion::ZuvEventPackage package;
        try {
            Zuvion::packageFromText(bytes.data() + pos, length, package);
        } catch (const std::exception&) {
            endsInRefusal = true;
            break;
        }
        std::unique_ptr<Zuvion::ZuvEvent> event(package.event);
        kinds.push_back(event ? event->kind() : 0);
        pos += length;
    }
    return kinds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    asio::io_context io;
    Reader reader{std::make_shared<Connection>(io, MAX_BODY), {}, {}};
    reader.connection->socket().setReadChunk(data[0] % 17);
    reader.connection->socket().feed(bytes);
    reader.connection->socket().closeInput();
    reader.next();
    io.run();

    bool endsInRefusal = false;
    if (reader.kinds != expectedKinds(bytes, endsInRefusal))
        std::abort();
    const std::error_code expectedEnd =
        endsInRefusal ? Zuvion::invalidFrameError() : std::error_code(asio::error::eof);
    if (reader.last != expectedEnd)
        std::abort();
    return 0;
}
