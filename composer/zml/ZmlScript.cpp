#include "composer/zml/ZmlScript.h"

#include "composer/zml/StateSetters.h"

#include <iterator>

namespace Zuvion::Composer {

ZmlScript::~ZmlScript() = default;

void ZmlScript::clear() {
    m_autoresetTable.clear();
    m_mentrixTrainingResults.clear();
    m_faciorTrainingResults.clear();
    m_keyFrames.clear();
    m_scriptLength = 0;
}

const ZuvState* ZmlScript::keyFrame(unsigned tick) const {
    const auto it = m_keyFrames.find(tick);
    return it == m_keyFrames.end() ? nullptr : &it->second;
}

bool ZmlScript::copyKeyFrame(unsigned tick, ZuvStateHandle destination) const {
    const ZuvState* frame = keyFrame(tick);
    if (!frame)
        return false;
    ZS_Copy(destination, frame);
    return true;
}

bool ZmlScript::latestKeyFrame(unsigned tick, ZuvStateHandle destination) const {
    auto it = m_keyFrames.upper_bound(tick);
    if (it == m_keyFrames.begin())
        return false;
    ZS_Copy(destination, &std::prev(it)->second);
    return true;
}

void ZmlScript::setKeyFrame(unsigned tick, const ZuvState& record) {
    m_keyFrames.insert_or_assign(tick, record);
}

std::size_t ZmlScript::keyFramesFrom(unsigned tick) const {
    return static_cast<std::size_t>(std::distance(m_keyFrames.lower_bound(tick), m_keyFrames.end()));
}

void ZmlScript::applyAutoreset(ZuvStateHandle record) const {
    static const QString blink = QStringLiteral("facior_eye_blink");
    static const QString winkLeft = QStringLiteral("facior_eye_wink_left");
    static const QString winkRight = QStringLiteral("facior_eye_wink_right");
    static const QString lookLeft = QStringLiteral("facior_eye_look_left");
    static const QString lookRight = QStringLiteral("facior_eye_look_right");
    if (m_autoresetTable.isEmpty())
        return;
    // The conditions exclude one another, so the order does not matter.
    if (m_autoresetTable.value(blink) && ZS_FaciorIsBlink(record))
        clearEyelidState(record);
    if (m_autoresetTable.value(winkLeft) && ZS_FaciorIsLeftWink(record))
        setLeftEyelid(record, 0.0f);
    if (m_autoresetTable.value(winkRight) && ZS_FaciorIsRightWink(record))
        setRightEyelid(record, 0.0f);
    if (m_autoresetTable.value(lookLeft) && ZS_FaciorIsLookingLeft(record))
        ZS_FaciorSetLookingCenter(record);
    if (m_autoresetTable.value(lookRight) && ZS_FaciorIsLookingRight(record))
        ZS_FaciorSetLookingCenter(record);
}

} // namespace Zuvion::Composer
