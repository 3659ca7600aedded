#pragma once
// The controller of the visible Mentrix tab (page mentrixSuiteTab): four
// trainer rows ("easy" to "extreme"), each choosing one action with TRAIN,
// RESET and KEY buttons and the keys mapped to it; the Neutral line; the
// training board shown while an action is trained; the current action, its
// power and the cube; the detection status; and the key highlight of the row
// whose ZuvKey mapping fired. It owns only the rows' widgets, the wait
// dialog and the "Training Failed" box; everything else is the window's form.
//
// Training pages: 0 idle, 1 starting (the engine asked), 2 training (the
// engine started; progress every 100 ms), left by the engine's events. The
// training on the tab belongs to the headset that trains: its events move
// the tab whichever headset is selected by then, and the tab goes back to
// idle when the training can no longer end (its question withdrawn, its
// headset or engine gone, the wait for its update over the limit).
// GUI thread only; message boxes run their own event loop, during which
// states and events go on arriving.

#include "controlpanel/suites/mentrix/MentrixSuiteBase.h"

#include <QRgb>
#include <QStringList>

class QLineEdit;
class QTableWidget;

namespace Zuvion {

class ActionComboWidget;
class MentrixButtonWidget;

namespace ZuvKey {
class ZuvMappingModel;
}

class MentrixSuiteWidgetNew : public MentrixSuiteBase {
    Q_OBJECT
public:
    static constexpr int ROW_COUNT = 4;
    // Column widths and the row height of the trainer table. The widths
    // fill the 375-pixel table; the combo column is wide enough for the
    // longest action name beside its trained mark.
    static constexpr int COLUMN_WIDTHS[6] = {56, 156, 46, 46, 35, 36};
    static constexpr int ROW_HEIGHT = 40;
    // Entries a row's open list shows at once: the list of the lowest row
    // still ends on the window, and scrolls through the fourteen actions.
    static constexpr int ROW_LIST_ITEMS = 6;
    // Colour of the blue texts on the dark board (status "Active" and the
    // Neutral action): a light blue that reads on it.
    static constexpr QRgb BOARD_BLUE = 0xff5cacff;

    MentrixSuiteWidgetNew(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* window, QObject* parent);

    // The main window's button handlers.
    void prepareNeutralTraining();
    void clearNeutralTrainingData();
    void cancelTraining(int headsetID);
    // After a key map file was loaded: the first four mappings choose the
    // rows' actions (as a user's choice would) and show their keys.
    void loadMappingModel(ZuvKey::ZuvMappingModel* model);

    // A row's combo changed (ignored while the rows are rebuilt).
    void onRowActionChanged(int index, int row);
    // RESET of a row: clears its action's training data.
    void onRowResetClicked(int row);

    // The action of a row: the data of its combo's current entry (-1 for a
    // placeholder, 0 for an empty combo).
    int rowAction(int row) const;
    QTableWidget* trainerTableWidget() const { return trainerTable; }
    ActionComboWidget* rowCombo(int row) const;
    MentrixButtonWidget* rowButton(int row, int role) const;
    int highlighted() const { return highlightedAction; }

public slots:
    void onMentrixZuvStateChanged(int headsetID, ZuvStateHandle esHandle);
    void onMentrixTrainButtonClicked(int tableIndex);
    void onMentrixKeyButtonClicked(int tableIndex);
    void syn();
    void onMentrixInTraining() override;
    void resetLastZuvState();
    void onMentrixStartTraining(int headsetID);
    void onMentrixResetTraining(int headsetID);
    void onMentrixTrainingStarted(int headsetID);
    void onMentrixTrainingSucceeded(int headsetID);
    void onMentrixTrainingFailed(int headsetID);
    void onMentrixTrainingReset(int headsetID);
    void onMentrixTrainingRejected(int headsetID);
    void onMentrixTrainingCompleted(int headsetID);
    void onMentrixTrainingDataErased(int headsetID);
    void onMappingCleared();

private slots:
    void updateCurrentActiveAction(int headsetID);
    void updateCurrentTrainedAction(int headsetID);

private:
    void initTab();
    void setupTrainerTable();
    void addTrainerRow();
    void updateTrainerRows();
    void fillRowActions(int row, int rowAction);
    void selectRowAction(int row, int action);
    void setRowEnabled(int row, bool enabled);
    void applyRowActions(int row);
    void updateRowKeys(int row);
    QLineEdit* rowKeyEdit(int row) const;
    void highlightRowKey(int action, bool on);
    void showKeysOfAction(int action, const QString& keys);
    void updateDetectionStatus(const ZuvState* state);
    void updateTrainingStatus(const ZuvState* state);
    void showTrainingBoard();
    // The board's lines on how to train.
    void setInstructionShown(bool shown);
    void endOfTraining();
    void leaveTraining() override { endOfTraining(); }
    void setTrainingPage(int page);
    MentrixSuiteCubeFrame* cube() const;

    QTableWidget* trainerTable = nullptr;
    int highlightedAction = 1;
    bool updatingRows = false;
    QStringList rowLabels;
};

} // namespace Zuvion
