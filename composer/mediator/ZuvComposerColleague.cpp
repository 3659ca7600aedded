#include "composer/mediator/ZuvComposerColleague.h"

namespace Zuvion::Composer {

ZuvComposerColleague::ZuvComposerColleague(ZuvComposerMediator* mediator, QObject* parent)
    : QObject(parent), m_mediator(mediator) {}

ZuvComposerColleague::~ZuvComposerColleague() = default;

} // namespace Zuvion::Composer
