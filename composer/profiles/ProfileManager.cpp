#include "composer/profiles/ProfileManager.h"

namespace Zuvion::Composer {

ProfileManager::ProfileManager(ZuvComposerMediator* mediator, const QString& prefix, int userCount,
                               QObject* parent)
    : ZuvComposerColleague(mediator, parent), m_prefix(prefix) {
    for (int i = 0; i < userCount; ++i) {
        const QString userName = m_prefix + QLatin1Char('-') + QString::number(i);
        m_profiles.append(new VirtualProfile(userName));
        m_names.append(userName);
    }
}

ProfileManager::~ProfileManager() {
    qDeleteAll(m_profiles);
}

bool ProfileManager::isValidIndex(int index) const {
    return !mediator().isNull() && index >= 0 && index < m_names.size();
}

QString ProfileManager::name(int index) const {
    return isValidIndex(index) ? m_names.at(index) : QString();
}

QPointer<VirtualProfile> ProfileManager::find(const QString& name) const {
    for (VirtualProfile* profile : m_profiles) {
        if (profile->name() == name)
            return profile;
    }
    return nullptr;
}

} // namespace Zuvion::Composer
