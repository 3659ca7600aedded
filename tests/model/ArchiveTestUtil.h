#pragma once
// Profile comparison shared by the archive and profile-manager tests.

#include "model/ZuvProfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace ZuvTest {

// Equal type and value; doubles and floats bit for bit, so that NaN counts.
inline ::testing::AssertionResult sameValue(const Zuvion::ZuvVariant& a, const Zuvion::ZuvVariant& b) {
    using Type = Zuvion::ZuvVariant::Type;
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << "types differ";
    switch (a.type()) {
    case Type::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0 ? ::testing::AssertionSuccess()
                                                  : ::testing::AssertionFailure() << x << " vs " << y;
    }
    case Type::Float: {
        const float x = a.toFloat(), y = b.toFloat();
        return std::memcmp(&x, &y, sizeof x) == 0 ? ::testing::AssertionSuccess()
                                                  : ::testing::AssertionFailure() << x << " vs " << y;
    }
    case Type::Int:
        return a.toInt() == b.toInt() ? ::testing::AssertionSuccess()
                                      : ::testing::AssertionFailure() << a.toInt() << " vs " << b.toInt();
    case Type::String:
        return *a.toString() == *b.toString() ? ::testing::AssertionSuccess()
                                              : ::testing::AssertionFailure() << "texts differ";
    case Type::Matrix: {
        const Zuvion::Matrix<double>& x = *a.toMatrix();
        const Zuvion::Matrix<double>& y = *b.toMatrix();
        if (x.rows() != y.rows() || x.cols() != y.cols())
            return ::testing::AssertionFailure() << "matrix shapes differ";
        for (unsigned i = 0; i < x.size(); ++i) {
            if (std::memcmp(&x[i], &y[i], sizeof(double)) != 0)
                return ::testing::AssertionFailure() << "matrix element " << i << " differs";
        }
        return ::testing::AssertionSuccess();
    }
    }
    return ::testing::AssertionFailure() << "unknown type";
}

inline void expectSameParameters(Zuvion::HashTableProfile& a, Zuvion::HashTableProfile& b) {
    std::vector<std::string> keysA, keysB;
    a.listKeys(keysA);
    b.listKeys(keysB);
    ASSERT_EQ(keysA, keysB);
    for (const std::string& key : keysA)
        EXPECT_TRUE(sameValue(*a.get(key), *b.get(key))) << "key " << key;
}

// One value of each type, with the edges of each.
inline void fillWithEveryType(Zuvion::HashTableProfile& profile) {
    using Zuvion::ZuvVariant;
    const double elements[] = {1.0, -2.0, 0.5, std::numeric_limits<double>::quiet_NaN(), 1e300, -0.0};
    profile.set("double", new ZuvVariant(-1.0 / 3.0));
    profile.set("int", new ZuvVariant(std::numeric_limits<int>::min()));
    profile.set("float", new ZuvVariant(0.1f));
    profile.set("matrix", new ZuvVariant(Zuvion::Matrix<double>(2, 3, elements, 6)));
    profile.set("string", new ZuvVariant(std::string("with\0zero and\nline end", 22)));
    profile.set(std::string("key\0with zero", 13), new ZuvVariant(7));
}

} // namespace ZuvTest
