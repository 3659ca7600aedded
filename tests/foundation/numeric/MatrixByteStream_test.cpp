#include "MatrixTestUtil.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Zuvion;
using ZuvTest::isMatrix;
using ZuvTest::mat;
using ZuvTest::matrixError;

namespace {
std::vector<char> bytes(std::initializer_list<int> values) {
    std::vector<char> v;
    for (int b : values)
        v.push_back(static_cast<char>(b));
    return v;
}

// The 1 x 2 matrix holding 1.0 and -2.0.
const std::vector<char> EXAMPLE =
    bytes({0x00, 0x28, 0, 0, 0,    1,    0, 0, 0, 2, 0, 0, 0, 8,    0x00, 0x29, 0,   0,
           0,    0,    0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0x45, 0x4F, 0x4D});

const std::string PREFIX = "Matrix Parameters Error : incorrect format of input byte stream : ";
} // namespace

TEST(MatrixByteStream, WritesTheDocumentedLayout) {
    std::vector<char> out = bytes({'x', 'y'});
    mat(1, 2, {1.0, -2.0}).toByteStream(out);
    ASSERT_EQ(out.size(), 2 + EXAMPLE.size());
    EXPECT_EQ(std::vector<char>(out.begin() + 2, out.end()), EXAMPLE);
    EXPECT_EQ(out[0], 'x');

    std::vector<char> empty;
    Matrix<double>().toByteStream(empty);
    EXPECT_EQ(empty.size(), 27u);

    // Header integers big-endian, elements little-endian, element size 4.
    std::vector<char> u;
    mat<unsigned int>(1, 1, {0x01020304u}).toByteStream(u);
    EXPECT_EQ(u, bytes({0, '(', 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, ')', 4, 3, 2, 1, 'E', 'O', 'M'}));
    std::vector<char> big;
    Matrix<unsigned int>(258, 1).toByteStream(big);
    EXPECT_EQ(std::vector<char>(big.begin() + 2, big.begin() + 6), bytes({0, 0, 1, 2}));
}

TEST(MatrixByteStream, ReadsBackStreamsOneAfterAnother) {
    const Matrix<double> a = mat(2, 3, {1.5, -0.0, 1e300, -7.0, 0.125, std::nan("")});
    const Matrix<double> b = mat(1, 1, {42.0});
    std::vector<char> stream;
    a.toByteStream(stream);
    b.toByteStream(stream);
    Matrix<double>().toByteStream(stream);

    int offset = 0;
    const Matrix<double> a2(stream, &offset);
    EXPECT_EQ(offset, 19 + 8 * 6);
    const Matrix<double> b2(stream, &offset);
    EXPECT_EQ(offset, 19 + 8 * 6 + 27);
    const Matrix<double> e(stream, &offset);
    EXPECT_EQ(offset, int(stream.size()));
    EXPECT_TRUE(e.isEmpty());
    EXPECT_TRUE(isMatrix(b2, 1, 1, {42.0}));
    ASSERT_EQ(a2.rows(), 2u);
    ASSERT_EQ(a2.cols(), 3u);
    EXPECT_EQ(std::memcmp(&a2[0], &a[0], 5 * sizeof(double)), 0); // keeps the sign of -0.0
    EXPECT_TRUE(std::isnan(a2[5]));

    const Matrix<double> fromNull(EXAMPLE, nullptr);
    EXPECT_TRUE(isMatrix(fromNull, 1, 2, {1.0, -2.0}));

    std::vector<char> u;
    mat<unsigned int>(2, 2, {0u, 1u, 4294967295u, 7u}).toByteStream(u);
    int uOffset = 0;
    EXPECT_TRUE(isMatrix(Matrix<unsigned int>(u, &uOffset), 2, 2, {0u, 1u, 4294967295u, 7u}));
    EXPECT_EQ(uOffset, 19 + 16);
}

TEST(MatrixByteStream, MalformedStreamsAreParameterErrors) {
    std::vector<char> uStream;
    mat<unsigned int>(1, 2, {1u, 2u}).toByteStream(uStream);
    auto with = [](std::vector<char> v, std::size_t at, char value) {
        v[at] = value;
        return v;
    };
    const struct {
        std::vector<char> stream;
        std::string inner;
    } cases[] = {
        {with(EXAMPLE, 0, 1), "Matrix Parameters Error : unexpected start of header"},
        {with(EXAMPLE, 1, '['), "Matrix Parameters Error : unexpected start of header"},
        {uStream, "Matrix Parameters Error : element size mismatch"},
        {with(EXAMPLE, 13, 4), "Matrix Parameters Error : element size mismatch"},
        {with(EXAMPLE, 15, ']'), "Matrix Parameters Error : unexpected end of header"},
        {with(EXAMPLE, 14, 1), "Matrix Parameters Error : unexpected end of header"},
        {with(EXAMPLE, 34, 'N'), "Matrix Parameters Error : unexpected end of footer"},
        // rows 0: the footer then sits right after the header.
        {bytes({0, '(', 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 8, 0, ')', 'E', 'O', 'M'}),
         "Matrix Size Error : zero size matrix"},
    };
    for (const auto& c : cases) {
        int offset = 0;
        const MatrixError e = matrixError([&] { Matrix<double>(c.stream, &offset); });
        EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR);
        EXPECT_EQ(std::string(e.what()), PREFIX + c.inner);
        EXPECT_EQ(offset, 0);
    }
    std::vector<char> dStream;
    ones(1, 1).toByteStream(dStream);
    EXPECT_EQ(std::string(matrixError([&] { Matrix<unsigned int>(dStream, nullptr); }).what()),
              PREFIX + "Matrix Parameters Error : element size mismatch");
}

TEST(MatrixByteStream, CutStreamsAndHugeHeadersFailWithoutReadingPastTheEnd) {
    // Every cut of the example, as an exactly sized copy so that ASan sees any over-read.
    for (std::size_t length = 0; length < EXAMPLE.size(); ++length) {
        const std::vector<char> cut(EXAMPLE.begin(), EXAMPLE.begin() + length);
        int offset = 0;
        const MatrixError e = matrixError([&] { Matrix<double>(cut, &offset); });
        EXPECT_EQ(e.kind(), MATRIX_PARAMETERS_ERROR) << length;
        EXPECT_EQ(e.message().rfind("incorrect format of input byte stream : ", 0), 0u) << length;
        EXPECT_EQ(offset, 0);
    }
    // rows x cols x 8 beyond 32 bits, and sizes that fit 32 bits but not the vector: neither allocates.
    const std::vector<char> headers[] = {
        bytes({0, '(', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 8, 0, ')', 'E', 'O', 'M'}),
        bytes({0, '(', 0, 1, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 8, 0, ')', 'E', 'O', 'M'}),
        bytes({0, '(', 0, 0, 0x10, 0, 0, 0, 0x10, 0, 0, 0, 0, 8, 0, ')', 'E', 'O', 'M'}),
        bytes({0, '(', 0x1F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 8, 0, ')', 'E', 'O', 'M'}),
    };
    for (const auto& h : headers)
        EXPECT_EQ(matrixError([&] { Matrix<double>(h, nullptr); }).kind(), MATRIX_PARAMETERS_ERROR);

    // Offsets outside the vector.
    for (int bad : {-1, -100000, 35, 1000}) {
        int offset = bad;
        EXPECT_EQ(matrixError([&] { Matrix<double>(EXAMPLE, &offset); }).kind(), MATRIX_PARAMETERS_ERROR);
        EXPECT_EQ(offset, bad);
    }
}
