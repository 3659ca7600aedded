#pragma once
// A profile that counts its own destruction, for tests of who frees a
// profile carried by an event.

#include "model/ZuvProfile.h"

namespace ZuvTest {

class CountedProfile : public Zuvion::HashTableProfile {
public:
    explicit CountedProfile(int& deleted) : m_deleted(deleted) {}
    ~CountedProfile() override { ++m_deleted; }

private:
    int& m_deleted;
};

} // namespace ZuvTest
