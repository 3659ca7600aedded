#pragma once
// The receivers of one stream that are plugged in but did not become a
// lasting device: their open failed (no access, a port another program
// holds, a claimed interface, a refused setting), they turned out to be a
// receiver that is open already, or they were lost soon after they opened.
// The acquisition loop asks for new devices on every pass while such a
// receiver stays listed, so without this memory it would be opened, listed
// again and logged about a hundred times a second, and one lost at once
// would be opened, announced and removed on every pass.
//
// A receiver is known by the name it is listed under (its device path or
// link name). After a failure it is tried again after a back-off that starts
// at FIRST_BACKOFF_MS and doubles while it keeps failing, up to
// MAX_BACKOFF_MS, or at once when it was unplugged and plugged in again (a
// list without it forgets it). Other receivers coming and going leave its
// wait as it is: a neighbour that keeps dropping off the bus would otherwise
// have it reopened at every change. Its failure is said once while it stays
// listed; the later tries run quietly (see LogQuietScope).
//
// A receiver whose kind gives no names is known by its place in the list
// (indexName). A new list may put another receiver in that place, so such
// a receiver is tried at once whenever the list changes.
//
// The rule for a receiver that opens: it has lasted once it stayed open for
// SETTLED_MS, the longest back-off. One closed sooner while it is still
// listed failed like one that did not open, so whatever a receiver does it
// becomes a device at most once per back-off; one that lasted is forgotten
// and tried again at once.
//
// Threads: belongs to one stream, on the acquisition thread. Bounded: only
// receivers that are listed are remembered.

#include "foundation/MillisecondClock.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zuvion {

class OpenRetries {
public:
    static constexpr int64_t FIRST_BACKOFF_MS = 1000;
    static constexpr int64_t MAX_BACKOFF_MS = 4000;
    static constexpr int64_t SETTLED_MS = MAX_BACKOFF_MS;

    // owner names the stream in the log line.
    OpenRetries(std::string owner, MillisecondClock& clock);

    // The name of the receiver at that place of a list that gives no names.
    static std::string indexName(std::size_t index);
    static bool isIndexName(const std::string& name);

    // The names the attached receivers are listed under now. The receivers
    // no longer listed are forgotten; a list that differs from the last one
    // lets failed receivers known by their place be tried at once.
    void listed(const std::vector<std::string>& names);

    // Whether the receiver may be tried now.
    bool mayTry(const std::string& name) const;
    // Whether its failure has been said, so that its next try runs quietly.
    bool said(const std::string& name) const;
    // The open failed (why: a few words for the log line).
    void failed(const std::string& name, const std::string& why);
    // It opened but has the serial number of a receiver that is open
    // already: tried again once an open receiver closes.
    void duplicate(const std::string& name);
    // It became a device that was open for openMs and is closed now. A
    // receiver refused as a duplicate may open now.
    void closed(const std::string& name, int64_t openMs);

private:
    struct Failure {
        int64_t retryAtMs = 0;
        int64_t backoffMs = 0;
        bool said = false;
        bool duplicate = false;
    };

    bool isListed(const std::string& name) const;
    Failure& fail(const std::string& name, const std::string& why);

    std::string m_owner;
    MillisecondClock& m_clock;
    std::vector<std::string> m_listed;
    std::map<std::string, Failure> m_failures; // listed receivers only
};

} // namespace Zuvion
