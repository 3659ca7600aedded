#pragma once
// Names the simulated users and owns one parameter store per user: the i-th
// user is called prefix-i (the window makes "Player-0" and "Player-1") and
// its store carries that name. Engines and algorithms hold the stores only
// through guarded pointers.
//
// Names and stores have the same length and order. GUI thread only.

#include "composer/mediator/ZuvComposerColleague.h"
#include "composer/profiles/VirtualProfile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVector>

namespace Zuvion::Composer {

class ProfileManager : public ZuvComposerColleague {
    Q_OBJECT

public:
    ProfileManager(ZuvComposerMediator* mediator, const QString& prefix, int userCount,
                   QObject* parent = nullptr);
    ~ProfileManager() override;

    // A user number that names a user, while the mediator still exists.
    bool isValidIndex(int index) const;
    // The user's name, or the empty text for an invalid index.
    QString name(int index) const;
    // The first store with exactly that name, or null.
    QPointer<VirtualProfile> find(const QString& name) const;

private:
    QVector<VirtualProfile*> m_profiles; // owned
    QList<QString> m_names;
    QString m_prefix;
};

} // namespace Zuvion::Composer
