#pragma once
// The receivers of one stream that are plugged in but did not become a
// device: their open failed (no access, a port another program holds, a
// claimed interface, a refused setting), or they turned out to be a receiver
// that is open already. The acquisition loop asks for new devices on every
// pass while such a receiver stays listed, so without this memory it would be
// opened, listed again and logged about a hundred times a second.
//
// A receiver is known by the name it is listed under (its device path or
// link name). After a failure it is tried again after a back-off that starts
// at FIRST_BACKOFF_MS and doubles while it keeps failing, up to
// MAX_BACKOFF_MS, or at once when the list of receivers changes or an open
// receiver is closed. Its failure is said once while it stays listed; the
// later tries run quietly (see LogQuietScope).
//
// Threads: belongs to one stream, on the acquisition thread. Bounded: only
// receivers that are listed are remembered.

#include "foundation/MillisecondClock.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zuvion {

class OpenRetries {
public:
    static constexpr int64_t FIRST_BACKOFF_MS = 1000;
    static constexpr int64_t MAX_BACKOFF_MS = 4000;

    // owner names the stream in the log line.
    OpenRetries(std::string owner, MillisecondClock& clock);

    // The names the attached receivers are listed under now. A list that
    // differs from the last one lets every failed receiver be tried at once;
    // the receivers no longer listed are forgotten.
    void listed(const std::vector<std::string>& names);
    // An open receiver was closed: one that was refused as a duplicate of it
    // may open now.
    void retryAll();

    // Whether the receiver may be tried now.
    bool mayTry(const std::string& name) const;
    // Whether its failure has been said, so that its next try runs quietly.
    bool said(const std::string& name) const;
    // The try failed (why: a few words for the log line).
    void failed(const std::string& name, const std::string& why);
    // It became a device: a later failure is said again.
    void opened(const std::string& name);

private:
    struct Failure {
        int64_t retryAtMs = 0;
        int64_t backoffMs = 0;
        bool said = false;
    };

    std::string m_owner;
    MillisecondClock& m_clock;
    std::vector<std::string> m_listed;
    std::map<std::string, Failure> m_failures; // listed receivers only
};

} // namespace Zuvion
