#include "controlpanel/suites/mentrix/ActionComboWidget.h"

#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"

namespace Zuvion {

ActionComboWidget::ActionComboWidget(MentrixSuiteWidgetNew* controller, QWidget* parent)
    : QComboBox(parent), m_controller(controller) {
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ActionComboWidget::OnCurrentIndexChanged);
}

void ActionComboWidget::OnCurrentIndexChanged(int index) {
    m_controller->onRowActionChanged(index, m_row);
}

} // namespace Zuvion
