#include "controlpanel/AlgoManagementDialog.h"

#include "controlpanel/Prompts.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/moodra/MoodraSuiteWidget.h"
#include "model/RequestEvent.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTreeWidgetItem>

namespace Zuvion {

namespace {

const char* const SUITE_NAMES[VitalAlgorithmLists::SUITES] = {"Facior", "Moodra", "Mentrix"};

const char* const DETECTION_TIP =
    "Uncheck the checkbox to indicate that the detection is non-vital.\n"
    "Results from non-vital detections are undefined and thus should be ignored.";

} // namespace

AlgorithmEntry::AlgorithmEntry(const QString& code, int suite, int bit)
    : code(code), suite(suite), faciorBit(suite == VitalAlgorithmLists::FACIOR ? bit : 1),
      moodraBit(suite == VitalAlgorithmLists::MOODRA ? bit : 1),
      mentrixBit(suite == VitalAlgorithmLists::MENTRIX ? bit : 1) {}

int AlgorithmEntry::bit() const {
    switch (suite) {
    case VitalAlgorithmLists::FACIOR:
        return faciorBit;
    case VitalAlgorithmLists::MOODRA:
        return moodraBit;
    default:
        return mentrixBit;
    }
}

AlgoManagementDialog::AlgoManagementDialog(ZuvEngineWidget* engineWidget, MoodraSuiteWidget* moodraPanel,
                                           FaciorSuiteWidget* faciorPanel, MentrixSuiteWidget* mentrixPanel,
                                           Prompts& prompts, QWidget* parent)
    : QDialog(parent), engineWidget(engineWidget), moodraPanel(moodraPanel), faciorPanel(faciorPanel),
      mentrixPanel(mentrixPanel), prompts(prompts) {
    ui.setupUi(this);
    buildEntries();
    buildTree();
    // A remote client's change of the optimization shows while the dialog is up.
    if (engineWidget)
        connect(engineWidget, &ZuvEngineWidget::afterReply, this,
                &AlgoManagementDialog::zuvComposerModeOnAfterReply);
}

void AlgoManagementDialog::buildEntries() {
    const auto add = [this](int suite, std::initializer_list<std::pair<const char*, int>> detections) {
        for (const auto& [code, bit] : detections)
            algorithms.emplace_back(QString::fromLatin1(code), suite, bit);
    };
    add(VitalAlgorithmLists::FACIOR, {{"FCR_BLINK", 2},
                                      {"FCR_WINK_LEFT", 4},
                                      {"FCR_WINK_RIGHT", 8},
                                      {"FCR_HORIEYE", 16},
                                      {"FCR_EYEBROW", 32},
                                      {"FCR_FURROW", 64},
                                      {"FCR_SMILE", 128},
                                      {"FCR_CLENCH", 256},
                                      {"FCR_LAUGH", 512},
                                      {"FCR_SMIRK_LEFT", 1024},
                                      {"FCR_SMIRK_RIGHT", 2048}});
    add(VitalAlgorithmLists::MOODRA, {{"MDR_EXCITEMENT", 1},
                                      {"MDR_MEDITATION", 2},
                                      {"MDR_FRUSTRATION", 4},
                                      {"MDR_ENGAGEMENT_BOREDOM", 8}});
    add(VitalAlgorithmLists::MENTRIX, {{"MTX_PUSH", 2},
                                       {"MTX_PULL", 4},
                                       {"MTX_LIFT", 8},
                                       {"MTX_DROP", 16},
                                       {"MTX_LEFT", 32},
                                       {"MTX_RIGHT", 64},
                                       {"MTX_ROTATE_LEFT", 128},
                                       {"MTX_ROTATE_RIGHT", 256},
                                       {"MTX_ROTATE_CLOCKWISE", 512},
                                       {"MTX_ROTATE_COUNTER_CLOCKWISE", 1024},
                                       {"MTX_ROTATE_FORWARDS", 2048},
                                       {"MTX_ROTATE_REVERSE", 4096},
                                       {"MTX_DISAPPEAR", 8192}});
}

void AlgoManagementDialog::buildTree() {
    QTreeWidget* tree = ui.optmization_treeWidget;
    QFont suiteFont = tree->font();
    suiteFont.setWeight(75);
    QFont detectionFont = tree->font();
    detectionFont.setBold(true);
    const QBrush suiteBackground{QColor(QStringLiteral("lightgrey"))};
    for (int suite = 0; suite < VitalAlgorithmLists::SUITES; ++suite) {
        auto* suiteRow = new QTreeWidgetItem(tree);
        suiteRow->setCheckState(0, Qt::Checked);
        suiteRow->setText(1, tr(SUITE_NAMES[suite]));
        suiteRow->setFont(1, suiteFont);
        suiteRow->setBackground(0, suiteBackground);
        suiteRow->setBackground(1, suiteBackground);
        for (const AlgorithmEntry& entry : algorithms) {
            if (entry.suite != suite)
                continue;
            auto* row = new QTreeWidgetItem(suiteRow);
            row->setCheckState(0, Qt::Checked);
            row->setFont(0, detectionFont);
            row->setTextAlignment(0, Qt::AlignHCenter | Qt::AlignVCenter);
            row->setToolTip(0, tr(DETECTION_TIP));
            row->setText(1, entry.code);
            // Mentrix is chosen as a whole: its detections take part unseen.
            row->setHidden(suite == VitalAlgorithmLists::MENTRIX);
        }
        suiteRow->setExpanded(true);
    }
    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
}

int AlgoManagementDialog::refreshAndExec() {
    refreshFromEngine();
    return exec();
}

void AlgoManagementDialog::setOptimizationButtonState(bool on) {
    ui.optimizationEnable_pushButton->setChecked(on);
    ui.optmization_treeWidget->setEnabled(on);
    ui.optimizationEnable_pushButton->setText(on ? tr("Disable") : tr("Enable"));
}

void AlgoManagementDialog::refreshFromEngine() {
    // A failed question reads as off, and failed lists as none vital.
    bool on = false;
    engineWidget->isOptimizationEnabled(on);
    setOptimizationButtonState(on);
    if (!on)
        return;
    VitalAlgorithmLists lists;
    engineWidget->getVitalAlgorithms(lists);
    applyVitalLists(lists);
}

VitalAlgorithmLists AlgoManagementDialog::collectVitalLists() const {
    VitalAlgorithmLists lists;
    QTreeWidget* tree = ui.optmization_treeWidget;
    size_t entry = 0;
    for (int s = 0; s < tree->topLevelItemCount(); ++s) {
        QTreeWidgetItem* suiteRow = tree->topLevelItem(s);
        for (int d = 0; d < suiteRow->childCount() && entry < algorithms.size(); ++d, ++entry) {
            if (suiteRow->child(d)->checkState(0) == Qt::Checked)
                lists.append(algorithms[entry].suite, algorithms[entry].bit());
        }
    }
    return lists;
}

void AlgoManagementDialog::applyVitalLists(const VitalAlgorithmLists& lists) {
    QTreeWidget* tree = ui.optmization_treeWidget;
    size_t entry = 0;
    for (int s = 0; s < tree->topLevelItemCount(); ++s) {
        QTreeWidgetItem* suiteRow = tree->topLevelItem(s);
        int checked = 0;
        for (int d = 0; d < suiteRow->childCount() && entry < algorithms.size(); ++d, ++entry) {
            const AlgorithmEntry& algorithm = algorithms[entry];
            const bool vital = lists.contains(algorithm.suite, algorithm.bit());
            suiteRow->child(d)->setCheckState(0, vital ? Qt::Checked : Qt::Unchecked);
            checked += vital ? 1 : 0;
        }
        const int all = suiteRow->childCount();
        suiteRow->setCheckState(0, checked == 0     ? Qt::Unchecked
                                   : checked == all ? Qt::Checked
                                                    : Qt::PartiallyChecked);
    }
}

void AlgoManagementDialog::checkAllDetections() {
    QTreeWidget* tree = ui.optmization_treeWidget;
    for (int s = 0; s < tree->topLevelItemCount(); ++s) {
        QTreeWidgetItem* suiteRow = tree->topLevelItem(s);
        for (int d = 0; d < suiteRow->childCount(); ++d)
            suiteRow->child(d)->setCheckState(0, Qt::Checked);
    }
}

void AlgoManagementDialog::sendVitalLists() {
    const VitalAlgorithmLists lists = collectVitalLists();
    engineWidget->enableOptimization(lists);
    applyVitalLists(lists);
}

void AlgoManagementDialog::updatePanels() {
    faciorPanel->updateOptimizationOverlays();
    moodraPanel->updateOptimizationOverlays();
    mentrixPanel->updateVitalStatus();
}

void AlgoManagementDialog::on_optimizationEnable_pushButton_clicked() {
    const bool on = ui.optimizationEnable_pushButton->isChecked();
    setOptimizationButtonState(on);
    if (on) {
        sendVitalLists();
        prompts.information(
            this, tr("Optimization is on"),
            tr("<b>Optimization is an advanced feature.</b>  Please read the documentation to understand the "
               "effects of turning on this feature. Non-vital detections may produce invalid results. It may "
               "not be possible to adjust parameters for non-vital detections when the detection is "
               "completely "
               "deactivated due to optimization."),
            QMessageBox::Ok);
    } else {
        engineWidget->disableOptimization();
        checkAllDetections();
    }
    updatePanels();
}

void AlgoManagementDialog::on_optmization_treeWidget_itemClicked(QTreeWidgetItem* item, int column) {
    if (column != 0 || !item)
        return;
    // A suite row's new state goes to all its detections.
    if (!item->parent()) {
        const Qt::CheckState state = item->checkState(0);
        for (int d = 0; d < item->childCount(); ++d)
            item->child(d)->setCheckState(0, state);
    }
    sendVitalLists();
    updatePanels();
}

void AlgoManagementDialog::zuvComposerModeOnAfterReply(ReplyEvent* pReplyEvent) {
    if (pReplyEvent && pReplyEvent->getRequestType() == SET_OPTIMIZATION)
        refreshFromEngine();
}

} // namespace Zuvion
