#include "composer/profiles/VirtualProfile.h"

#include "foundation/Log.h"

namespace Zuvion::Composer {

namespace {

// Mentrix action bits, neutral (1) to disappear (8192).
constexpr unsigned kFirstActionBit = 1;
constexpr unsigned kLastActionBit = 8192;
constexpr int kFaciorClasses = 19;

} // namespace

VirtualProfile::VirtualProfile(const QString& name) : m_name(name) {
    fillDefaults();
    m_defaultCount = m_parameters.size();
}

QString VirtualProfile::value(const QString& key) {
    const auto found = m_parameters.constFind(key);
    if (found != m_parameters.constEnd())
        return found.value();
    if (mayInsert(key))
        m_parameters.insert(key, QString());
    return QString();
}

void VirtualProfile::setValue(const QString& key, const QString& text) {
    if (!m_parameters.contains(key) && !mayInsert(key)) {
        logMessage(LOG_WARNING,
                   "VirtualProfile %s: parameter not stored, key too long or too many keys (%d chars)",
                   qPrintable(m_name), key.size());
        return;
    }
    m_parameters.insert(key, text);
}

bool VirtualProfile::mayInsert(const QString& key) const {
    return key.size() <= kMaxKeyLength && m_parameters.size() - m_defaultCount < kMaxAddedKeys;
}

void VirtualProfile::fillDefaults() {
    // Real-valued defaults go through the general number format, as a
    // rating written later does: 8.0 reads "8", 0.0 reads "0".
    const QString eight = QString::number(8.0, 'g');
    const QString zero = QString::number(0.0, 'g');
    const struct {
        const char* key;
        const char* text;
    } fixed[] = {
        {"mentrix-activeActions", "2"},
        {"mentrix-maxActiveActions", "4"},
        {"mentrix-activationThreshold", "4"},
        {"mentrix-action1Threshold", "5"},
        {"mentrix-action2Threshold", "5"},
        {"mentrix-action3Threshold", "5"},
        {"mentrix-action4Threshold", "5"},
        {"mentrix-trainingControl", "0"},
        {"mentrix-trainingAction", "1"},
        {"mentrix-trainedActions", "0"},
        {"mentrix-enableCachedClassifiers", "1"},
        {"mentrix-maxCachedClassifiers", "20"},
        {"he-horieye_sensitivity", "500"},
        {"blinkWinkG3-blink_sensitivity", "500"},
        {"blinkWinkG3-leftWink_sensitivity", "500"},
        {"blinkWinkG3-rightWink_sensitivity", "500"},
        {"EyeMovement-verteye_sensitivity", "500"},
        {"blink-blink_sensitivity", "880"},
        {"wink-wink_sensitivity", "999"},
        {"smile-smile_sensitivity", "500"},
        {"smile-smile_range", "50"},
        {"smile-clench_sensitivity", "500"},
        {"smile-clench_range", "50"},
        {"eyebrow-eyebrow_sensitivity", "500"},
        {"eyebrow-eyebrow_range", "50"},
        {"ntfacior-trainingTimeInSec", "8"},
        {"ntfacior-useUniversalSig", "1"},
        {"ntfacior-trainedSigEnabled", "0"},
        {"ntfacior-trainedActions", "0"},
    };
    for (const auto& entry : fixed)
        m_parameters.insert(QString::fromLatin1(entry.key), QString::fromLatin1(entry.text));
    m_parameters.insert(QStringLiteral("mentrix-trainingTimeInSec"), eight);
    m_parameters.insert(QStringLiteral("mentrix-overallSkillRating"), zero);
    for (unsigned bit = kFirstActionBit; bit <= kLastActionBit; bit <<= 1)
        m_parameters.insert(QStringLiteral("mentrix-actionRating%1").arg(bit), zero);
    for (int c = 0; c < kFaciorClasses; ++c)
        m_parameters.insert(QStringLiteral("ntfacior-Class_%1_sensitivity").arg(c), QStringLiteral("500"));
}

} // namespace Zuvion::Composer
