#include "controlpanel/suites/zuvkey/MappingEvaluation.h"

#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"

namespace Zuvion::ZuvKey {

namespace {

void send(const ZuvMapping& mapping, KeyboardEventSimulator& simulator) {
    if (!mapping.sendToFocus)
        simulator.sendKeysToWindow(mapping.appTitle, mapping.keys);
    else if (mapping.sendHotKeys)
        simulator.queueKeyCombo(mapping.keyCombo(), mapping.holdTime);
    else
        simulator.queueKeys(mapping.keys, mapping.holdKey, mapping.holdTime, mapping.triggerDelayTime);
}

// A mapping that does not fire: re-armed, and its held key let go.
void rearm(ZuvMapping& mapping, KeyboardEventSimulator& simulator) {
    mapping.setSent(false);
    if (mapping.holdKey && !mapping.keys.isEmpty())
        simulator.releaseKey(mapping.keys.at(0).toLatin1());
}

const ZuvMapping* firstMappingFor(const ZuvMappingModel& model, int user, int actionType, int* index) {
    for (int i = 0; i < model.count(); ++i) {
        const ZuvMapping* mapping = model.mapping(i);
        if (mapping->playerNum == user && mapping->isForAction(actionType)) {
            if (index)
                *index = i;
            return mapping;
        }
    }
    return nullptr;
}

} // namespace

bool processMappings(ZuvMappingModel* model, KeyboardEventSimulator& simulator, int user,
                     const ZuvState* state) {
    if (!state || !model || model->count() == 0)
        return false;
    bool fired = false;
    for (int i = 0; i < model->count(); ++i) {
        ZuvMapping& mapping = *model->mapping(i);
        if (mapping.playerNum == user && mapping.isSatisfied(state) && mapping.enabled) {
            fired = true;
            if (mapping.sendOnce && mapping.wasSent())
                continue;
            send(mapping, simulator);
            mapping.setSent(mapping.sendOnce);
        } else {
            rearm(mapping, simulator);
        }
    }
    return fired;
}

void releaseUserKeys(ZuvMappingModel* model, KeyboardEventSimulator& simulator, int user) {
    if (!model)
        return;
    for (int i = 0; i < model->count(); ++i) {
        ZuvMapping& mapping = *model->mapping(i);
        if (mapping.playerNum == user)
            rearm(mapping, simulator);
    }
}

QList<int> triggeredActions(const ZuvMappingModel* model, int user, const ZuvState* state) {
    QList<int> actions;
    if (!state || !model)
        return actions;
    for (int i = 0; i < model->count(); ++i) {
        const ZuvMapping* mapping = model->mapping(i);
        if (mapping->playerNum == user && mapping->isSatisfied(state))
            actions.append(mapping->triggeredActionType(state));
    }
    return actions;
}

QString mappedKeysForAction(const ZuvMappingModel* model, int user, int actionType) {
    const ZuvMapping* mapping = model ? firstMappingFor(*model, user, actionType, nullptr) : nullptr;
    return mapping ? mapping->keys : QString();
}

ZuvMapping* findOrCreateMapping(ZuvMappingModel* model, int user, int actionType) {
    if (!model)
        return nullptr;
    int index = -1;
    if (firstMappingFor(*model, user, actionType, &index))
        return model->mapping(index);
    ZuvMapping mapping;
    mapping.playerNum = user;
    mapping.addCondition(ZuvStateCondition(actionType));
    model->addMapping(mapping);
    return model->mapping(model->count() - 1);
}

} // namespace Zuvion::ZuvKey
