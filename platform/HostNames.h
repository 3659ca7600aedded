#pragma once
// Host names and addresses as the system's resolver knows them. A lookup
// may ask a name server, which can take as long as the resolver's own
// retries (seconds for each server it knows): call it from a thread that
// may wait, never from one that must stay live.

#include <string>
#include <vector>

namespace Zuvion {

struct HostNameAnswer {
    // Numeric addresses (IPv4 and IPv6) in the resolver's order, each once.
    std::vector<std::string> addresses;
    // Why there are none, in the resolver's words; empty when there are.
    std::string error;
};

// Blocks until the resolver answers.
HostNameAnswer lookUpHostName(const std::string& name);

// Whether `text` is an IPv4 or IPv6 address, which needs no lookup.
bool isNumericHostAddress(const std::string& text);

} // namespace Zuvion
