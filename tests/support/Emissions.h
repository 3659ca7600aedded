#pragma once
// Records the arguments of every emission of one Qt signal, for tests that
// build without QtTest (its QSignalSpy). The connection ends with the record.

#include <QObject>

#include <tuple>
#include <vector>

namespace ZuvTest {

template <typename... Args> class Emissions {
public:
    template <typename Sender, typename Signal> Emissions(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &m_receiver,
                         [this](Args... args) { m_calls.emplace_back(args...); });
    }

    int count() const { return static_cast<int>(m_calls.size()); }
    const std::tuple<Args...>& at(int index) const { return m_calls.at(static_cast<size_t>(index)); }
    const std::tuple<Args...>& last() const { return m_calls.back(); }

private:
    QObject m_receiver;
    std::vector<std::tuple<Args...>> m_calls;
};

} // namespace ZuvTest
