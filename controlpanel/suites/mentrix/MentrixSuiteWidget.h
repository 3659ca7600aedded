#pragma once
// The controller of the classic Mentrix tab (page mentrixTab): an actions
// table with add, edit, remove and apply; a training sub-tab with neutral
// recording; an advanced sub-tab with the activation level, four action
// sensitivities and signature caching; the skill bar and difficulty label;
// and its own cube. The window removes the page from its tabs at start-up
// but still builds, refreshes and feeds this controller, and asks it whether
// the visible Mentrix tab (tab 3) is usable under optimization
// (updateVitalStatus). No suite event of the bridge reaches it; only the
// departures and engine losses that end its wait dialog do.
//
// Training pages: 0 idle, 1 starting, 2 training, 3 neutral recording (it
// stops by itself after 30 s), 4 completed. A training or recording belongs
// to the headset that runs it, as on the visible tab. GUI thread only.

#include "controlpanel/suites/mentrix/MentrixSuiteBase.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace Zuvion {

class MentrixButton;

class MentrixSuiteWidget : public MentrixSuiteBase {
    Q_OBJECT
public:
    static constexpr int COLUMN_WIDTHS[6] = {50, 140, 50, 50, 50, 50};
    static constexpr int NEUTRAL_RECORDING_MS = 30000;
    // The texts of the visible tab's title.
    static constexpr const char* TAB_TITLE = "Mentrix Suite";
    static constexpr const char* NON_VITAL_TAB_TITLE = "Mentrix Suite (Non-Vital)";
    // The visible Mentrix tab's index in the window's tab widget.
    static constexpr int MENTRIX_TAB_INDEX = 3;

    MentrixSuiteWidget(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* window, QObject* parent);

    // Under optimization, tab 3 is usable only when all thirteen non-neutral
    // actions are vital: else it is disabled and titled non-vital.
    void updateVitalStatus();

    // The main window's handlers of the page's widgets.
    void selectNeutralTraining(int headsetID);
    void clearNeutralTrainingData(int headsetID);

    // The row buttons.
    void onRowTrainClicked(int row);
    void onRowClearClicked(int row);
    void onRowKeyClicked(int row);

    bool isNeutralRecording() const { return neutralRecording; }
    bool isEditing() const { return editMode; }
    double overallSkillRating() const { return overallSkill; }
    // The action of a row: its item's action bit, or the current entry of the
    // combo that replaces the item while the row is edited.
    int rowAction(int row) const;
    // How long a neutral recording runs before it stops by itself.
    void setNeutralRecordingDuration(int ms) { neutralRecordingMs = ms; }

public slots:
    void onMentrixZuvStateChanged(int headsetID, ZuvStateHandle esHandle);
    void onMentrixTrainingActionChanged();
    void syn();
    void resetLastZuvState();
    void update_mentrix_actionToTrainList();
    void update_mentrix_sensitivitySliders();
    void onMentrixEraseTrainingData(int headsetID);
    void onMentrixStartSamplingNeutral(int headsetID);
    void onMentrixStopSamplingNeutral(int headsetID);
    void onMentrixStartTraining(int headsetID);
    void onMentrixResetTraining(int headsetID);
    void onMentrixTrainingStarted(int headsetID);
    void onMentrixTrainingSucceeded(int headsetID);
    void onMentrixTrainingFailed(int headsetID);
    void onMentrixTrainingRejected(int headsetID);
    void onMentrixTrainingCompleted(int headsetID);
    void onMentrixTrainingDataErased(int headsetID);
    void onMentrixTrainingReset(int headsetID);
    void onMentrixNeutralSamplingCompleted(int headsetID);
    void onMentrixSignatureUpdated(int headsetID);
    void onMentrixAddAction(int headsetID);
    void onMentrixRemoveAction(int headsetID);
    void onMentrixEditAction(int headsetID);
    void onMentrixApplySelectedAction(int headsetID);
    void onMentrixCancelSelectedAction(int headsetID);
    void onMentrixSignatureCacheToggled(int headsetID, bool checked);
    void onMentrixSignatureCacheSizeChanged(int headsetID, int size);
    void onMentrixInTraining() override;
    void setEnableSensitivitySliders(bool on);
    void onMentrixTrainingTriggered(bool on);
    void resetCubePosition();
    // Empties the rows' key fields.
    void onMappingCleared();

private slots:
    void updateCurrentActiveAction(int headsetID);
    void updateCurrentTrainedAction(int headsetID);
    void updateCurrentTrainingTime(int headsetID);
    void updateCurrentSensitivity(int headsetID);
    void updateCurrentSignatureCaching(int headsetID);
    void updateCurrentActionSkillRating(int headsetID);
    void updateCurrentDetectionStatus(ZuvStateHandle state);
    void updateCurrentDetectionStatus();
    void updateCurrentTrainingStatus(ZuvStateHandle state);
    void stopCurrentAutoSamplingNeutral();
    void on_actionsTable_currentCellChanged(int currentRow, int currentColumn, int previousRow,
                                            int previousColumn);

private:
    void initTab();
    void setupActionsTable();
    void updateActionsTable();
    void addActionRow(int action, bool trained);
    void addRowWidgets(int row);
    QComboBox* actionCombo(int includedAction) const;
    void setRowEnabled(int row, bool enabled);
    void setEditMode(bool on);
    void setDifficultyLevel(int index);
    void updateRowKeys(int row);
    QLineEdit* rowKeyEdit(int row) const;
    // The answer of the engine to a new active-action mask.
    void afterActiveActionsSet(int code, const QString& optimizationText);
    void showTrainingBoard(bool autoMove);
    void endOfTraining(bool changePage);
    void leaveTraining() override { endOfTraining(true); }
    void setTrainingPage(int page);
    MentrixSuiteCubeFrame* cube() const;

    QTimer* neutralTimer = nullptr;
    bool neutralRecording = false;
    bool editMode = false;
    int startedAction = 1;
    QMap<int, double> actionSkills;
    double overallSkill = 0.0;
    QStringList difficultyNames;
    QStringList difficultyColours;
    int neutralRecordingMs = NEUTRAL_RECORDING_MS;
};

} // namespace Zuvion
