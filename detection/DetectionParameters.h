#pragma once
// How every detection reads its parameters from the user's profile and
// writes its defaults there. The profile is outside input (a .zvu file, an
// API set request, a profile sent over TCP), so no read trusts what it finds.
//
// A detection describes each parameter once, as a DetectionParameter (full
// name, default, accepted range, stored type), keeps the descriptions in a
// static table, and uses that table both for setDefaultParameters and for
// reading. The key (parameterKey of the full name) is hashed once, when the
// description is built.
//
// The reading rule, the same for every parameter of every detection:
// - a number (a ZuvVariant of type Double, Int or Float; set requests store
//   Float) that is finite and lies within [minimum, maximum] is the value;
// - a missing key gets the default written into the profile (so that a later
//   API set or get request finds the key) and the default is the value;
// - anything else (a matrix, a text, a non-finite or out-of-range number)
//   gives the default for now; the stored value is kept, and one warning per
//   key is logged until forgetWarnings (BufferedDetection calls it in init).
//
// Threads: a reader belongs to one detection and runs on the engine main
// thread with it; the descriptions are immutable and may be shared.

#include "foundation/ZuvVariant.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Zuvion {

class ZuvProfile;

class DetectionParameter {
public:
    // fullName: the suite word, a hyphen and the parameter name. The default
    // must lie within [minimum, maximum]; storedAs is Double, Int or Float.
    DetectionParameter(std::string fullName, double defaultValue, double minimum, double maximum,
                       ZuvVariant::Type storedAs = ZuvVariant::Type::Double);

    const std::string& name() const { return m_name; }
    // parameterKey(name()): what the profile holds the value under.
    const std::string& key() const { return m_key; }
    double defaultValue() const { return m_default; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    ZuvVariant::Type storedAs() const { return m_storedAs; }
    // Unique to the description and its copies (which share its key), never
    // 0: what a ParameterReader remembers a parameter by.
    std::uint64_t serial() const { return m_serial; }

    // Whether the value is one a detection accepts for this parameter.
    bool accepts(double value) const;
    // Stores a new variant of the stored type holding the default.
    void writeDefault(ZuvProfile& profile) const;
    // Whether the profile holds a number equal to the default under the key
    // (the test of a version key). asFloat compares both as floats, for the
    // detections whose version is a float widened to double.
    bool heldAtDefault(ZuvProfile* profile, bool asFloat = false) const;

private:
    std::string m_name;
    std::string m_key;
    double m_default;
    double m_minimum;
    double m_maximum;
    ZuvVariant::Type m_storedAs;
    std::uint64_t m_serial;
};

// The matrix the profile holds under the key; null when the key is missing
// or holds another type (the models and training data stored as matrices).
const Matrix<double>* storedMatrix(ZuvProfile& profile, const std::string& key);

// setDefaultParameters of most detections: every default of the table into
// the profile (null: nothing), replacing what the profile held.
void writeDefaultParameters(ZuvProfile* profile, const std::vector<const DetectionParameter*>& parameters);

class ParameterReader {
public:
    ParameterReader() = default;

    // The value by the rule above; owner names the detection in messages. A
    // null profile gives the default without a message.
    double read(ZuvProfile* profile, const DetectionParameter& parameter, const std::string& owner);
    float readFloat(ZuvProfile* profile, const DetectionParameter& parameter, const std::string& owner) {
        return static_cast<float>(read(profile, parameter, owner));
    }
    // Truncated toward zero, saturating at the int range.
    int readInt(ZuvProfile* profile, const DetectionParameter& parameter, const std::string& owner);

    // Lets every key warn once more.
    void forgetWarnings() { m_warned.clear(); }
    // For the checks a range cannot state (a matrix's shape, a bound that
    // depends on another value): true the first time the key is reported
    // since forgetWarnings, so that the caller warns once per key.
    bool firstWarning(const std::string& key) { return m_warned.insert(key).second; }

private:
    // The value under the parameter's key, or null when the profile lacks it.
    const ZuvVariant* lookUp(ZuvProfile& profile, const DetectionParameter& parameter);

    std::set<std::string> m_warned; // keys warned about since forgetWarnings
    // Where each parameter's value was found last (ZuvProfile::slotOf), so
    // that the reads of every block skip hashing the key again: a small
    // open-addressed table by the parameter's serial (0: an empty entry).
    struct Slot {
        std::uint64_t serial = 0;
        const ZuvProfile* profile = nullptr;
        std::uint64_t generation = 0;
        ZuvVariant* const* value = nullptr;
    };
    Slot& probe(std::uint64_t serial);
    // The parameter's entry, made when missing.
    Slot& slotFor(std::uint64_t serial);
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

} // namespace Zuvion
