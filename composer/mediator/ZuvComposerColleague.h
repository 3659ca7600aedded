#pragma once
// Base of every colleague of the simulator's mediator. A colleague reaches
// the mediator only through the guarded pointer, which reads null once the
// mediator is gone, so a colleague that outlives it calls nothing.

#include "composer/mediator/ZuvComposerMediator.h"

#include <QObject>
#include <QPointer>

namespace Zuvion::Composer {

class ZuvComposerColleague : public QObject {
    Q_OBJECT

public:
    // The mediator is not owned; the parent is the Qt parent.
    ZuvComposerColleague(ZuvComposerMediator* mediator, QObject* parent = nullptr);
    ~ZuvComposerColleague() override;

    // Null once the mediator has been destroyed: test before every call.
    QPointer<ZuvComposerMediator> mediator() const { return m_mediator; }

private:
    QPointer<ZuvComposerMediator> m_mediator;
};

} // namespace Zuvion::Composer
