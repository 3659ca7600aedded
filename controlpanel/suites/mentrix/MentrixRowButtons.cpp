#include "controlpanel/suites/mentrix/MentrixRowButtons.h"

#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"

namespace Zuvion {

MentrixRowButton::MentrixRowButton(int row, int role, const QString& text, QWidget* parent)
    : QPushButton(text, parent), m_row(row), m_role(role) {
    connect(this, &QPushButton::clicked, this, &MentrixRowButton::OnButtonClicked);
}

void MentrixRowButton::setRowAndRole(int row, int role) {
    m_row = row;
    m_role = role;
}

void MentrixRowButton::OnButtonClicked() {
    switch (m_role) {
    case ROW_TRAIN_ROLE:
        train(m_row);
        break;
    case ROW_CLEAR_ROLE:
        clear(m_row);
        break;
    case ROW_KEY_ROLE:
        keys(m_row);
        break;
    default:
        break;
    }
}

MentrixButton::MentrixButton(MentrixSuiteWidget* controller, int row, int role, const QString& text,
                             QWidget* parent)
    : MentrixRowButton(row, role, text, parent), m_controller(controller) {}

void MentrixButton::train(int row) {
    m_controller->onRowTrainClicked(row);
}

void MentrixButton::clear(int row) {
    m_controller->onRowClearClicked(row);
}

void MentrixButton::keys(int row) {
    m_controller->onRowKeyClicked(row);
}

MentrixButtonWidget::MentrixButtonWidget(MentrixSuiteWidgetNew* controller, int row, int role,
                                         const QString& text, QWidget* parent)
    : MentrixRowButton(row, role, text, parent), m_controller(controller) {}

void MentrixButtonWidget::train(int row) {
    m_controller->onMentrixTrainButtonClicked(row);
}

void MentrixButtonWidget::clear(int row) {
    m_controller->onRowResetClicked(row);
}

void MentrixButtonWidget::keys(int row) {
    m_controller->onMentrixKeyButtonClicked(row);
}

} // namespace Zuvion
