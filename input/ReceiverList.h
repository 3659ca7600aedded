#pragma once
// The open receivers of a stream, each under its device id and the name it
// is listed under, and the search for a receiver that is not open yet: what
// the streams over every kind of receiver share. Receiver needs open(index),
// openNamed(name), close(), isOpen() and serialNumber().
//
// A listed receiver that does not become a device, or that is lost soon
// after it became one, is remembered (see OpenRetries): it is not tried again
// on every pass of the acquisition loop.

#include "foundation/Log.h"
#include "input/InputDevice.h"
#include "input/OpenRetries.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zuvion {

template <typename Receiver> class ReceiverList {
public:
    // owner names the stream in the log.
    ReceiverList(std::string owner, MillisecondClock& clock)
        : m_clock(clock), m_retries(std::move(owner), clock) {}

    Receiver* find(int id) const {
        for (const Entry& entry : m_entries)
            if (entry.id == id)
                return entry.receiver.get();
        return nullptr;
    }

    bool isSerialKnown(const std::wstring& serial) const {
        for (const Entry& entry : m_entries)
            if (entry.receiver->serialNumber() == serial)
                return true;
        return false;
    }

    std::size_t size() const { return m_entries.size(); }

    // Deletes the receiver with that id (which closes it); false when none
    // has it. relist() first lists the attached receivers afresh (through
    // listed()), so that one that was unplugged is told from one lost while
    // still plugged in; the receiver goes whatever relist() throws.
    template <typename Relist> bool remove(int id, Relist relist) {
        if (!find(id))
            return false;
        try {
            relist();
        } catch (...) {
            drop(id);
            throw;
        }
        const auto [name, openMs] = drop(id);
        m_retries.closed(name, openMs);
        return true;
    }

    // The attached receivers now, index by index: the names they are listed
    // under, as many as attached (a receiver that gives no names is known by
    // its index).
    void listed(std::vector<std::string> names, int attached) {
        names.resize(static_cast<std::size_t>(std::max(attached, 0)));
        for (std::size_t index = 0; index < names.size(); ++index)
            if (names[index].empty())
                names[index] = OpenRetries::indexName(index);
        m_retries.listed(names);
        m_names = std::move(names);
    }

    // Opens the first listed receiver that is neither open nor waiting for
    // its next try, on a receiver that make() gives (made only when there is
    // one to try), skipping any whose serial number known(serial) reports;
    // keeps it and answers its new id, or NO_DEVICE. One receiver is never
    // opened twice. A named receiver is opened by its name, as the receiver
    // lists afresh: one that left since this list was taken must not bring
    // another in its place under its name.
    template <typename Make, typename Known> int openNew(Make make, Known known) {
        std::unique_ptr<Receiver> receiver;
        for (std::size_t index = 0; index < m_names.size(); ++index) {
            const std::string& name = m_names[index];
            if (isOpenName(name) || !m_retries.mayTry(name))
                continue;
            if (!receiver)
                receiver = make();
            // What the layers below log about a failure already said.
            std::optional<LogQuietScope> quiet;
            if (m_retries.said(name))
                quiet.emplace();
            const bool opened = OpenRetries::isIndexName(name) ? receiver->open(static_cast<int>(index))
                                                               : receiver->openNamed(name);
            if (!opened) {
                m_retries.failed(name, "cannot be opened");
                continue;
            }
            if (known(receiver->serialNumber())) {
                receiver->close();
                m_retries.duplicate(name);
                continue;
            }
            const int id = newDeviceId();
            m_entries.push_back({id, name, std::move(receiver), m_clock.nowMs()});
            return id;
        }
        return NO_DEVICE;
    }

private:
    struct Entry {
        int id;
        std::string name;
        std::unique_ptr<Receiver> receiver;
        int64_t openedAtMs;
    };

    // Deletes the entry with that id; answers its name and how long it was open.
    std::pair<std::string, int64_t> drop(int id) {
        const auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.id == id; });
        std::pair<std::string, int64_t> closed{it->name, m_clock.nowMs() - it->openedAtMs};
        m_entries.erase(it);
        return closed;
    }

    bool isOpenName(const std::string& name) const {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [&](const Entry& e) { return e.name == name; });
    }

    MillisecondClock& m_clock;
    std::vector<Entry> m_entries; // in the order they were opened
    std::vector<std::string> m_names;
    OpenRetries m_retries;
};

} // namespace Zuvion
