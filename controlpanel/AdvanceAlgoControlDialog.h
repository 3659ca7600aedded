#pragma once
// The expert dialog for the internal parameters of the detection algorithms:
// the Facior thresholds (handed to the Facior panel's threshold setters), the
// Mentrix channel selection with its training reset, and a free table of
// algorithm, parameter and value rows. Every value goes through the bridge's
// parameter access by group and key. Where the bridge has no such access the
// controls are disabled and left empty, under one line that says so. The main
// window makes it on first use and keeps it; it is modeless.
//
// Threads: GUI thread only.

#include "ui_AdvanceAlgoControlDialog.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>

class QLineEdit;
class QTableWidgetItem;

namespace Zuvion {

class FaciorSuiteWidget;
class MoodraSuiteWidget;
class Prompts;
class ZuvEngineWidget;

class AdvanceAlgoControlDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int THRESHOLD_FIELDS = 23;
    // The channel-selection text of the Mentrix group, and the rows of its table.
    static constexpr const char* CHANNELS = "FP1,AF3,F7,F3,FC5,T7,P7,OZ,PO4,P8,T8,FC6,F4,F8,AF4,FP2";
    // After "Apply Changes" the training reset is read back until it is no
    // longer "1", at most this often and this far apart.
    static constexpr int RESET_READS = 50;
    static constexpr int RESET_READ_INTERVAL_MS = 100;

    // None of the pointers is owned; all must outlive the dialog. The Moodra
    // panel is kept but not used.
    AdvanceAlgoControlDialog(ZuvEngineWidget* engineWidget, MoodraSuiteWidget* moodraPanel,
                             FaciorSuiteWidget* faciorPanel, Prompts& prompts, QWidget* parent = nullptr);

    // Reloads every field and table, then shows the dialog modeless.
    void refreshAndShow();

    Ui::advanceAlgoControlDialog& form() { return ui; }
    const QStringList& channels() const { return channelNames; }

public slots:
    void on_addParam_pushButton_clicked();
    void on_removeParam_pushButton_clicked();
    void on_algoParam_tableWidget_itemChanged(QTableWidgetItem* item);
    void refresh_algoParam_tableWidget_items();
    void on_mentrix_applyChanges_pushButton_clicked();
    void on_refreshButton_clicked();

    void on_blinkGradThreshold_editingFinished();
    void on_blinkNoise_editingFinished();
    void on_blinkCorr_editingFinished();
    void on_blinkWh_editingFinished();
    void on_blinkHeightThreshold_editingFinished();
    void on_blinkTth_editingFinished();
    void on_blinkWr_editingFinished();
    void on_winkNoiseThreshold_editingFinished();
    void on_winkCorr_editingFinished();
    void on_winkRatio_editingFinished();
    void on_winkHt_editingFinished();
    void on_eyeMoveGrad_editingFinished();
    void on_eyeMoveTimeTh_editingFinished();
    void on_eyeMoveHeight_editingFinished();
    void on_eyeMoveNoiseTh_editingFinished();
    void on_eyeMoveCorrTh_editingFinished();
    void on_smileThreshold_editingFinished();
    void on_smileMax_editingFinished();
    void on_clenchThreshold_editingFinished();
    void on_clenchMax_editingFinished();
    void on_clenchFFTTh_editingFinished();
    void on_eyebrowNoiseThreshold_editingFinished();
    void on_eyebrowNoiseMax_editingFinished();

private:
    // One threshold field: where it is, and the Facior panel's setter (engine
    // only) and getter of its value.
    struct Threshold {
        QLineEdit* field;
        std::function<void(FaciorSuiteWidget&, float)> set;
        std::function<float(FaciorSuiteWidget&)> get;
    };
    enum Field : int;

    void buildThresholds();
    void thresholdEdited(int field);
    void fillChannelTable();
    void applyChannelSelection();
    void refreshChannelSelection();
    void refreshAll();
    // The notice shows, and the pages and Refresh are disabled, unless the
    // parameters can be reached.
    void showAccess(bool reachable);
    // Paints the three cells of a free-table row.
    void paintRow(int row, const QColor& colour);
    bool rowComplete(int row) const;

    ZuvEngineWidget* engineWidget;
    MoodraSuiteWidget* moodraPanel;
    FaciorSuiteWidget* faciorPanel;
    Prompts& prompts;
    Ui::advanceAlgoControlDialog ui;
    QStringList channelNames;
    std::array<Threshold, THRESHOLD_FIELDS> thresholds;
    // The value last passed to, or loaded from, the panel, per field.
    std::array<float, THRESHOLD_FIELDS> lastValues{};
    bool resetRunning = false;
};

} // namespace Zuvion
