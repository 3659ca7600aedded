#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"

#include "controlpanel/StatusText.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/mentrix/ActionComboWidget.h"
#include "controlpanel/suites/mentrix/MentrixRowButtons.h"
#include "controlpanel/suites/mentrix/MentrixWaitDialog.h"
#include "controlpanel/suites/mentrix/core/MentrixActions.h"
#include "controlpanel/suites/mentrix/cube/MentrixSuiteCubeFrame.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

namespace Zuvion {

namespace {

const char* const BLACK_BUTTON_STYLE =
    "QPushButton{color: #B34A00;border-image: url(:./Resources/blackButtonUp.png) 0 0 0 0 stretch;margin: "
    "0px;border: 0px;padding: 0px;background: transparent;font-size: 9px;}QPushButton:Pressed{color: "
    "#B34A00;border-image: url(:./Resources/blackButtonDown.png) 0 0 0 0 stretch;margin: 0px;border: "
    "0px;padding: 0px;font-size: 9px;background: transparent;} "
    "QPushButton:disabled{color:#6a665e;}"; // a row that cannot be used looks it
const char* const KEY_EDIT_STYLE = "QLineEdit{margin-left:5px;}";

// The table's columns.
enum Column { LABEL_COLUMN = 0, COMBO_COLUMN, TRAIN_COLUMN, RESET_COLUMN, KEYS_COLUMN, KEY_COLUMN };

bool isRow(int row) {
    return row >= 0 && row < MentrixSuiteWidgetNew::ROW_COUNT;
}

} // namespace

MentrixSuiteWidgetNew::MentrixSuiteWidgetNew(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* window,
                                             QObject* parent)
    : MentrixSuiteBase(form, window, parent), rowLabels{QStringLiteral("easy"), QStringLiteral("medium"),
                                                        QStringLiteral("hard"), QStringLiteral("extreme")} {
    initTab();
}

void MentrixSuiteWidgetNew::initTab() {
    trainerTable = ui->ChooseActionTable;
    setupTrainerTable();
    updateDetectionStatus(nullptr);
    failureBox = makeTrainingFailedBox();
    setTrainingPage(0);
}

MentrixSuiteCubeFrame* MentrixSuiteWidgetNew::cube() const {
    return ui->mentrix_cubeGLFrameNew;
}

void MentrixSuiteWidgetNew::setupTrainerTable() {
    QPalette palette = trainerTable->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Window, Qt::transparent);
    trainerTable->clear();
    trainerTable->setShowGrid(false);
    trainerTable->setSortingEnabled(false);
    trainerTable->setColumnCount(6);
    trainerTable->horizontalHeader()->hide();
    trainerTable->verticalHeader()->hide();
    trainerTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trainerTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    trainerTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trainerTable->setSelectionMode(QAbstractItemView::NoSelection);
    trainerTable->setFocusPolicy(Qt::NoFocus);
    trainerTable->setPalette(palette);
    for (int column = 0; column < 6; ++column)
        trainerTable->setColumnWidth(column, COLUMN_WIDTHS[column]);
    trainerTable->setStyleSheet(
        QStringLiteral("QTableWidget{background-color:transparent;border-style:none;}"));
    for (int row = 0; row < ROW_COUNT; ++row)
        addTrainerRow();
    waitDialog = new MentrixWaitDialog();
}

