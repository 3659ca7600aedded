#include "composer/mediator/ZuvComposerMediator.h"

namespace Zuvion::Composer {

ZuvComposerMediator::ZuvComposerMediator(QObject* parent) : QObject(parent) {}

ZuvComposerMediator::~ZuvComposerMediator() = default;

void ZuvComposerMediator::algUpdateLogDisplay(VirtualZuvEngine* engine) {
    algUpdateLogDisplay(engine, QString());
}

} // namespace Zuvion::Composer
