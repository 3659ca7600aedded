#pragma once
// The value type of every profile entry and detection parameter: one of a
// double, an int, a float, a matrix or a text. A variant owns the matrix or
// text it holds and never shares it with another variant.

#include "foundation/numeric/Matrix.h"

#include <iosfwd>
#include <string>

namespace Zuvion {

class ZuvVariant {
public:
    enum class Type : int { Double = 0, Int = 1, Float = 2, Matrix = 3, String = 4 };

    ZuvVariant() : m_type(Type::Int) { m_value.i = 0; }
    ZuvVariant(double value) : m_type(Type::Double) { m_value.d = value; }
    ZuvVariant(int value) : m_type(Type::Int) { m_value.i = value; }
    ZuvVariant(float value) : m_type(Type::Float) { m_value.f = value; }
    ZuvVariant(const Matrix<double>& value);
    ZuvVariant(const std::string& value);
    ZuvVariant(const ZuvVariant& other);
    ~ZuvVariant() { release(); }

    // Copies first, so a copy that runs out of memory leaves this unchanged.
    ZuvVariant& operator=(const ZuvVariant& other);

    Type type() const { return m_type; }

    // Numbers convert among themselves; a matrix or text only to its own type.
    bool isConvertibleTo(Type type) const;

    // 0 when the variant holds no number. Non-finite and out-of-range values
    // saturate in toInt (NaN gives 0).
    double toDouble() const;
    int toInt() const;
    float toFloat() const;

    // The owned object, or null when the variant holds another type; valid
    // until the variant is assigned to or destroyed.
    Matrix<double>* toMatrix();
    const Matrix<double>* toMatrix() const;
    std::string* toString();
    const std::string* toString() const;

private:
    void release();

    union Value {
        double d;
        int i;
        float f;
        Matrix<double>* matrix;
        std::string* text;
    } m_value;
    Type m_type;
};

// Numbers with the stream's formatting, a matrix as rows of ", "-separated
// values each ended by a line end, a text as its characters.
std::ostream& operator<<(std::ostream& out, const ZuvVariant& value);

} // namespace Zuvion
