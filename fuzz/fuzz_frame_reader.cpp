// Arbitrary bytes through the frame reader over an in-memory stream. The first
// byte picks how many bytes each read delivers (0: all there are), so that
// headers and bodies arrive split at every place. The frames read must be
// exactly those that a plain walk over the same bytes finds.
#include "engine/remote/MemoryStream.h"
#include "engine/remote/SerializedObjectConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Connection = Zuvion::BasicSerializedObjectConnection<Zuvion::MemoryStream>;

// Small, so that refused lengths are cheap to reach and the boundary is found.
constexpr std::size_t MAX_BODY = 64 * 1024;

struct Reader {
    std::shared_ptr<Connection> connection;
    std::vector<std::string> bodies;
    std::error_code last;

    void next() {
        connection->asyncReadFrame([this](const std::error_code& error) {
            if (error) {
                last = error;
                return;
            }
            const auto& body = connection->frameBody();
            bodies.emplace_back(body.begin(), body.end());
            next();
        });
    }
};

// What a reader must find: whole frames in order, then the reason it stopped.
std::vector<std::string> expectedBodies(const std::string& bytes, bool& endsInBadHeader) {
    std::vector<std::string> bodies;
    std::size_t pos = 0;
    endsInBadHeader = false;
    while (bytes.size() - pos >= Zuvion::FRAME_HEADER_LENGTH) {
        std::uint32_t length = 0;
        if (!Zuvion::parseFrameHeader(bytes.data() + pos, MAX_BODY, length)) {
            endsInBadHeader = true;
            break;
        }
        pos += Zuvion::FRAME_HEADER_LENGTH;
        if (bytes.size() - pos < length)
            break;
        bodies.push_back(bytes.substr(pos, length));
        pos += length;
    }
    return bodies;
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

    bool endsInBadHeader = false;
    if (reader.bodies != expectedBodies(bytes, endsInBadHeader))
        std::abort();
    const std::error_code expectedEnd =
        endsInBadHeader ? Zuvion::invalidFrameError() : std::error_code(asio::error::eof);
    if (reader.last != expectedEnd)
        std::abort();
    return 0;
}
