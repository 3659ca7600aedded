#pragma once
// The optimization dialog: switches the engine's detection optimization on
// and off and marks which detections are vital. One tree row per suite and,
// under it, one per detection with a check box; every change goes to the
// engine at once as three lists of vital bits, and the three suite panels
// then redraw their optimization state. The main window makes one for each
// use and runs it modally.
//
// Threads: GUI thread only; zuvComposerModeOnAfterReply runs between the
// modal dialog's own events.

#include "controlpanel/bridge/VitalAlgorithmLists.h"
#include "ui_AlgoManagementDialog.h"

#include <QDialog>
#include <QString>

#include <vector>

class QTreeWidgetItem;

namespace Zuvion {

class FaciorSuiteWidget;
class MentrixSuiteWidget;
class MoodraSuiteWidget;
class Prompts;
class ReplyEvent;
class ZuvEngineWidget;

// One detection of the tree: its code and its bit in its own suite (the
// other two bit fields are 1 and never read).
struct AlgorithmEntry {
    QString code;
    int suite;
    int faciorBit;
    int moodraBit;
    int mentrixBit;

    AlgorithmEntry(const QString& code, int suite, int bit);
    int bit() const;
};

class AlgoManagementDialog : public QDialog {
    Q_OBJECT
public:
    // None of the pointers is owned; all must outlive the dialog.
    AlgoManagementDialog(ZuvEngineWidget* engineWidget, MoodraSuiteWidget* moodraPanel,
                         FaciorSuiteWidget* faciorPanel, MentrixSuiteWidget* mentrixPanel, Prompts& prompts,
                         QWidget* parent = nullptr);

    // Loads the engine's setting, then runs the dialog modally.
    int refreshAndExec();

    // The detections in tree order.
    const std::vector<AlgorithmEntry>& entries() const { return algorithms; }
    Ui::algoManagementDialog& form() { return ui; }

public slots:
    void on_optimizationEnable_pushButton_clicked();
    void on_optmization_treeWidget_itemClicked(QTreeWidgetItem* item, int column);
    // A remote client's set-optimization request reloads the dialog.
    void zuvComposerModeOnAfterReply(ReplyEvent* pReplyEvent);

private:
    void buildEntries();
    void buildTree();
    void refreshFromEngine();
    void setOptimizationButtonState(bool on);
    void checkAllDetections();
    VitalAlgorithmLists collectVitalLists() const;
    void applyVitalLists(const VitalAlgorithmLists& lists);
    // Sends the checked detections as vital and shows them as sent.
    void sendVitalLists();
    void updatePanels();

    ZuvEngineWidget* engineWidget;
    MoodraSuiteWidget* moodraPanel;
    FaciorSuiteWidget* faciorPanel;
    MentrixSuiteWidget* mentrixPanel;
    Prompts& prompts;
    Ui::algoManagementDialog ui;
    std::vector<AlgorithmEntry> algorithms;
};

} // namespace Zuvion
