// Arbitrary bytes as the control panel's settings file: the remote-client
// server always gets an address that parses, on port 3008, and an address
// that other computers may reach never comes without its warning.
#include "controlpanel/bridge/ZuvEngineWidget.h"

#include <asio/ip/address.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The settings file that each input is written to, removed at exit.
struct SettingsFile {
    SettingsFile() {
        char name[] = "/tmp/zuv_fuzz_settings_XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            std::abort();
        ::close(fd);
        path = name;
    }
    ~SettingsFile() { ::unlink(path.c_str()); }
    std::string path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SettingsFile settings;
    const std::string& path = settings.path;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);

    const Zuvion::RemoteServerEndpoint endpoint =
        Zuvion::configuredRemoteServer(QString::fromStdString(path));
    std::error_code error;
    const asio::ip::address address = asio::ip::make_address(endpoint.address, error);
    if (error || endpoint.port != Zuvion::RemoteServerEndpoint::DEFAULT_PORT)
        std::abort();
    if (!address.is_loopback() && endpoint.warnings.empty())
        std::abort();
    return 0;
}