void MentrixSuiteWidgetNew::addTrainerRow() {
    const int row = trainerTable->rowCount();
    static const QFont labelFont = [] {
        QFont font;
        font.setWeight(75);
        return font;
    }();
    auto* label = new QTableWidgetItem(rowLabels.value(row));
    label->setFont(labelFont);
    label->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setForeground(QColor(110, 110, 110));
    label->setFlags(label->flags() & ~Qt::ItemIsEditable);

    auto* combo = new ActionComboWidget(this);
    combo->setRow(row);
    combo->setMaximumHeight(23);
    combo->setMaxVisibleItems(ROW_LIST_ITEMS);
    auto makeButton = [this, row](int role, const char* text) {
        auto* button = new MentrixButtonWidget(this, row, role, QString::fromLatin1(text));
        button->setMaximumHeight(23);
        button->setStyleSheet(QString::fromLatin1(BLACK_BUTTON_STYLE));
        return button;
    };
    auto* keys = new QLineEdit();
    keys->setReadOnly(true);
    keys->setMaximumHeight(23);
    keys->setStyleSheet(QString::fromLatin1(KEY_EDIT_STYLE));

    trainerTable->insertRow(row);
    trainerTable->setItem(row, LABEL_COLUMN, label);
    trainerTable->setCellWidget(row, COMBO_COLUMN, combo);
    trainerTable->setCellWidget(row, TRAIN_COLUMN, makeButton(ROW_TRAIN_ROLE, "TRAIN"));
    trainerTable->setCellWidget(row, RESET_COLUMN, makeButton(ROW_CLEAR_ROLE, "RESET"));
    trainerTable->setCellWidget(row, KEYS_COLUMN, keys);
    trainerTable->setCellWidget(row, KEY_COLUMN, makeButton(ROW_KEY_ROLE, "KEY"));
    trainerTable->setRowHeight(row, ROW_HEIGHT);
}

ActionComboWidget* MentrixSuiteWidgetNew::rowCombo(int row) const {
    return qobject_cast<ActionComboWidget*>(trainerTable->cellWidget(row, COMBO_COLUMN));
}

MentrixButtonWidget* MentrixSuiteWidgetNew::rowButton(int row, int role) const {
    const int column = role == ROW_TRAIN_ROLE   ? TRAIN_COLUMN
                       : role == ROW_CLEAR_ROLE ? RESET_COLUMN
                                                : KEY_COLUMN;
    return qobject_cast<MentrixButtonWidget*>(trainerTable->cellWidget(row, column));
}

QLineEdit* MentrixSuiteWidgetNew::rowKeyEdit(int row) const {
    return qobject_cast<QLineEdit*>(trainerTable->cellWidget(row, KEYS_COLUMN));
}

int MentrixSuiteWidgetNew::rowAction(int row) const {
    const ActionComboWidget* combo = isRow(row) ? rowCombo(row) : nullptr;
    return combo ? combo->currentData().toInt() : 0;
}

void MentrixSuiteWidgetNew::updateTrainerRows() {
    debug(QStringLiteral("Mentrix : Updating actions table items..."));
    const int user = selectedUser();
    readActiveActions(user);
    readTrainedActions(user);
    fillRowActions(-1, MTX_NEUTRAL);
    ui->ResetMtxNeutralPushButton->setEnabled(isTrained(MTX_NEUTRAL));

    const int n = countMentrixActions(activeActions);
    if (n == 0) {
        endWait(user);
        return;
    }
    updatingRows = true;
    int row = 0;
    int used = 0;
    // Trained actions first, then untrained ones, each in bit order. An
    // engine may report more actions than there are rows (a remote one can):
    // the rows take the first four.
    for (bool trained : {true, false}) {
        for (int pick = 0; pick < n && row < ROW_COUNT; ++pick) {
            for (int bit : MENTRIX_ACTIONS) {
                if (bit == MTX_NEUTRAL || !(activeActions & bit) || (used & bit) || isTrained(bit) != trained)
                    continue;
                fillRowActions(row, bit);
                selectRowAction(row, bit);
                used |= bit;
                rowButton(row, ROW_CLEAR_ROLE)->setEnabled(trained);
                updateRowKeys(row);
                ++row;
                break;
            }
        }
    }
    fillRowActions(row, MTX_NEUTRAL);
    for (int r = 0; r < ROW_COUNT; ++r) {
        if (r > row) {
            const QSignalBlocker blocker(rowCombo(r));
            rowCombo(r)->setCurrentIndex(0);
        }
        setRowEnabled(r, r <= row);
        // A row without an action has no training data to reset.
        if (r >= row)
            rowButton(r, ROW_CLEAR_ROLE)->setEnabled(false);
    }
    updatingRows = false;
    endWait(user);
}

