#pragma once
// The open receivers of a stream, each under its device id, and the search
// for a receiver that is not open yet: what the streams over every kind of
// receiver share. Receiver needs open(index), close(), isOpen() and
// serialNumber().

#include "input/InputDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace Zuvion {

template <typename Receiver> class ReceiverList {
public:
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

    // Deletes the receiver with that id (which closes it); false when none has it.
    bool remove(int id) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->id == id) {
                m_entries.erase(it);
                return true;
            }
        return false;
    }

    // Opens on receiver the first of the attached receivers whose serial
    // number known(serial) does not report, keeps it and answers its new id;
    // NO_DEVICE when none is left. One receiver is never opened twice.
    template <typename Known> int openNew(std::unique_ptr<Receiver> receiver, int attached, Known known) {
        for (int index = 0; index < attached; ++index) {
            if (!receiver->open(index))
                continue;
            if (known(receiver->serialNumber())) {
                receiver->close();
                continue;
            }
            break;
        }
        if (!receiver->isOpen())
            return NO_DEVICE;
        const int id = newDeviceId();
        m_entries.push_back({id, std::move(receiver)});
        return id;
    }

private:
    struct Entry {
        int id;
        std::unique_ptr<Receiver> receiver;
    };
    std::vector<Entry> m_entries; // in the order they were opened
};

} // namespace Zuvion
