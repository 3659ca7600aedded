#pragma once
// The action combo of a trainer row of the visible Mentrix tab: entries carry
// the action bit as item data (placeholders -1); a change of the current
// entry reaches the controller with the row. GUI thread only.

#include <QComboBox>

namespace Zuvion {

class MentrixSuiteWidgetNew;

class ActionComboWidget : public QComboBox {
    Q_OBJECT
public:
    ActionComboWidget(MentrixSuiteWidgetNew* controller, QWidget* parent = nullptr);

    void setRow(int row) { m_row = row; }
    int row() const { return m_row; }

public slots:
    void OnCurrentIndexChanged(int index);

private:
    MentrixSuiteWidgetNew* m_controller;
    int m_row = 0;
};

} // namespace Zuvion
