#include "detection/DetectionParameters.h"

#include "foundation/Log.h"
#include "foundation/ParameterKey.h"
#include "foundation/SaturatingCast.h"
#include "model/ZuvProfile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace Zuvion {

namespace {

bool isNumber(const ZuvVariant& value) {
    const ZuvVariant::Type t = value.type();
    return t == ZuvVariant::Type::Double || t == ZuvVariant::Type::Int || t == ZuvVariant::Type::Float;
}

std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

DetectionParameter::DetectionParameter(std::string fullName, double defaultValue, double minimum,
                                       double maximum, ZuvVariant::Type storedAs)
    : m_name(std::move(fullName)), m_key(parameterKey(m_name)), m_default(defaultValue), m_minimum(minimum),
      m_maximum(maximum), m_storedAs(storedAs), m_serial(nextSerial()) {
    if (!accepts(defaultValue))
        throw std::invalid_argument("DetectionParameter : the default of " + m_name + " is out of its range");
    if (storedAs != ZuvVariant::Type::Double && storedAs != ZuvVariant::Type::Int &&
        storedAs != ZuvVariant::Type::Float)
        throw std::invalid_argument("DetectionParameter : " + m_name + " must be stored as a number");
}

bool DetectionParameter::accepts(double value) const {
    return std::isfinite(value) && value >= m_minimum && value <= m_maximum;
}

void DetectionParameter::writeDefault(ZuvProfile& profile) const {
    ZuvVariant* value = m_storedAs == ZuvVariant::Type::Int ? new ZuvVariant(saturatingCast<int>(m_default))
                        : m_storedAs == ZuvVariant::Type::Float
                            ? new ZuvVariant(static_cast<float>(m_default))
                            : new ZuvVariant(m_default);
    profile.set(m_key, value);
}

bool DetectionParameter::heldAtDefault(ZuvProfile* profile, bool asFloat) const {
    const ZuvVariant* value = profile ? profile->get(m_key) : nullptr;
    if (!value || !isNumber(*value))
        return false;
    if (asFloat)
        return narrowToFloat(value->toDouble()) == narrowToFloat(m_default);
    return value->toDouble() == m_default;
}

const Matrix<double>* storedMatrix(ZuvProfile& profile, const std::string& key) {
    const ZuvVariant* value = profile.get(key);
    return value ? value->toMatrix() : nullptr;
}

void writeDefaultParameters(ZuvProfile* profile, const std::vector<const DetectionParameter*>& parameters) {
    if (!profile)
        return;
    for (const DetectionParameter* parameter : parameters)
        parameter->writeDefault(*profile);
}

// The parameter's entry, or the gap where it would go; the table is not empty.
inline ParameterReader::Slot& ParameterReader::probe(std::uint64_t serial) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = static_cast<std::size_t>(serial * 0x9E3779B97F4A7C15ull >> 32) & mask;
    while (m_slots[i].serial != 0 && m_slots[i].serial != serial)
        i = (i + 1) & mask;
    return m_slots[i];
}

ParameterReader::Slot& ParameterReader::slotFor(std::uint64_t serial) {
    // At most half full, so that a probe ends soon at the entry or a gap. A
    // table past its bound starts again empty, should parameters keep coming.
    constexpr std::size_t FIRST_SIZE = 64, MAX_SIZE = 1024;
    if (!m_slots.empty()) {
        Slot& slot = probe(serial);
        if (slot.serial == serial)
            return slot;
    }
    if (2 * (m_used + 1) > m_slots.size()) {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_used = 0;
        m_slots.resize(old.size() < MAX_SIZE ? std::max(FIRST_SIZE, 2 * old.size()) : FIRST_SIZE);
        if (old.size() < MAX_SIZE)
            for (const Slot& kept : old)
                if (kept.serial != 0) {
                    probe(kept.serial) = kept;
                    ++m_used;
                }
    }
    ++m_used;
    Slot& slot = probe(serial);
    slot = Slot();
    slot.serial = serial;
    return slot;
}

const ZuvVariant* ParameterReader::lookUp(ZuvProfile& profile, const DetectionParameter& parameter) {
    const std::uint64_t generation = profile.layoutGeneration();
    if (generation == 0)
        return profile.get(parameter.key());
    Slot* found = m_slots.empty() ? nullptr : &probe(parameter.serial());
    Slot& slot = found && found->serial == parameter.serial() ? *found : slotFor(parameter.serial());
    if (slot.profile != &profile || slot.generation != generation || !slot.value) {
        ZuvVariant* const* value = profile.slotOf(parameter.key());
        if (!value)
            return nullptr;
        slot.profile = &profile;
        slot.generation = generation;
        slot.value = value;
    }
    return *slot.value;
}

double ParameterReader::read(ZuvProfile* profile, const DetectionParameter& parameter,
                             const std::string& owner) {
    if (!profile)
        return parameter.defaultValue();
    const ZuvVariant* value = lookUp(*profile, parameter);
    if (!value) {
        parameter.writeDefault(*profile);
        if (logThreshold <= LOG_INFO)
            logMessage(LOG_INFO, "%s: the profile lacked %s; its default %g is stored", owner.c_str(),
                       parameter.name().c_str(), parameter.defaultValue());
        return parameter.defaultValue();
    }
    if (isNumber(*value)) {
        const double number = value->toDouble();
        if (parameter.accepts(number))
            return number;
    }
    if (m_warned.insert(parameter.key()).second && logThreshold <= LOG_WARNING) {
        const char* why = isNumber(*value) ? "is not finite or lies outside" : "is no number in";
        logMessage(LOG_WARNING, "%s: the stored %s %s %g .. %g; the default %g is used", owner.c_str(),
                   parameter.name().c_str(), why, parameter.minimum(), parameter.maximum(),
                   parameter.defaultValue());
    }
    return parameter.defaultValue();
}

int ParameterReader::readInt(ZuvProfile* profile, const DetectionParameter& parameter,
                             const std::string& owner) {
    return saturatingCast<int>(read(profile, parameter, owner));
}

} // namespace Zuvion
