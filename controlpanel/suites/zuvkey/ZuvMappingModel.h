#pragma once
// All ZuvKey mappings of the control panel, in one ordered list, with change
// signals for the tabs that show them. The main window owns the one model;
// its name (the Qt object name) is the file name it was last saved under.
// GUI thread only.

#include "controlpanel/suites/zuvkey/ZuvMapping.h"

#include <QList>
#include <QObject>
#include <QString>

namespace Zuvion::ZuvKey {

class ZuvMappingModel : public QObject {
    Q_OBJECT
    // Reading gives a copy of the list; writing replaces it without signals.
    Q_PROPERTY(QList<Zuvion::ZuvKey::ZuvMapping> mappings READ mappings WRITE setMappings)
public:
    explicit ZuvMappingModel(const QString& name = QString(), QObject* parent = nullptr);

    int count() const { return m_mappings.size(); }
    // The mapping at index, for editing in place; null when out of range.
    ZuvMapping* mapping(int index);
    const ZuvMapping* mapping(int index) const;
    // A list of copies of its own: sharing the model's list would make the
    // model's next edit copy its mappings and so forget what they had sent.
    QList<ZuvMapping> mappings() const;
    void setMappings(const QList<ZuvMapping>& mappings) { m_mappings = mappings; }

    // Appends a copy (not yet sent); mappingAdded and modelEdited follow.
    void addMapping(const ZuvMapping& mapping);
    // Removes every mapping; mappingCleared and modelEdited follow. The name
    // stays.
    void clear();
    // Appends a copy of the condition to the mapping at mappingIndex;
    // conditionAdded and modelEdited follow. Nothing when out of range.
    void addCondition(int mappingIndex, const ZuvStateCondition& condition);

signals:
    void mappingAdded(int index);
    void mappingChanged(int index);
    void mappingRemoved(int index);
    void mappingSwapped(int index1, int index2);
    void mappingCleared();
    void conditionAdded(int mappingIndex, int index);
    void conditionChanged(int mappingIndex, int index);
    void conditionRemoved(int mappingIndex, int index);
    void conditionSwapped(int mappingIndex, int index1, int index2);
    void conditionCleared(int mappingIndex);
    void modelEdited();

public slots:
    void triggerModelEdited();

private:
    QList<ZuvMapping> m_mappings;
};

} // namespace Zuvion::ZuvKey
