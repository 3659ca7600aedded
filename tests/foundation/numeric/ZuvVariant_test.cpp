#include "foundation/ZuvVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

using namespace Zuvion;
using Type = ZuvVariant::Type;

TEST(ZuvVariant, ConstructorsSetTheType) {
    EXPECT_EQ(ZuvVariant().type(), Type::Int);
    EXPECT_EQ(ZuvVariant().toInt(), 0);
    EXPECT_EQ(ZuvVariant(1.5).type(), Type::Double);
    EXPECT_EQ(ZuvVariant(3).type(), Type::Int);
    EXPECT_EQ(ZuvVariant(1.5f).type(), Type::Float);
    EXPECT_EQ(ZuvVariant(ones(2, 2)).type(), Type::Matrix);
    EXPECT_EQ(ZuvVariant(std::string("x")).type(), Type::String);
    EXPECT_EQ(static_cast<int>(Type::Matrix), 3);
}

TEST(ZuvVariant, NumberConversions) {
    EXPECT_EQ(ZuvVariant(2.9).toInt(), 2);
    EXPECT_EQ(ZuvVariant(-2.9).toInt(), -2);
    EXPECT_EQ(ZuvVariant(-2.9f).toInt(), -2);
    EXPECT_EQ(ZuvVariant(7).toDouble(), 7.0);
    EXPECT_EQ(ZuvVariant(0.1f).toDouble(), static_cast<double>(0.1f));
    EXPECT_NE(ZuvVariant(0.1f).toDouble(), 0.1);
    EXPECT_EQ(ZuvVariant(0.1).toFloat(), 0.1f);
    EXPECT_EQ(ZuvVariant(16777217).toFloat(), 16777216.0f);
    EXPECT_EQ(ZuvVariant(2147483647.9).toInt(), 2147483647);
    EXPECT_EQ(ZuvVariant(-2147483648.9).toInt(), -2147483647 - 1);
}

TEST(ZuvVariant, ToIntSaturatesValuesOutsideTheIntRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const int top = std::numeric_limits<int>::max();
    const int bottom = std::numeric_limits<int>::min();
    const std::pair<double, int> cases[] = {
        {std::nan(""), 0},       {inf, top},   {-inf, bottom}, {2147483648.0, top},
        {-2147483649.0, bottom}, {1e300, top},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZuvVariant(c.first).toInt(), c.second) << c.first;
        EXPECT_EQ(ZuvVariant(static_cast<float>(c.first)).toInt(), c.second) << c.first;
    }
}

TEST(ZuvVariant, ConvertibilityAndReadersOfOtherKinds) {
    const ZuvVariant text(std::string("abc"));
    const ZuvVariant matrix(ones(1, 2));
    const ZuvVariant number(2.5f);
    for (Type t : {Type::Double, Type::Int, Type::Float}) {
        EXPECT_TRUE(number.isConvertibleTo(t));
        EXPECT_FALSE(text.isConvertibleTo(t));
        EXPECT_FALSE(matrix.isConvertibleTo(t));
    }
    EXPECT_FALSE(number.isConvertibleTo(Type::Matrix));
    EXPECT_FALSE(number.isConvertibleTo(Type::String));
    EXPECT_TRUE(matrix.isConvertibleTo(Type::Matrix));
    EXPECT_FALSE(matrix.isConvertibleTo(Type::String));
    EXPECT_TRUE(text.isConvertibleTo(Type::String));
    EXPECT_FALSE(text.isConvertibleTo(static_cast<Type>(5)));
    EXPECT_FALSE(number.isConvertibleTo(static_cast<Type>(-1)));

    EXPECT_EQ(text.toDouble(), 0.0);
    EXPECT_EQ(text.toInt(), 0);
    EXPECT_EQ(matrix.toFloat(), 0.0f);
    EXPECT_EQ(text.toMatrix(), nullptr);
    EXPECT_EQ(matrix.toString(), nullptr);
    EXPECT_EQ(number.toMatrix(), nullptr);
    EXPECT_EQ(number.toString(), nullptr);
    ASSERT_NE(text.toString(), nullptr);
    EXPECT_EQ(*text.toString(), "abc");
}

TEST(ZuvVariant, CopiesOwnTheirOwnMatrixAndText) {
    const double src[] = {1, 2, 3, 4};
    ZuvVariant a{Matrix<double>(2, 2, src, 4)};
    ZuvVariant b(a);
    ASSERT_NE(b.toMatrix(), nullptr);
    EXPECT_NE(b.toMatrix(), a.toMatrix());
    EXPECT_EQ((*b.toMatrix())(1, 1), 4.0);
    (*b.toMatrix())(1, 1) = -4;
    EXPECT_EQ((*a.toMatrix())(1, 1), 4.0);

    ZuvVariant s(std::string("left"));
    ZuvVariant t(s);
    *t.toString() += "+";
    EXPECT_EQ(*s.toString(), "left");
    EXPECT_EQ(*t.toString(), "left+");

    // Assignment across kinds releases what was held and copies anew.
    ZuvVariant c(7);
    c = a;
    EXPECT_NE(c.toMatrix(), a.toMatrix());
    EXPECT_EQ((*c.toMatrix())(0, 1), 2.0);
    c = s;
    EXPECT_EQ(c.type(), Type::String);
    EXPECT_NE(c.toString(), s.toString());
    EXPECT_EQ(*c.toString(), "left");
    c = ZuvVariant(1.25);
    EXPECT_EQ(c.type(), Type::Double);
    EXPECT_EQ(c.toDouble(), 1.25);
}

TEST(ZuvVariant, SelfAssignmentKeepsTheValue) {
    ZuvVariant s(std::string("keep"));
    const std::string* before = s.toString();
    ZuvVariant& self = s;
    s = self;
    EXPECT_EQ(s.toString(), before);
    EXPECT_EQ(*s.toString(), "keep");

    ZuvVariant m(ones(1, 3));
    ZuvVariant& selfM = m;
    m = selfM;
    EXPECT_EQ(m.toMatrix()->cols(), 3u);
}

TEST(ZuvVariant, Printing) {
    const double src[] = {1, 2.5, -3, 4};
    const std::pair<ZuvVariant, std::string> cases[] = {
        {ZuvVariant(1.5), "1.5"},
        {ZuvVariant(-3), "-3"},
        {ZuvVariant(0.25f), "0.25"},
        {ZuvVariant(Matrix<double>(2, 2, src, 4)), "1, 2.5\n-3, 4\n"},
        {ZuvVariant(std::string("a b")), "a b"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        out << c.first;
        EXPECT_EQ(out.str(), c.second);
    }
    std::ostringstream fixed;
    fixed.precision(2);
    fixed << std::fixed << ZuvVariant(1.0 / 3);
    EXPECT_EQ(fixed.str(), "0.33");
}
