#include "composer/zml/ZuvStateController.h"

#include "composer/zml/ZmlScriptHandler.h"

#include <QFile>

namespace Zuvion::Composer {

ZuvStateController::ZuvStateController(ZuvComposerMediator* mediator, QObject* parent)
    : ZuvComposerColleague(mediator, parent), m_frameCache(new QCache<unsigned, ZuvState>(kCacheCost)) {}

ZuvStateController::~ZuvStateController() = default;

bool ZuvStateController::load(const QString& path) {
    m_script.clear();
    m_frameCache->clear();
    QFile file(path);
    ZmlScriptHandler handler(&file);
    if (handler.parse(&m_script))
        return true;
    m_errorText = handler.errorString();
    return false;
}

bool ZuvStateController::frame(ZuvStateHandle destination, unsigned tick) {
    if (!destination)
        return false;
    if (m_script.copyKeyFrame(tick, destination))
        return true;
    if (const ZuvState* cached = m_frameCache->object(tick)) { // now the most recently used
        ZS_Copy(destination, cached);
        return true;
    }
    auto derived = std::make_unique<ZuvState>();
    if (!m_script.latestKeyFrame(tick, derived.get()))
        return false;
    m_script.applyAutoreset(derived.get());
    ZS_Copy(destination, derived.get());
    m_frameCache->insert(tick, derived.release(), 1);
    return true;
}

} // namespace Zuvion::Composer
