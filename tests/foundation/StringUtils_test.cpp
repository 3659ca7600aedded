#include "foundation/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zuvion;

namespace {
struct SplitCase {
    std::string text;
    std::string separators;
    std::vector<std::string> words;
};
} // namespace

TEST(SplitString, Cases) {
    const SplitCase cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,b,c", " ", {"a,b,c"}},
        {"a, b,,  c", ", ", {"a", "b", "c"}},
        {"a\tb\r\nc d", ",", {"a", "b", "c", "d"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"key=value;x", "=;", {"key", "value", "x"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words{"stale"};
        splitString(c.text, words, c.separators);
        EXPECT_EQ(words, c.words) << "text [" << c.text << "] separators [" << c.separators << "]";
    }
}

TEST(SplitNumbers, StopAtTheFirstItemThatIsNoNumber) {
    std::vector<double> d{99};
    splitToDoubles(d, ",", "1,2.5,x,4");
    EXPECT_EQ(d, (std::vector<double>{1, 2.5}));

    splitToDoubles(d, ", ", " -3e2, 0.5 ,7");
    EXPECT_EQ(d, (std::vector<double>{-300, 0.5, 7}));

    std::vector<float> f;
    splitToFloats(f, ":", "0.25:12abc:5");
    EXPECT_EQ(f, (std::vector<float>{0.25f, 12.0f}));

    splitToDoubles(d, ",", "");
    EXPECT_TRUE(d.empty());
}

TEST(ParseTo, ReadsTheLeadingValue) {
    EXPECT_EQ(parseTo<int>("12abc"), 12);
    EXPECT_EQ(parseTo<int>("  -7"), -7);
    EXPECT_DOUBLE_EQ(parseTo<double>("1e-3"), 0.001);
    EXPECT_FLOAT_EQ(parseTo<float>("2.5 rest"), 2.5f);
}

TEST(ParseTo, FailuresNameTheText) {
    for (const std::string text : {"", "   ", "abc", "99999999999"}) {
        try {
            parseTo<int>(text);
            ADD_FAILURE() << "no exception for [" << text << "]";
        } catch (const StringConvertionException& e) {
            EXPECT_EQ(std::string(e.what()), "StringConvertion -> parseTo(): Fail to convert " + text);
        }
    }
    EXPECT_THROW(parseTo<double>("x1"), StringConvertionException);
}
