#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"

namespace Zuvion::ZuvKey {

ZuvMappingModel::ZuvMappingModel(const QString& name, QObject* parent) : QObject(parent) {
    qRegisterMetaType<ZuvStateCondition>();
    qRegisterMetaType<QList<ZuvStateCondition>>();
    qRegisterMetaType<ZuvMapping>();
    qRegisterMetaType<QList<ZuvMapping>>();
    setObjectName(name);
}

ZuvMapping* ZuvMappingModel::mapping(int index) {
    return index >= 0 && index < m_mappings.size() ? &m_mappings[index] : nullptr;
}

const ZuvMapping* ZuvMappingModel::mapping(int index) const {
    return index >= 0 && index < m_mappings.size() ? &m_mappings.at(index) : nullptr;
}

QList<ZuvMapping> ZuvMappingModel::mappings() const {
    QList<ZuvMapping> copies;
    copies.reserve(m_mappings.size());
    for (const ZuvMapping& m : m_mappings)
        copies.append(m);
    return copies;
}

void ZuvMappingModel::addMapping(const ZuvMapping& mapping) {
    m_mappings.append(mapping);
    emit mappingAdded(m_mappings.size() - 1);
    emit modelEdited();
}

void ZuvMappingModel::clear() {
    m_mappings.clear();
    emit mappingCleared();
    emit modelEdited();
}

void ZuvMappingModel::addCondition(int mappingIndex, const ZuvStateCondition& condition) {
    ZuvMapping* target = mapping(mappingIndex);
    if (!target)
        return;
    target->addCondition(condition);
    emit conditionAdded(mappingIndex, target->conditions.size() - 1);
    emit modelEdited();
}

void ZuvMappingModel::triggerModelEdited() {
    emit modelEdited();
}

} // namespace Zuvion::ZuvKey
