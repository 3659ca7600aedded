#include "foundation/numeric/ZuvVariant.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace Zuvion {

namespace {
bool isNumber(ZuvVariant::Type type) {
    return type == ZuvVariant::Type::Double || type == ZuvVariant::Type::Int ||
           type == ZuvVariant::Type::Float;
}

// Truncation toward zero for every value a double can hold: a plain cast of
// NaN or of a value beyond the int range would be undefined.
int saturatingInt(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
} // namespace

ZuvVariant::ZuvVariant(const Matrix<double>& value) : m_type(Type::Matrix) {
    m_value.matrix = new Matrix<double>(value);
}

ZuvVariant::ZuvVariant(const std::string& value) : m_type(Type::String) {
    m_value.text = new std::string(value);
}

ZuvVariant::ZuvVariant(const ZuvVariant& other) : m_type(other.m_type) {
    if (m_type == Type::Matrix)
        m_value.matrix = new Matrix<double>(*other.m_value.matrix);
    else if (m_type == Type::String)
        m_value.text = new std::string(*other.m_value.text);
    else
        m_value = other.m_value;
}

ZuvVariant& ZuvVariant::operator=(const ZuvVariant& other) {
    if (this != &other) {
        ZuvVariant copy(other);
        release();
        m_value = copy.m_value;
        m_type = copy.m_type;
        // The copy's object now belongs to this; keep its destructor off it.
        copy.m_type = Type::Int;
    }
    return *this;
}

void ZuvVariant::release() {
    if (m_type == Type::Matrix)
        delete m_value.matrix;
    else if (m_type == Type::String)
        delete m_value.text;
}

bool ZuvVariant::isConvertibleTo(Type type) const {
    switch (type) {
    case Type::Double:
    case Type::Int:
    case Type::Float:
        return isNumber(m_type);
    case Type::Matrix:
    case Type::String:
        return m_type == type;
    }
    return false;
}

double ZuvVariant::toDouble() const {
    if (!isConvertibleTo(Type::Double))
        return 0.0;
    switch (m_type) {
    case Type::Int:
        return m_value.i;
    case Type::Float:
        return m_value.f;
    default:
        return m_value.d;
    }
}

int ZuvVariant::toInt() const {
    if (!isConvertibleTo(Type::Int))
        return 0;
    switch (m_type) {
    case Type::Double:
        return saturatingInt(m_value.d);
    case Type::Float:
        return saturatingInt(m_value.f);
    default:
        return m_value.i;
    }
}

float ZuvVariant::toFloat() const {
    if (!isConvertibleTo(Type::Float))
        return 0.0f;
    switch (m_type) {
    case Type::Double:
        return static_cast<float>(m_value.d);
    case Type::Int:
        return static_cast<float>(m_value.i);
    default:
        return m_value.f;
    }
}

Matrix<double>* ZuvVariant::toMatrix() {
    return isConvertibleTo(Type::Matrix) ? m_value.matrix : nullptr;
}

const Matrix<double>* ZuvVariant::toMatrix() const {
    return isConvertibleTo(Type::Matrix) ? m_value.matrix : nullptr;
}

std::string* ZuvVariant::toString() {
    return isConvertibleTo(Type::String) ? m_value.text : nullptr;
}

const std::string* ZuvVariant::toString() const {
    return isConvertibleTo(Type::String) ? m_value.text : nullptr;
}

std::ostream& operator<<(std::ostream& out, const ZuvVariant& value) {
    switch (value.type()) {
    case ZuvVariant::Type::Double:
        return out << value.toDouble();
    case ZuvVariant::Type::Int:
        return out << value.toInt();
    case ZuvVariant::Type::Float:
        return out << value.toFloat();
    case ZuvVariant::Type::Matrix:
        return out << *value.toMatrix();
    case ZuvVariant::Type::String:
        return out << *value.toString();
    }
    return out;
}

} // namespace Zuvion
