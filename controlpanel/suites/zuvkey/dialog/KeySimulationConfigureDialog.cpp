#include "controlpanel/suites/zuvkey/dialog/KeySimulationConfigureDialog.h"

#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "controlpanel/suites/zuvkey/ZuvMapping.h"
#include "ui_KeySimulationConfigureDialog.h"

#include <QDebug>
#include <QKeyEvent>

#include <climits>

namespace Zuvion::ZuvKey {

namespace {
int spinValue(unsigned ms) {
    return static_cast<int>(qMin<unsigned>(ms, INT_MAX));
}
} // namespace

KeySimulationConfigureDialog::KeySimulationConfigureDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::KeySimulationConfigureDialogClass>()) {
    m_ui->setupUi(this);
    // The longest times a key map may hold, see ZuvMapping.
    m_ui->holdTime_spinBox->setMaximum(static_cast<int>(ZuvMapping::MAX_KEY_TIME_MS));
    m_ui->triggerDelayTime_spinBox->setMaximum(static_cast<int>(ZuvMapping::MAX_KEY_TIME_MS));
    m_hotKey = 0;
    m_ui->sendKeystrokes->setChecked(true);
    m_ui->sendHotkeys->setChecked(true);
    m_ui->hotKey_lineEdit->installEventFilter(this);
}

KeySimulationConfigureDialog::~KeySimulationConfigureDialog() = default;

void KeySimulationConfigureDialog::setSettings(bool sendHotKeys, const QString& keys, bool ctrlKey,
                                               bool altKey, bool shiftKey, bool winKey, int hotKey,
                                               bool holdKey, unsigned holdTime, unsigned triggerDelayTime,
                                               const ZuvStateCondition* condition) {
    m_hotKey = hotKey;
    if (sendHotKeys) {
        m_ui->sendHotkeys->setChecked(true);
        m_ui->ctrl_checkBox->setChecked(ctrlKey);
        m_ui->alt_checkBox->setChecked(altKey);
        m_ui->shift_checkBox->setChecked(shiftKey);
        m_ui->win_checkBox->setChecked(winKey);
        m_ui->hotKey_lineEdit->setText(KeyboardEventSimulator::qtKeyName(hotKey));
        m_ui->holdKey_checkBox->setEnabled(false);
    } else {
        m_ui->sendKeystrokes->setChecked(true);
        m_ui->keystrokes_lineEdit->setText(keys);
        const bool single = keys.size() == 1;
        m_ui->holdKey_checkBox->setEnabled(single);
        m_ui->holdKey_checkBox->setChecked(single && holdKey);
    }
    m_ui->holdTime_spinBox->setValue(spinValue(holdTime));
    m_ui->triggerDelayTime_spinBox->setValue(spinValue(triggerDelayTime));

    m_actionType =
        condition && condition->action() ? condition->action()->actionType() : ZuvAction::UnknownAction;
    const std::unique_ptr<ZuvAction> action(ZuvActionFactory::create(m_actionType, nullptr));
    setAction(action.get());
    if (condition) {
        m_ui->triggerComboBox->setCurrentIndex(condition->rule.rule());
        if (condition->threshold.userType() == QMetaType::Double)
            m_ui->limitSpinBox->setValue(condition->threshold.toDouble());
    }
}

ZuvStateCondition KeySimulationConfigureDialog::getSettings(bool& sendHotKeys, QString& keys, bool& ctrlKey,
                                                            bool& altKey, bool& shiftKey, bool& winKey,
                                                            int& hotKey, bool& holdKey, unsigned& holdTime,
                                                            unsigned& triggerDelayTime) const {
    sendHotKeys = m_ui->sendHotkeys->isChecked();
    if (sendHotKeys) {
        keys.clear();
        holdKey = false;
        ctrlKey = m_ui->ctrl_checkBox->isChecked();
        altKey = m_ui->alt_checkBox->isChecked();
        shiftKey = m_ui->shift_checkBox->isChecked();
        winKey = m_ui->win_checkBox->isChecked();
        hotKey = m_hotKey;
    } else {
        keys = m_ui->keystrokes_lineEdit->text();
        holdKey = m_ui->holdKey_checkBox->isChecked();
        ctrlKey = altKey = shiftKey = winKey = false;
        hotKey = 0;
    }
    holdTime = static_cast<unsigned>(m_ui->holdTime_spinBox->value());
    triggerDelayTime = static_cast<unsigned>(m_ui->triggerDelayTime_spinBox->value());

    ZuvStateCondition condition(m_actionType);
    condition.rule.setRule(m_ui->triggerComboBox->currentIndex());
    if (condition.action()->triggerType() == ZuvAction::Binary)
        condition.threshold = QVariant(true);
    else
        condition.threshold = QVariant(m_ui->limitSpinBox->value());
    return condition;
}

void KeySimulationConfigureDialog::setAction(const ZuvAction* action) {
    m_ui->triggerComboBox->clear();
    m_ui->triggerComboBox->addItems(ZuvActionRule::ruleTexts(action));
    const bool range = action && action->triggerType() == ZuvAction::Range;
    if (range)
        m_ui->triggerComboBox->setCurrentIndex(ZuvActionRule::GreaterThan);
    m_ui->limitLabel->setEnabled(range);
    m_ui->limitSpinBox->setEnabled(range);
}

bool KeySimulationConfigureDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_ui->hotKey_lineEdit || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QString name = KeyboardEventSimulator::qtKeyName(key);
    if (name.isEmpty()) {
        qDebug("Unknown key [%d] pressed", key);
        m_ui->hotKey_lineEdit->setText(QStringLiteral("[Unknown]"));
        m_hotKey = 0;
    } else {
        m_ui->hotKey_lineEdit->setText(name);
        m_hotKey = key;
    }
    return true;
}

void KeySimulationConfigureDialog::accept() {
    done(QDialog::Accepted);
}

void KeySimulationConfigureDialog::on_keystrokes_lineEdit_textChanged(const QString& text) {
    const bool single = text.size() == 1;
    if (!single)
        m_ui->holdKey_checkBox->setChecked(false);
    m_ui->holdKey_checkBox->setEnabled(single);
}

void KeySimulationConfigureDialog::on_okButton_clicked() {
    accept();
}

void KeySimulationConfigureDialog::on_cancelButton_clicked() {
    done(QDialog::Rejected);
}

} // namespace Zuvion::ZuvKey