void MentrixSuiteWidgetNew::setRowEnabled(int row, bool enabled) {
    rowCombo(row)->setEnabled(enabled);
    rowButton(row, ROW_TRAIN_ROLE)->setEnabled(enabled);
    rowKeyEdit(row)->setEnabled(enabled);
    rowButton(row, ROW_KEY_ROLE)->setEnabled(enabled);
}

void MentrixSuiteWidgetNew::fillRowActions(int row, int action) {
    if (row == -1) {
        QComboBox* neutral = ui->NeutralActionComboBox;
        neutral->clear();
        neutral->addItem(trainedIcon(isTrained(MTX_NEUTRAL)), actionNames.value(MTX_NEUTRAL), MTX_NEUTRAL);
        return;
    }
    if (!isRow(row))
        return;
    const int count = countMentrixActions(activeActions);
    ActionComboWidget* combo = rowCombo(row);
    const QSignalBlocker blocker(combo);
    combo->clear();
    // The last active action cannot be removed, so one alone offers no NONE.
    if (row < count && count > 1)
        combo->addItem(QStringLiteral("NONE"), -1);
    if (row >= count && count > 0)
        combo->addItem(QStringLiteral("CHOOSE ACTION"), -1);
    for (int bit : MENTRIX_ACTIONS) {
        if (bit == MTX_NEUTRAL || ((activeActions & bit) && bit != action))
            continue;
        combo->addItem(trainedIcon(isTrained(bit)), actionNames.value(bit), bit);
    }
    // The open list is as wide as its longest entry, never elided.
    QAbstractItemView* list = combo->view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() +
                          2 * list->frameWidth());
}

