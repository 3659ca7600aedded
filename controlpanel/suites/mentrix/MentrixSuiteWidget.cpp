#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"

#include "controlpanel/Prompts.h"
#include "controlpanel/StatusText.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/VitalAlgorithmLists.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/mentrix/MentrixRowButtons.h"
#include "controlpanel/suites/mentrix/MentrixWaitDialog.h"
#include "controlpanel/suites/mentrix/core/MentrixActions.h"
#include "controlpanel/suites/mentrix/cube/MentrixResources.h"
#include "controlpanel/suites/mentrix/cube/MentrixSuiteCubeFrame.h"

#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

namespace Zuvion {

namespace {

const char* const ROW_BUTTON_STYLE =
    "QPushButton{margin-left:2px;margin-right:2px;color:#ff6600;font-weight:bold}";
const char* const KEY_EDIT_STYLE = "QLineEdit{margin-left:2px;margin-right:2px;}";
const char* const TIPS_READY =
    "You are now ready to control the cube with your mind! \t\t\t\t\t\t\t Each action "
    "skill rating reflects how well you can do the action. \t\t\t\t\t\t\t More "
    "training would increase your concentration.";
const char* const TIPS_UNTRAINED =
    "To begin the Mentrix experience, \t\t\t\t\t\t\t switch to the Training tab "
    "and start training on the untrained action(s).";
const char* const TIPS_NEUTRAL =
    "To begin the Mentrix experience, \t\t\t\t\t\t\t switch to the Training tab and "
    "start training on Neutral first.";

enum Column { TRAINED_COLUMN = 0, ACTION_COLUMN, TRAIN_COLUMN, CLEAR_COLUMN, KEYS_COLUMN, KEY_COLUMN };
// The role under which an action item carries its bit.
constexpr int ACTION_ROLE = 1;
// The sub-tabs of mentrix_controlTab.
enum SubTab { ACTIONS_TAB = 0, TRAINING_TAB = 1, ADVANCED_TAB = 2 };

QString redText(const QString& text) {
    return QStringLiteral("<font color='red'>%1</font>").arg(text);
}

QTableWidgetItem* centredItem() {
    auto* item = new QTableWidgetItem();
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

MentrixSuiteWidget::MentrixSuiteWidget(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* window,
                                       QObject* parent)
    : MentrixSuiteBase(form, window, parent), difficultyNames{QStringLiteral("Easy"),
                                                              QStringLiteral("Moderate"),
                                                              QStringLiteral("Hard"),
                                                              QStringLiteral("Expert Only!")},
      difficultyColours{QStringLiteral("green"), QStringLiteral("orange"), QStringLiteral("red"),
                        QStringLiteral("purple")} {
    initTab();
}

MentrixSuiteCubeFrame* MentrixSuiteWidget::cube() const {
    return ui->mentrix_cubeGLFrame;
}

void MentrixSuiteWidget::initTab() {
    ui->mentrix_controlTab->hide();
    ui->mentrixTrainingBoardWidget_2->hide();
    ui->mentrix_cubeAutoMoveCheckBox->hide();
    ui->mentrix_trainingProgressBar->hide();
    setupActionsTable();

    updateCurrentDetectionStatus();
    ui->mentrix_applyActionButton->move(ui->mentrix_removeActionButton->pos());
    ui->mentrix_cancelActionButton->move(ui->mentrix_editActionButton->pos());
    ui->mentrix_applyActionButton->hide();
    ui->mentrix_cancelActionButton->hide();
    cube()->setCubeBackground(0.0f, 0.0f, 0.0f, 0.0f);
    ui->mentrix_resetCubeButton->setText(QStringLiteral("Reset cube position (Ctrl+R)"));
    ui->mentrix_resetCubeButton->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    // Qt 5 has no Plastique style; Fusion draws the same plain bar. Under the
    // window's style sheet a palette set on the widget is lost at the next
    // re-polish, so the dark green Highlight comes from a sheet of its own
    // (a palette property only: Fusion still draws the bar), Qt::darkGreen.
    QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    style->setParent(this);
    ui->mentrix_levelSkillBar->setStyle(style);
    ui->mentrix_levelSkillBar->setStyleSheet(
        QStringLiteral("QProgressBar{selection-background-color:#008000;}"));

    failureBox = makeTrainingFailedBox();
    waitDialog = new MentrixWaitDialog();
    setTrainingPage(0);
    ui->isNeutralTrained->setPixmap(trainedIcon(isTrained(MTX_NEUTRAL)).pixmap(16, 16));
}

void MentrixSuiteWidget::setupActionsTable() {
    QTableWidget* table = ui->mentrix_actionsTable;
    QPalette palette = table->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Highlight, QColor(215, 209, 170));
    table->setPalette(palette);
    table->clear();
    table->setShowGrid(false);
    table->setSortingEnabled(false);
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels({QStringLiteral("Trained?"), QStringLiteral("Action"),
                                      QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                      QStringLiteral(" ")});
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->hide();
    QHeaderView* header = table->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setEditTriggers(QAbstractItemView::NoEditTriggers);
    header->setSelectionMode(QAbstractItemView::NoSelection);
    for (int column = 0; column < 6; ++column)
        table->setColumnWidth(column, COLUMN_WIDTHS[column]);
    connect(table, &QTableWidget::currentCellChanged, this,
            &MentrixSuiteWidget::on_actionsTable_currentCellChanged);
}

// ---- Vital status and refresh ----

void MentrixSuiteWidget::updateVitalStatus() {
    bool enabled = false;
    if (!engineWidget || !engineWidget->isOptimizationEnabled(enabled))
        enabled = false;
    bool nonVital = false;
    if (enabled) {
        VitalAlgorithmLists vital;
        engineWidget->getVitalAlgorithms(vital);
        for (int bit : actionNames.keys()) {
            if (bit != MTX_NEUTRAL && !vital.mentrixContains(bit)) {
                nonVital = true;
                break;
            }
        }
    }
    const int user = selectedUser();
    if (user == -1)
        return;
    QTabWidget* tabs = ui->algorithmTabWidget;
    if (nonVital) {
        tabs->setTabEnabled(MENTRIX_TAB_INDEX, false);
        tabs->setTabText(MENTRIX_TAB_INDEX, QString::fromLatin1(NON_VITAL_TAB_TITLE));
    } else {
        if (!engineWidget || !engineWidget->hasNoWirelessSignal(user))
            tabs->setTabEnabled(MENTRIX_TAB_INDEX, true);
        tabs->setTabText(MENTRIX_TAB_INDEX, QString::fromLatin1(TAB_TITLE));
    }
}

void MentrixSuiteWidget::syn() {
    const int user = selectedUser();
    debug(QStringLiteral("Mentrix : Getting user %1 profile settings...").arg(user));
    readActiveActions(user);
    readTrainedActions(user);
    updateCurrentTrainingTime(user);
    updateCurrentSignatureCaching(user);
    updateCurrentActionSkillRating(user);
    updateActionsTable();
    updateCurrentDetectionStatus();
    updateCurrentSensitivity(user);
    update_mentrix_actionToTrainList();
    debug(QStringLiteral("Mentrix : successfully refreshed profile for user %1.").arg(user));
    updateVitalStatus();
}

void MentrixSuiteWidget::updateCurrentActiveAction(int headsetID) {
    readActiveActions(headsetID);
}

void MentrixSuiteWidget::updateCurrentTrainedAction(int headsetID) {
    readTrainedActions(headsetID);
}

void MentrixSuiteWidget::updateCurrentTrainingTime(int headsetID) {
    if (!readTrainingTime(headsetID))
        return;
    ui->trainingDescription_label->setText(
        QStringLiteral(
            "Each training session takes <b>%1 seconds</b>. \t\t\t\t\tYou will not be able to "
            "perform that action until it has been trained. \t\t\t\t\tNeutral must also be trained "
            "in order to unlock all other actions.")
            .arg(trainingTime / 1000.0, 0, 'g'));
}

void MentrixSuiteWidget::updateCurrentSignatureCaching(int headsetID) {
    const QSignalBlocker boxBlocker(ui->mentrix_enableSignatureCache_groupBox);
    const QSignalBlocker editBlocker(ui->mentrix_signatureCacheSize_lineEdit);
    bool caching = false;
    int size = 0;
    if (engineWidget && engineWidget->mentrixGetSignatureCaching(headsetID, &caching) &&
        engineWidget->mentrixGetSignatureSize(headsetID, &size)) {
        debug(QStringLiteral("Mentrix : Got signature cache settings"));
        ui->mentrix_enableSignatureCache_groupBox->setChecked(caching);
        ui->mentrix_signatureCacheSize_lineEdit->setText(QString::number(size));
    }
}

void MentrixSuiteWidget::updateCurrentActionSkillRating(int headsetID) {
    if (!engineWidget)
        return;
    for (int bit : MENTRIX_ACTIONS) {
        float rating = 0.0f;
        if ((activeActions & bit) && engineWidget->mentrixGetActionSkillRating(headsetID, bit, &rating)) {
            debug(QStringLiteral("Mentrix : Got action skill rating for %1").arg(actionNames.value(bit)));
            actionSkills.insert(bit, rating);
        }
    }
    float overall = 0.0f;
    if (engineWidget->mentrixGetOverallSkillRating(headsetID, &overall)) {
        debug(QStringLiteral("Mentrix : Got overall skill rating"));
        overallSkill = overall;
    }
}

void MentrixSuiteWidget::updateCurrentSensitivity(int headsetID) {
    QSlider* actionSliders[] = {ui->mentrix_action1SensitivitySlider, ui->mentrix_action2SensitivitySlider,
                                ui->mentrix_action3SensitivitySlider, ui->mentrix_action4SensitivitySlider};
    QLabel* captions[] = {ui->action1Sensitivity_label, ui->action2Sensitivity_label,
                          ui->action3Sensitivity_label, ui->action4Sensitivity_label};
    {
        const QSignalBlocker activation(ui->mentrix_activationSlider);
        const QSignalBlocker s1(actionSliders[0]), s2(actionSliders[1]), s3(actionSliders[2]),
            s4(actionSliders[3]);
        int level = 0;
        if (engineWidget && engineWidget->mentrixGetActivationLevel(headsetID, &level)) {
            debug(QStringLiteral("Mentrix : Got activation level setting"));
            ui->mentrix_activationSlider->setValue(level);
        }
        int values[4] = {};
        if (engineWidget && engineWidget->mentrixGetActionSensitivity(headsetID, &values[0], &values[1],
                                                                      &values[2], &values[3])) {
            debug(QStringLiteral("Mentrix : Got action sensitivity settings"));
            for (int k = 0; k < 4; ++k)
                actionSliders[k]->setValue(values[k]);
        }
    }
    int caption = 0;
    for (int bit : MENTRIX_ACTIONS) {
        if (caption < 4 && (activeActions & bit))
            captions[caption++]->setText(QStringLiteral("<b>%1</b> sensitivity").arg(actionNames.value(bit)));
    }
    for (; caption < 4; ++caption)
        captions[caption]->setText(QStringLiteral("<font color='grey'>[Disabled]</font>"));
    setEnableSensitivitySliders(true);
}

void MentrixSuiteWidget::setEnableSensitivitySliders(bool on) {
    ui->mentrix_activationSlider->setEnabled(on);
    QSlider* actionSliders[] = {ui->mentrix_action1SensitivitySlider, ui->mentrix_action2SensitivitySlider,
                                ui->mentrix_action3SensitivitySlider, ui->mentrix_action4SensitivitySlider};
    const int rows = ui->mentrix_actionsTable->rowCount();
    for (int k = 0; k < 4; ++k)
        actionSliders[k]->setEnabled(on && rows >= k + 1);
}

void MentrixSuiteWidget::onMentrixTrainingTriggered(bool on) {
    ui->mentrix_controlTab->setEnabled(!on);
}

void MentrixSuiteWidget::update_mentrix_actionToTrainList() {
    QComboBox* combo = ui->mentrix_trainAction_comboBox;
    {
        const QSignalBlocker blocker(combo);
        combo->clear();
        for (int bit : MENTRIX_ACTIONS) {
            if (bit == MTX_NEUTRAL || (activeActions & bit))
                combo->addItem(trainedIcon(isTrained(bit)), actionNames.value(bit), bit);
        }
        const int started = combo->findData(startedAction);
        if (started >= 0)
            combo->setCurrentIndex(started);
    }
    onMentrixTrainingActionChanged();
}

void MentrixSuiteWidget::onMentrixTrainingActionChanged() {
    ui->mentrix_clearTrainingButton->setEnabled(isTrained(trainingAction));
    ui->mentrix_cubeAutoMoveCheckBox->setEnabled(trainingAction != MTX_NEUTRAL);
}

void MentrixSuiteWidget::update_mentrix_sensitivitySliders() {
    const int user = selectedUser();
    if (engineWidget &&
        engineWidget->mentrixSetActionSensitivity(user, ui->mentrix_action1SensitivitySlider->value(),
                                                  ui->mentrix_action2SensitivitySlider->value(),
                                                  ui->mentrix_action3SensitivitySlider->value(),
                                                  ui->mentrix_action4SensitivitySlider->value()))
        return;
    showError(optimizationRefusal("Unable to adjust sensitivity. This detection", 3));
    syn();
}

void MentrixSuiteWidget::onMentrixSignatureCacheToggled(int headsetID, bool checked) {
    if (!isSelected(headsetID) || !engineWidget)
        return;
    if (engineWidget->engineApi().mentrixSetSignatureCaching(static_cast<unsigned>(headsetID),
                                                             checked ? 1u : 0u) == 0)
        emit engineWidget->internalStateChanged(headsetID);
}

void MentrixSuiteWidget::onMentrixSignatureCacheSizeChanged(int headsetID, int size) {
    if (!isSelected(headsetID) || !engineWidget)
        return;
    if (engineWidget->engineApi().mentrixSetSignatureSize(static_cast<unsigned>(headsetID),
                                                          static_cast<unsigned>(size)) == 0)
        emit engineWidget->internalStateChanged(headsetID);
}

// ---- The actions table ----

void MentrixSuiteWidget::updateActionsTable() {
    QTableWidget* table = ui->mentrix_actionsTable;
    const QSignalBlocker blocker(table);
    debug(QStringLiteral("Mentrix : Updating actions table items..."));
    table->clearContents();
    for (int row = table->rowCount() - 1; row >= 0; --row)
        table->removeRow(row);
    ui->isNeutralTrained->setPixmap(trainedIcon(isTrained(MTX_NEUTRAL)).pixmap(16, 16));
    ui->clearNeutralTrainingDataButton->setEnabled(isTrained(MTX_NEUTRAL));

    const int n = countMentrixActions(activeActions);
    if (n == 0)
        return;
    for (int bit : MENTRIX_ACTIONS) {
        if (bit != MTX_NEUTRAL && (activeActions & bit)) {
            addActionRow(bit, isTrained(bit));
            updateRowKeys(table->rowCount() - 1);
        }
    }
    ui->mentrix_levelSkillBar->setValue(static_cast<int>(std::floor(overallSkill * 100.0 + 0.5)));
    setDifficultyLevel(n);
    setEditMode(false);
    ui->mentrix_removeActionButton->setEnabled(false);
    ui->mentrix_editActionButton->setEnabled(false);
    endWait(selectedUser());
}

void MentrixSuiteWidget::addRowWidgets(int row) {
    QTableWidget* table = ui->mentrix_actionsTable;
    auto makeButton = [this, row](int role, const char* text) {
        auto* button = new MentrixButton(this, row, role, QString::fromLatin1(text));
        button->setStyleSheet(QString::fromLatin1(ROW_BUTTON_STYLE));
        return button;
    };
    auto* keys = new QLineEdit();
    keys->setReadOnly(true);
    keys->setStyleSheet(QString::fromLatin1(KEY_EDIT_STYLE));
    table->setCellWidget(row, TRAIN_COLUMN, makeButton(ROW_TRAIN_ROLE, "TRAIN"));
    table->setCellWidget(row, CLEAR_COLUMN, makeButton(ROW_CLEAR_ROLE, "CLEAR"));
    table->setCellWidget(row, KEYS_COLUMN, keys);
    table->setCellWidget(row, KEY_COLUMN, makeButton(ROW_KEY_ROLE, "KEY"));
}

void MentrixSuiteWidget::addActionRow(int action, bool trained) {
    QTableWidget* table = ui->mentrix_actionsTable;
    const int row = table->rowCount();
    table->insertRow(row);
    QTableWidgetItem* mark = centredItem();
    mark->setIcon(trainedIcon(trained));
    table->setItem(row, TRAINED_COLUMN, mark);
    QTableWidgetItem* name = centredItem();
    QFont bold = name->font();
    bold.setWeight(75);
    name->setFont(bold);
    name->setText(actionNames.value(action));
    name->setData(ACTION_ROLE, action);
    table->setItem(row, ACTION_COLUMN, name);
    addRowWidgets(row);
}

QComboBox* MentrixSuiteWidget::actionCombo(int includedAction) const {
    auto* combo = new QComboBox();
    for (int bit : MENTRIX_ACTIONS) {
        if (bit != MTX_NEUTRAL && (bit == includedAction || !(activeActions & bit)))
            combo->addItem(trainedIcon(isTrained(bit)), actionNames.value(bit), bit);
    }
    return combo;
}

int MentrixSuiteWidget::rowAction(int row) const {
    QTableWidget* table = ui->mentrix_actionsTable;
    if (const QTableWidgetItem* item = table->item(row, ACTION_COLUMN))
        return item->data(ACTION_ROLE).toInt();
    if (const auto* combo = qobject_cast<QComboBox*>(table->cellWidget(row, ACTION_COLUMN)))
        return combo->currentData().toInt();
    return 0;
}

QLineEdit* MentrixSuiteWidget::rowKeyEdit(int row) const {
    return qobject_cast<QLineEdit*>(ui->mentrix_actionsTable->cellWidget(row, KEYS_COLUMN));
}

void MentrixSuiteWidget::updateRowKeys(int row) {
    if (QLineEdit* edit = rowKeyEdit(row))
        edit->setText(mainWindow->mappedKeysForAction(selectedUser(), mentrixActionType(rowAction(row))));
}

void MentrixSuiteWidget::onMappingCleared() {
    for (int row = 0; row < ui->mentrix_actionsTable->rowCount(); ++row) {
        if (QLineEdit* edit = rowKeyEdit(row))
            edit->clear();
    }
}

void MentrixSuiteWidget::setRowEnabled(int row, bool enabled) {
    QTableWidget* table = ui->mentrix_actionsTable;
    for (int column : {TRAINED_COLUMN, ACTION_COLUMN}) {
        if (QTableWidgetItem* item = table->item(row, column)) {
            const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
            item->setFlags(enabled ? item->flags() | flags : item->flags() & ~flags);
        }
    }
    for (int column : {TRAIN_COLUMN, CLEAR_COLUMN, KEYS_COLUMN, KEY_COLUMN}) {
        if (QWidget* widget = table->cellWidget(row, column))
            widget->setEnabled(enabled);
    }
}

void MentrixSuiteWidget::setDifficultyLevel(int index) {
    // Four actions are past the four-entry lists: they show the last entry.
    const int entry = std::clamp(index, 0, static_cast<int>(difficultyNames.size()) - 1);
    ui->mentrix_difficultyLevel_label->setText(
        formatStatusText(difficultyNames.at(entry), QColor(difficultyColours.at(entry)), STATUS_POINT_SIZE));
    ui->mentrix_addActionButton->setEnabled(index < 4);
}

void MentrixSuiteWidget::on_actionsTable_currentCellChanged(int currentRow, int, int previousRow, int) {
    if (currentRow == previousRow || editMode)
        return;
    const QSignalBlocker blocker(ui->mentrix_actionsTable);
    ui->mentrix_removeActionButton->setEnabled(countMentrixActions(activeActions) >= 2 && currentRow >= 0);
    ui->mentrix_editActionButton->setEnabled(currentRow >= 0);
}

void MentrixSuiteWidget::setEditMode(bool on) {
    editMode = on;
    ui->mentrix_addActionButton->setVisible(!on);
    ui->mentrix_removeActionButton->setVisible(!on);
    ui->mentrix_editActionButton->setVisible(!on);
    ui->mentrix_applyActionButton->setVisible(on);
    ui->mentrix_cancelActionButton->setVisible(on);
    ui->mentrix_applyActionButton->setEnabled(on);
    ui->mentrix_cancelActionButton->setEnabled(on);
    ui->mentrix_controlTab->setTabEnabled(TRAINING_TAB, !on);
    ui->mentrix_controlTab->setTabEnabled(ADVANCED_TAB, !on);
    ui->mentrix_actionsTable->setSelectionMode(on ? QAbstractItemView::NoSelection
                                                  : QAbstractItemView::SingleSelection);
    mainWindow->setUserControlEnabled(!on);
}

void MentrixSuiteWidget::onMentrixAddAction(int headsetID) {
    if (!isSelected(headsetID))
        return;
    QTableWidget* table = ui->mentrix_actionsTable;
    const int rowsBefore = table->rowCount();
    table->insertRow(rowsBefore);
    table->setItem(rowsBefore, TRAINED_COLUMN, centredItem());
    table->setCellWidget(rowsBefore, ACTION_COLUMN, actionCombo(0));
    addRowWidgets(rowsBefore);
    table->resizeRowsToContents();
    table->setCurrentCell(rowsBefore, TRAINED_COLUMN);
    for (int row = 0; row < rowsBefore; ++row)
        setRowEnabled(row, false);
    setDifficultyLevel(rowsBefore + 1);
    setEditMode(true);
}

void MentrixSuiteWidget::onMentrixEditAction(int headsetID) {
    QTableWidget* table = ui->mentrix_actionsTable;
    const int current = table->currentRow();
    if (!isSelected(headsetID) || current < 0)
        return;
    const int action = rowAction(current);
    table->setItem(current, TRAINED_COLUMN, centredItem());
    delete table->takeItem(current, ACTION_COLUMN);
    QComboBox* combo = actionCombo(action);
    combo->setCurrentIndex(combo->findData(action));
    table->setCellWidget(current, ACTION_COLUMN, combo);
    for (int column : {TRAIN_COLUMN, CLEAR_COLUMN, KEYS_COLUMN, KEY_COLUMN}) {
        if (QWidget* widget = table->cellWidget(current, column))
            widget->setEnabled(false);
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        if (row != current)
            setRowEnabled(row, false);
    }
    setEditMode(true);
}

void MentrixSuiteWidget::afterActiveActionsSet(int code, const QString& optimizationText) {
    if (code == 0x306) {
        showError(QStringLiteral("Invalid list of active actions."));
        syn();
    } else if (code == 0x800) {
        showError(optimizationText);
        syn();
    } else {
        // The next table rebuild, signature update or idle page takes it down.
        showWaitDialog(selectedUser(), WaitFor::ActionChoice);
    }
}

void MentrixSuiteWidget::onMentrixApplySelectedAction(int headsetID) {
    if (!isSelected(headsetID) || !engineWidget)
        return;
    ui->mentrix_applyActionButton->setEnabled(false);
    ui->mentrix_cancelActionButton->setEnabled(false);
    int mask = 0;
    for (int row = 0; row < ui->mentrix_actionsTable->rowCount(); ++row) {
        const int action = rowAction(row);
        if (action > 0)
            mask |= action;
    }
    afterActiveActionsSet(engineWidget->mentrixSetActiveActions(headsetID, mask),
                          optimizationRefusal(SET_ACTION_REFUSAL, 4));
}

void MentrixSuiteWidget::onMentrixCancelSelectedAction(int headsetID) {
    if (isSelected(headsetID))
        updateActionsTable();
}

void MentrixSuiteWidget::onMentrixRemoveAction(int headsetID) {
    const int current = ui->mentrix_actionsTable->currentRow();
    if (!isSelected(headsetID) || current < 0 || !engineWidget)
        return;
    const int action = rowAction(current);
    const QMessageBox::StandardButton answer = mainWindow->prompts().question(
        mainWindow, QStringLiteral("Remove action"),
        QStringLiteral("Remove the <b>%1</b> action?").arg(actionNames.value(action)),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    afterActiveActionsSet(engineWidget->mentrixSetActiveActions(headsetID, activeActions & ~action),
                          optimizationRefusal(SET_ACTION_REFUSAL, 7));
}

// ---- State and status ----

void MentrixSuiteWidget::onMentrixZuvStateChanged(int headsetID, ZuvStateHandle esHandle) {
    if (!isSelected(headsetID) || !esHandle)
        return;
    if (esHandle != lastState)
        ZS_Copy(lastState, esHandle);
    const int action = ZS_MentrixGetCurrentAction(esHandle);
    const float power = ZS_MentrixGetCurrentActionPower(esHandle);
    const bool fired = mainWindow->processMappings(headsetID, esHandle);
    for (int row = 0; row < ui->mentrix_actionsTable->rowCount(); ++row) {
        if (QLineEdit* edit = rowKeyEdit(row)) {
            const bool on = fired && rowAction(row) == action;
            edit->setStyleSheet(QString::fromLatin1(on ? KEY_EDIT_ON_STYLE : KEY_EDIT_OFF_STYLE));
        }
    }
    updateCurrentDetectionStatus(esHandle);
    showCurrentAction(action, power, inTraining && ui->mentrix_cubeAutoMoveCheckBox->isChecked(), cube(),
                      ui->mentrix_actionPowerBar, ui->mentrix_currentAction_label, Qt::blue);
    updateCurrentTrainingStatus(esHandle);
}

void MentrixSuiteWidget::updateCurrentDetectionStatus(ZuvStateHandle state) {
    if (!isTrained(MTX_NEUTRAL) || (activeActions & trainedActions) != activeActions)
        return;
    ui->mentrix_detectionStatus_label->setText(
        ZS_MentrixIsActive(state)
            ? formatStatusText(QStringLiteral("Active"), Qt::blue, STATUS_POINT_SIZE)
            : formatStatusText(QStringLiteral("Deactivated: Signal is noisy"), Qt::red, STATUS_POINT_SIZE));
}

void MentrixSuiteWidget::updateCurrentDetectionStatus() {
    QString text;
    QColor colour = Qt::red;
    const char* tips = TIPS_NEUTRAL;
    if (!isTrained(MTX_NEUTRAL)) {
        text = QStringLiteral("Deactivated: Neutral training required");
    } else if ((activeActions & trainedActions) != activeActions) {
        text = QStringLiteral("Deactivated: Some actions are untrained");
        tips = TIPS_UNTRAINED;
    } else {
        text = QStringLiteral("Active");
        colour = Qt::blue;
        tips = TIPS_READY;
    }
    ui->mentrix_detectionStatus_label->setText(formatStatusText(text, colour, STATUS_POINT_SIZE));
    ui->mentrix_actionTabTipsLabel->setText(
        QStringLiteral("<font color='%2'>%1</font>").arg(QString::fromLatin1(tips), QStringLiteral("black")));
}

void MentrixSuiteWidget::updateCurrentTrainingStatus(ZuvStateHandle state) {
    const bool active = ZS_MentrixIsActive(state) != 0;
    QLabel* label = ui->mentrix_trainingProgress_label;
    if (inTraining)
        label->setText(active ? QStringLiteral("Training in progress...")
                              : redText(QStringLiteral("Signal is noisy!! Training data is not saved...")));
    else if (neutralRecording)
        label->setText(active ? QStringLiteral("Saving neutral data...")
                              : redText(QStringLiteral("Signal is noisy!! Neutral data is not saved...")));
}

// ---- Training ----

void MentrixSuiteWidget::showTrainingBoard(bool autoMove) {
    ui->mentrixTrainingBoardWidget_2->show();
    ui->mentrix_trainingProgressBar->show();
    if (autoMove) {
        ui->mentrix_cubeAutoMoveCheckBox->show();
        ui->mentrix_cubeAutoMoveCheckBox->setEnabled(true);
    }
}

void MentrixSuiteWidget::onRowTrainClicked(int row) {
    trainingAction = rowAction(row);
    showTrainingBoard(trainingAction != MTX_NEUTRAL);
}

void MentrixSuiteWidget::selectNeutralTraining(int headsetID) {
    if (!isSelected(headsetID))
        return;
    trainingAction = MTX_NEUTRAL;
    showTrainingBoard(false);
}

void MentrixSuiteWidget::onMentrixStartTraining(int headsetID) {
    if (!isSelected(headsetID) || !requestTrainingStart(headsetID))
        return;
    if (neutralRecording)
        onMentrixStopSamplingNeutral(headsetID);
    beginTraining(headsetID);
    setTrainingPage(1);
    startedAction = trainingAction;
}

void MentrixSuiteWidget::onMentrixInTraining() {
    const int percent = trainingProgress(trainingElapsedMs(), trainingTime);
    ui->mentrix_trainingProgressBar->setValue(percent);
    if (trainingAction == MTX_DISAPPEAR && ui->mentrix_cubeAutoMoveCheckBox->isChecked())
        cube()->setAction(MTX_DISAPPEAR, percent);
}

void MentrixSuiteWidget::onMentrixTrainingStarted(int headsetID) {
    if (ownsTraining(headsetID))
        setTrainingPage(2);
}

void MentrixSuiteWidget::onMentrixTrainingSucceeded(int headsetID) {
    if (!ownsTraining(headsetID))
        return;
    setTrainingPage(4);
    askToAcceptTraining(headsetID);
}

void MentrixSuiteWidget::endOfTraining(bool changePage) {
    const int user = selectedUser();
    if (changePage)
        setTrainingPage(0);
    readTrainedActions(user);
    updateCurrentActionSkillRating(user);
    updateActionsTable();
    updateCurrentDetectionStatus();
    update_mentrix_actionToTrainList();
}

void MentrixSuiteWidget::onMentrixTrainingCompleted(int headsetID) {
    if (takeEndOf(headsetID))
        endOfTraining(true);
}

void MentrixSuiteWidget::onMentrixTrainingRejected(int headsetID) {
    if (takeEndOf(headsetID))
        endOfTraining(true);
}

void MentrixSuiteWidget::onMentrixTrainingReset(int headsetID) {
    if (takeEndOf(headsetID))
        endOfTraining(true);
}

void MentrixSuiteWidget::onMentrixTrainingFailed(int headsetID) {
    if (!takeEndOf(headsetID))
        return;
    showFailureBox();
    endOfTraining(true);
}

void MentrixSuiteWidget::onMentrixTrainingDataErased(int headsetID) {
    if (isSelected(headsetID))
        endOfTraining(false);
}

void MentrixSuiteWidget::onMentrixNeutralSamplingCompleted(int headsetID) {
    if (!takeEndOf(headsetID))
        return;
    setTrainingPage(0);
    readTrainedActions(selectedUser()); // the tab shows the selected headset
    updateCurrentDetectionStatus();
    update_mentrix_actionToTrainList();
}

void MentrixSuiteWidget::onMentrixSignatureUpdated(int headsetID) {
    // Not the end of a training: the profile of the selected headset, or of
    // the one the wait dialog waited for, changed.
    const bool waited = endWait(headsetID);
    if (!isSelected(headsetID) && !waited)
        return;
    syn();
    endWait(selectedUser());
}

void MentrixSuiteWidget::onMentrixEraseTrainingData(int headsetID) {
    clearTrainingData(headsetID, trainingAction);
}

void MentrixSuiteWidget::onRowClearClicked(int row) {
    trainingAction = rowAction(row);
    onMentrixEraseTrainingData(selectedUser());
}

void MentrixSuiteWidget::clearNeutralTrainingData(int headsetID) {
    if (!isSelected(headsetID))
        return;
    trainingAction = MTX_NEUTRAL;
    onMentrixEraseTrainingData(headsetID);
}

void MentrixSuiteWidget::onMentrixResetTraining(int headsetID) {
    // The training on the tab is aborted, whichever headset is selected.
    if (isSelected(headsetID))
        requestTrainingAbort(trainingHeadsetOr(headsetID));
}

void MentrixSuiteWidget::onRowKeyClicked(int row) {
    const int type = mentrixActionType(rowAction(row));
    if (type != -1 && editKeys(type))
        updateRowKeys(row);
}

// ---- Neutral recording ----

void MentrixSuiteWidget::onMentrixStartSamplingNeutral(int headsetID) {
    if (!isSelected(headsetID) || neutralRecording)
        return;
    if (engineWidget && engineWidget->mentrixStartSamplingNeutral(headsetID)) {
        beginTraining(headsetID);
        setTrainingPage(3);
    } else {
        showError(optimizationRefusal("Unable to start neutral recording. This detection", 4));
    }
}

void MentrixSuiteWidget::onMentrixStopSamplingNeutral(int headsetID) {
    if (!isSelected(headsetID) || !neutralRecording)
        return;
    // The recording stops for the headset that records.
    const int recorder = trainingHeadsetOr(headsetID);
    setTrainingPage(0);
    ui->mentrix_neutralSamplingButton->setEnabled(false);
    if (engineWidget)
        engineWidget->mentrixStopSamplingNeutral(recorder);
    showWaitDialog(recorder, WaitFor::NeutralRecording);
}

void MentrixSuiteWidget::stopCurrentAutoSamplingNeutral() {
    onMentrixStopSamplingNeutral(selectedUser());
}

// ---- Cube ----

void MentrixSuiteWidget::resetCubePosition() {
    cube()->resetCubePosition();
}

void MentrixSuiteWidget::resetLastZuvState() {
    ZS_Init(lastState);
    onMentrixZuvStateChanged(selectedUser(), lastState);
    cube()->resetCubePosition();
}

// ---- Pages ----

void MentrixSuiteWidget::setTrainingPage(int page) {
    switch (page) {
    case 0:
        inTraining = false;
        neutralRecording = false;
        forgetTraining();
        stopProgress();
        if (neutralTimer) {
            neutralTimer->disconnect(this);
            neutralTimer->deleteLater();
            neutralTimer = nullptr;
        }
        endWait(selectedUser());
        ui->mentrix_trainingControl_groupBox->setEnabled(true);
        ui->mentrix_autoNeutralRecording_groupBox->setEnabled(true);
        ui->mentrix_startTrainingButton->setText(QStringLiteral("Start Training"));
        ui->mentrix_startTrainingButton->setEnabled(true);
        ui->mentrix_neutralSamplingButton->setText(QStringLiteral("Record Neutral"));
        ui->mentrix_neutralSamplingButton->setEnabled(true);
        ui->mentrix_cubeAutoMoveCheckBox->setEnabled(true);
        ui->mentrix_trainAction_comboBox->setEnabled(true);
        ui->mentrix_trainingProgressBar->setValue(0);
        ui->mentrix_trainingProgressBar->setRange(0, 100);
        ui->mentrix_trainingProgressBar->hide();
        ui->mentrixTrainingLabel_2->clear();
        ui->mentrix_trainingProgress_label->clear();
        ui->mentrixTrainingBoardWidget_2->hide();
        ui->mentrix_cubeAutoMoveCheckBox->hide();
        ui->mentrix_actionPowerBar->setValue(0);
        cube()->setAction(MTX_NEUTRAL, 0.0);
        mainWindow->setUserControlEnabled(true);
        break;
    case 1:
        inTraining = false;
        ui->mentrix_startTrainingButton->setText(QStringLiteral("ABORT TRAINING"));
        ui->mentrixGoTrainingButton_2->setText(QStringLiteral("ABORT TRAINING"));
        ui->mentrix_startTrainingButton->setEnabled(false);
        ui->mentrix_clearTrainingButton->setEnabled(false);
        ui->mentrix_cubeAutoMoveCheckBox->setEnabled(false);
        ui->mentrix_trainAction_comboBox->setEnabled(false);
        ui->mentrix_autoNeutralRecording_groupBox->setEnabled(false);
        ui->mentrix_trainingProgressBar->setValue(0);
        ui->mentrix_trainingProgressBar->show();
        ui->mentrix_trainingProgress_label->setText(QStringLiteral("Get Ready..."));
        ui->mentrix_actionPowerBar->setValue(0);
        cube()->setAction(MTX_NEUTRAL, 0.0);
        cube()->resetCubePosition();
        mainWindow->setUserControlEnabled(false);
        break;
    case 2:
        inTraining = true;
        startProgress();
        ui->mentrix_trainingProgress_label->setText(QStringLiteral("Training in progress..."));
        ui->mentrixTrainingLabel_2->setText(QStringLiteral("Training in progress..."));
        if (ui->mentrix_cubeAutoMoveCheckBox->isChecked()) {
            double force = 0.0;
            if (trainingAction != MTX_NEUTRAL)
                force = actionNames.value(trainingAction).contains(QStringLiteral("Rotate")) ? 50.0 : 1.75;
            ui->mentrix_actionPowerBar->setValue(100);
            if (trainingAction != MTX_DISAPPEAR)
                cube()->setAction(trainingAction, force);
        }
        ui->mentrix_startTrainingButton->setEnabled(true);
        break;
    case 3:
        neutralRecording = true;
        ui->mentrix_neutralSamplingButton->setText(QStringLiteral("Stop Recording..."));
        ui->mentrix_trainingControl_groupBox->setEnabled(false);
        mainWindow->setUserControlEnabled(false);
        if (!neutralTimer) {
            neutralTimer = new QTimer(this);
            neutralTimer->setSingleShot(true);
            neutralTimer->setInterval(neutralRecordingMs);
            connect(neutralTimer, &QTimer::timeout, this,
                    &MentrixSuiteWidget::stopCurrentAutoSamplingNeutral);
        }
        neutralTimer->start();
        ui->mentrix_trainingProgressBar->setRange(0, 0);
        ui->mentrix_trainingProgressBar->show();
        ui->mentrix_trainingProgress_label->setText(QStringLiteral("Saving neutral data..."));
        break;
    case 4:
        inTraining = false;
        stopProgress();
        ui->mentrix_trainingProgressBar->setValue(100);
        ui->mentrix_trainingControl_groupBox->setEnabled(false);
        ui->mentrix_trainingProgress_label->setText(QStringLiteral("Training Completed."));
        ui->mentrixTrainingLabel_2->setText(QStringLiteral("Training Completed."));
        ui->mentrix_actionPowerBar->setValue(0);
        cube()->setAction(MTX_NEUTRAL, 0.0);
        break;
    default:
        return;
    }
    ui->mentrix_controlTab->setTabEnabled(ACTIONS_TAB, page == 0);
    ui->mentrix_controlTab->setTabEnabled(TRAINING_TAB, true);
    ui->mentrix_controlTab->setTabEnabled(ADVANCED_TAB, page == 0);
}

} // namespace Zuvion
