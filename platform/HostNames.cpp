#include "platform/HostNames.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Zuvion {

namespace {

std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (address->sa_family == AF_INET)
        raw = &reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
    else if (address->sa_family == AF_INET6)
        raw = &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (!raw || !::inet_ntop(address->sa_family, raw, text, sizeof text))
        return std::string();
    return text;
}

} // namespace

HostNameAnswer lookUpHostName(const std::string& name) {
    HostNameAnswer answer;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    if (code != 0) {
        answer.error = code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code);
        return answer;
    }
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        const std::string text = entry->ai_addr ? addressText(entry->ai_addr) : std::string();
        if (!text.empty() &&
            std::find(answer.addresses.begin(), answer.addresses.end(), text) == answer.addresses.end())
            answer.addresses.push_back(text);
    }
    ::freeaddrinfo(found);
    if (answer.addresses.empty())
        answer.error = "The name has no address.";
    return answer;
}

bool isNumericHostAddress(const std::string& text) {
    in6_addr address = {};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 ||
           ::inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

} // namespace Zuvion