void MentrixSuiteWidgetNew::selectRowAction(int row, int action) {
    ActionComboWidget* combo = rowCombo(row);
    const int index = combo->findData(action);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void MentrixSuiteWidgetNew::onRowActionChanged(int, int row) {
    if (updatingRows)
        return;
    applyRowActions(row);
    readActiveActions(selectedUser());
    updateTrainerRows();
    updateDetectionStatus(nullptr);
}

void MentrixSuiteWidgetNew::applyRowActions(int row) {
    if (!isRow(row) || !engineWidget)
        return;
    int mask = 0;
    for (int r = 0; r < ROW_COUNT; ++r) {
        const int action = rowAction(r);
        if (action > 0)
            mask |= action;
    }
    const int code = engineWidget->mentrixSetActiveActions(selectedUser(), mask);
    if (code == 0x306)
        showError(QStringLiteral("Invalid list of active actions."));
    else if (code == 0x800)
        showError(optimizationRefusal(SET_ACTION_REFUSAL, 3));
    else
        showWaitDialog(selectedUser(), WaitFor::ActionChoice); // the rebuild that follows takes it down
}

void MentrixSuiteWidgetNew::updateRowKeys(int row) {
    if (!isRow(row))
        return;
    rowKeyEdit(row)->setText(
        mainWindow->mappedKeysForAction(selectedUser(), mentrixActionType(rowAction(row))));
}

void MentrixSuiteWidgetNew::highlightRowKey(int action, bool on) {
    const int rows = std::min(countMentrixActions(activeActions), static_cast<int>(ROW_COUNT));
    for (int row = 0; row < rows; ++row) {
        if (rowAction(row) == action) {
            rowKeyEdit(row)->setStyleSheet(QString::fromLatin1(on ? KEY_EDIT_ON_STYLE : KEY_EDIT_OFF_STYLE));
            return;
        }
    }
}

void MentrixSuiteWidgetNew::onMentrixZuvStateChanged(int headsetID, ZuvStateHandle esHandle) {
    if (!isSelected(headsetID) || !esHandle)
        return;
    if (esHandle != lastState)
        ZS_Copy(lastState, esHandle);
    ui->mentrix_actionPowerBarNew->setValue(0);
    const int action = ZS_MentrixGetCurrentAction(esHandle);
    const float power = ZS_MentrixGetCurrentActionPower(esHandle);
    if (highlightedAction != MTX_NEUTRAL) {
        highlightRowKey(highlightedAction, false);
        highlightedAction = MTX_NEUTRAL;
    }
    if (mainWindow->processMappings(headsetID, esHandle)) {
        highlightedAction = action;
        highlightRowKey(action, true);
    }
    updateDetectionStatus(esHandle);
    showCurrentAction(action, power, inTraining && ui->mentrix_cubeAutoMoveCheckBoxNew->isChecked(), cube(),
                      ui->mentrix_actionPowerBarNew, ui->CurrentActionLabel, QColor(BOARD_BLUE));
    updateTrainingStatus(esHandle);
}

void MentrixSuiteWidgetNew::updateTrainingStatus(const ZuvState* state) {
    if (!inTraining)
        return;
    ui->mentrixTrainingLabel->setText(
        ZS_MentrixIsActive(state) ? QStringLiteral("Training in progress...")
                                  : QStringLiteral("Signal is noisy!! Training data is not saved..."));
}

void MentrixSuiteWidgetNew::updateDetectionStatus(const ZuvState* state) {
    const bool neutralTrained = isTrained(MTX_NEUTRAL);
    const bool allTrained = (activeActions & trainedActions) == activeActions;
    QString text;
    QColor colour = Qt::red;
    if (state) {
        if (!neutralTrained || !allTrained)
            return;
        if (ZS_MentrixIsActive(state)) {
            text = QStringLiteral("Active");
            colour = QColor(BOARD_BLUE);
        } else {
            text = QStringLiteral("Deactivated: Signal is noisy");
        }
    } else if (!neutralTrained) {
        text = QStringLiteral("Deactivated: Neutral training required");
    } else if (!allTrained) {
        text = QStringLiteral("Deactivated: Some actions are untrained");
    } else {
        text = QStringLiteral("Active");
        colour = QColor(BOARD_BLUE);
    }
    ui->ActionDetectionStatusLabel->setText(formatStatusText(text, colour, STATUS_POINT_SIZE));
}

void MentrixSuiteWidgetNew::showTrainingBoard() {
    ui->mentrixTrainingBoardWidget->show();
    ui->mentrixTrainingProgressBarNew->show();
    setInstructionShown(true);
}

void MentrixSuiteWidgetNew::setInstructionShown(bool shown) {
    ui->MentrixTrainingInform1->setVisible(shown);
    ui->label_4->setVisible(shown);
}

void MentrixSuiteWidgetNew::onMentrixTrainButtonClicked(int tableIndex) {
    if (!isRow(tableIndex))
        return;
    trainingAction = rowAction(tableIndex);
    if (trainingAction < 0)
        return;
    ui->mentrix_cubeAutoMoveCheckBoxNew->setEnabled(true);
    ui->mentrix_cubeAutoMoveCheckBoxNew->show();
    showTrainingBoard();
    ui->MentrixActionTrainingName->setText(
        QStringLiteral("TRAIN [%1]").arg(actionNames.value(trainingAction).toUpper()));
    ui->MentrixTrainingInform1->setText(QStringLiteral("KEEP YOUR THOUGHTS CONSTANT AND CONSISTENT"));
}

void MentrixSuiteWidgetNew::prepareNeutralTraining() {
    trainingAction = MTX_NEUTRAL;
    ui->mentrix_cubeAutoMoveCheckBoxNew->setEnabled(false);
    ui->mentrix_cubeAutoMoveCheckBoxNew->hide();
    showTrainingBoard();
    ui->MentrixActionTrainingName->setText(QStringLiteral("WE ARE CALIBRATING YOUR SIGNAL FOR [NEUTRAL]"));
    ui->MentrixTrainingInform1->setText(QStringLiteral("CLEAR YOUR MIND, RELAX AND ACT NATURALLY"));
}

void MentrixSuiteWidgetNew::onMentrixStartTraining(int headsetID) {
    if (!isSelected(headsetID))
        return;
    if (!requestTrainingStart(headsetID))
        return;
    beginTraining(headsetID);
    setTrainingPage(1);
}

void MentrixSuiteWidgetNew::onMentrixInTraining() {
    ui->mentrixTrainingProgressBarNew->setValue(trainingProgress(trainingElapsedMs(), trainingTime));
    if (trainingAction == MTX_DISAPPEAR && ui->mentrix_cubeAutoMoveCheckBoxNew->isChecked())
        cube()->setAction(MTX_DISAPPEAR, 80.0);
}

void MentrixSuiteWidgetNew::onMentrixTrainingStarted(int headsetID) {
    if (ownsTraining(headsetID))
        setTrainingPage(2);
}

void MentrixSuiteWidgetNew::onMentrixTrainingSucceeded(int headsetID) {
    if (!ownsTraining(headsetID))
        return;
    stopProgress();
    inTraining = false;
    // The engine's end, not the last 100 ms tick, says the training is done.
    ui->mentrixTrainingProgressBarNew->setValue(100);
    ui->mentrixTrainingLabel->setText(QStringLiteral("Training Completed."));
    ui->mentrix_actionPowerBarNew->setValue(0);
    cube()->setAction(MTX_NEUTRAL, 0.0);
    // How to train no longer applies; the question over the window's middle
    // would cover it anyway.
    setInstructionShown(false);
    askToAcceptTraining(headsetID);
}

void MentrixSuiteWidgetNew::endOfTraining() {
    setTrainingPage(0);
    readTrainedActions(selectedUser());
    updateTrainerRows();
    updateDetectionStatus(nullptr);
}

void MentrixSuiteWidgetNew::onMentrixTrainingFailed(int headsetID) {
    if (!takeEndOf(headsetID))
        return;
    showFailureBox();
    endOfTraining();
}

void MentrixSuiteWidgetNew::onMentrixTrainingReset(int headsetID) {
    if (takeEndOf(headsetID))
        endOfTraining();
}

void MentrixSuiteWidgetNew::onMentrixTrainingRejected(int headsetID) {
    if (!takeEndOf(headsetID))
        return;
    mainWindow->showFeedback(QStringLiteral("Training on %1 rejected: its data was not kept.")
                                 .arg(actionNames.value(trainingAction)));
    endOfTraining();
}

void MentrixSuiteWidgetNew::onMentrixTrainingCompleted(int headsetID) {
    if (takeEndOf(headsetID))
        endOfTraining();
}

void MentrixSuiteWidgetNew::onMentrixTrainingDataErased(int headsetID) {
    if (!isSelected(headsetID))
        return;
    updateTrainerRows();
    updateDetectionStatus(nullptr);
}

void MentrixSuiteWidgetNew::onMentrixResetTraining(int headsetID) {
    // The training on the tab is aborted, whichever headset is selected.
    if (isSelected(headsetID))
        requestTrainingAbort(trainingHeadsetOr(headsetID));
}

void MentrixSuiteWidgetNew::cancelTraining(int headsetID) {
    if (inTraining)
        onMentrixResetTraining(headsetID);
    else
        setTrainingPage(0);
}

void MentrixSuiteWidgetNew::onRowResetClicked(int row) {
    const int action = rowAction(row);
    if (action > 0)
        clearTrainingData(selectedUser(), action);
}

void MentrixSuiteWidgetNew::clearNeutralTrainingData() {
    clearTrainingData(selectedUser(), MTX_NEUTRAL);
}

void MentrixSuiteWidgetNew::onMentrixKeyButtonClicked(int tableIndex) {
    if (!isRow(tableIndex))
        return;
    const int type = mentrixActionType(rowAction(tableIndex));
    if (type == -1)
        return;
    if (editKeys(type))
        updateRowKeys(tableIndex);
}

void MentrixSuiteWidgetNew::onMappingCleared() {
    for (int row = 0; row < ROW_COUNT; ++row)
        rowKeyEdit(row)->clear();
}

void MentrixSuiteWidgetNew::loadMappingModel(ZuvKey::ZuvMappingModel* model) {
    onMappingCleared();
    if (!model)
        return;
    for (int row = 0; row < ROW_COUNT && row < model->count(); ++row) {
        const ZuvKey::ZuvMapping* mapping = model->mapping(row);
        for (const ZuvKey::ZuvStateCondition& condition : mapping->conditions) {
            // By action type: the ZuvKey names of two rotations differ from
            // the combo's ("Rotate Counter-clockwise", "Rotate Forward").
            const int type = condition.action()->actionType();
            ActionComboWidget* combo = rowCombo(row);
            for (int index = 0; index < combo->count(); ++index) {
                const int bit = combo->itemData(index).toInt();
                if (bit > 0 && mentrixActionType(bit) == type) {
                    combo->setCurrentIndex(index);
                    showKeysOfAction(bit, mapping->keys);
                    break;
                }
            }
        }
    }
}

void MentrixSuiteWidgetNew::showKeysOfAction(int action, const QString& keys) {
    // The choice rebuilt the rows, which may have moved the action to
    // another row (trained ones first, then by bit).
    for (int row = 0; row < ROW_COUNT; ++row) {
        if (rowAction(row) == action) {
            rowKeyEdit(row)->setText(keys);
            return;
        }
    }
}

void MentrixSuiteWidgetNew::resetLastZuvState() {
    ZS_Init(lastState);
    onMentrixZuvStateChanged(selectedUser(), lastState);
    cube()->resetCubePosition();
}

void MentrixSuiteWidgetNew::syn() {
    const int user = selectedUser();
    debug(QStringLiteral("Mentrix : Getting user %1 profile settings...").arg(user));
    updateTrainerRows();
    readTrainingTime(user);
    updateDetectionStatus(nullptr);
    debug(QStringLiteral("Mentrix : successfully refreshed profile for user %1.").arg(user));
}

void MentrixSuiteWidgetNew::updateCurrentActiveAction(int headsetID) {
    readActiveActions(headsetID);
}

void MentrixSuiteWidgetNew::updateCurrentTrainedAction(int headsetID) {
    readTrainedActions(headsetID);
}

void MentrixSuiteWidgetNew::setTrainingPage(int page) {
    switch (page) {
    case 0:
        inTraining = false;
        forgetTraining();
        stopProgress();
        ui->mentrixTrainingBoardWidget->hide();
        ui->mentrixGoTrainingButton->setEnabled(true);
        ui->mentrixGoTrainingButton->setText(QStringLiteral("GO"));
        endWait(selectedUser());
        ui->mentrix_cubeAutoMoveCheckBoxNew->setEnabled(true);
        ui->mentrix_cubeAutoMoveCheckBoxNew->hide();
        ui->mentrixTrainingProgressBarNew->setValue(0);
        ui->mentrixTrainingProgressBarNew->setRange(0, 100);
        ui->mentrixTrainingProgressBarNew->hide();
        ui->mentrixTrainingLabel->clear();
        ui->mentrix_actionPowerBarNew->setValue(0);
        cube()->setAction(MTX_NEUTRAL, 0.0);
        mainWindow->setUserControlEnabled(true);
        break;
    case 1:
        inTraining = false;
        ui->mentrixCancelTrainingButton->setText(QStringLiteral("ABORT TRAINING"));
        ui->mentrixGoTrainingButton->setEnabled(false);
        ui->mentrixCancelTrainingButton->setEnabled(false);
        ui->mentrix_cubeAutoMoveCheckBoxNew->setEnabled(false);
        ui->mentrixTrainingProgressBarNew->setValue(0);
        ui->mentrix_actionPowerBarNew->setValue(0);
        cube()->setAction(MTX_NEUTRAL, 0.0);
        cube()->resetCubePosition();
        mainWindow->setUserControlEnabled(false);
        break;
    case 2: {
        inTraining = true;
        startProgress();
        ui->mentrixCancelTrainingButton->setEnabled(true);
        ui->mentrixTrainingLabel->setText(QStringLiteral("Training in progress..."));
        if (ui->mentrix_cubeAutoMoveCheckBoxNew->isChecked()) {
            double force = 0.0;
            if (trainingAction != MTX_NEUTRAL)
                force = actionNames.value(trainingAction).contains(QStringLiteral("Rotate")) ? 50.0 : 1.75;
            ui->mentrix_actionPowerBarNew->setValue(100);
            if (trainingAction != MTX_DISAPPEAR)
                cube()->setAction(trainingAction, force);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace Zuvion
