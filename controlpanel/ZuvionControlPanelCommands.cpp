// The main window's commands: the suite controls that it passes on to the
// suite panels, the tool dialogs, the About and assistance boxes, and the
// panels' refresh after a remote client's request.

#include "controlpanel/AdvanceAlgoControlDialog.h"
#include "controlpanel/AlgoManagementDialog.h"
#include "controlpanel/Centring.h"
#include "controlpanel/StyleSheetEditor.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/moodra/MoodraSuiteWidget.h"
#include "model/HardwareConfig.h"
#include "model/RequestEvent.h"

#include <QDebug>
#include <QMessageBox>
#include <QPixmap>
#include <QStatusBar>

#include <functional>

namespace Zuvion {

namespace {

// A Facior sensitivity slider: the panel's setter (engine only), the line
// written when the user moves it, and the chart trace it highlights.
struct SensitivitySlider {
    QSlider* Ui::ZuvionControlPanelClass::*slider;
    void (*set)(FaciorSuiteWidget&, int);
    const char* moved;
    int trace;
};

#define ZUV_SLIDER(name, Setter, moved, trace)                                                               \
    SensitivitySlider {                                                                                      \
        &Ui::ZuvionControlPanelClass::facior_##name##_sensitivity_slider,                                    \
            [](FaciorSuiteWidget& panel, int value) { panel.Setter(value); }, moved, trace                   \
    }

const SensitivitySlider SENSITIVITY_SLIDERS[] = {
    ZUV_SLIDER(blink, setBlinkSensitivity, "blink activated", 0),
    ZUV_SLIDER(wink_left, setLeftWinkSensitivity, "wink (left) activated", 1),
    ZUV_SLIDER(wink_right, setRightWinkSensitivity, "wink (right) activated", 1),
    ZUV_SLIDER(horiEye, setHoriEyeSensitivity, "horieye activated", 2),
    ZUV_SLIDER(smile, setSmileSensitivity, "smile activated", 3),
    ZUV_SLIDER(clench, setClenchSensitivity, "clench activated", 4),
    ZUV_SLIDER(eyebrow, setEyebrowSensitivity, "eyebrow activated", 5),
    ZUV_SLIDER(furrow, setFurrowSensitivity, "furrow activated", 6),
    ZUV_SLIDER(lsmirk, setLeftSmirkSensitivity, "left smirk activated", 7),
    ZUV_SLIDER(rsmirk, setRightSmirkSensitivity, "right smirk activated", 7),
    ZUV_SLIDER(laugh, setLaughSensitivity, "laugh activated", 8),
};

#undef ZUV_SLIDER

// The Facior key buttons and the expression whose keys each configures.
const std::pair<QPushButton * Ui::ZuvionControlPanelClass::*, int> KEY_BUTTONS[] = {
    {&Ui::ZuvionControlPanelClass::BlinkButton, 0},     {&Ui::ZuvionControlPanelClass::LeftWinkButton, 1},
    {&Ui::ZuvionControlPanelClass::RightWinkButton, 2}, {&Ui::ZuvionControlPanelClass::RaiseBrowButton, 3},
    {&Ui::ZuvionControlPanelClass::HoriEyeButton, 5},   {&Ui::ZuvionControlPanelClass::SmileButton, 7},
    {&Ui::ZuvionControlPanelClass::ClenchButton, 8},
};

const char* const LEGAL_NOTICE = "<p>This program is provided as is, without warranty of any kind.</p>"
                                 "<p>Product information, updates and support are found on the web site of "
                                 "the maker of your headset.</p>";
const char* const QWT_CREDIT = "<p>The charts of the Moodra suite are drawn with Qwt, the Qt Widgets for "
                               "Technical Applications (https://qwt.sourceforge.io).</p>";

// A modal box without parent, worked by the user (and by tests) directly;
// centred over the window, as a box without parent would open at the
// screen's centre.
void showBox(const QString& title, const QString& text, const QPixmap& picture, QWidget* window) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, nullptr,
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (!picture.isNull())
        box.setIconPixmap(picture);
    keepCentredOver(&box, window);
    box.exec();
}

} // namespace

void ZuvionControlPanel::wireSuiteControls() {
    for (const SensitivitySlider& row : SENSITIVITY_SLIDERS) {
        QSlider* slider = ui.*row.slider;
        const auto set = row.set;
        connect(slider, &QSlider::valueChanged, this,
                [this, slider, set] { set(*faciorPanel, slider->value()); });
        const char* moved = row.moved;
        const int trace = row.trace;
        connect(slider, &QSlider::actionTriggered, this, [this, moved, trace] {
            qDebug("%s", moved);
            emit faciorSensitivitySliderToggled(trace);
        });
    }
    for (const auto& [button, expression] : KEY_BUTTONS) {
        const int configured = expression;
        connect(ui.*button, &QPushButton::clicked, this,
                [this, configured] { faciorPanel->configureExpressionKeys(configured); });
    }
    for (QSlider* slider : {ui.mentrix_action1SensitivitySlider, ui.mentrix_action2SensitivitySlider,
                            ui.mentrix_action3SensitivitySlider, ui.mentrix_action4SensitivitySlider})
        connect(slider, &QSlider::valueChanged, this,
                [this] { mentrixPanel->update_mentrix_sensitivitySliders(); });
}

// ---- remote clients ----

void ZuvionControlPanel::zuvComposerModeOnAfterReply(ReplyEvent* pReplyEvent) {
    if (!pReplyEvent)
        return;
    switch (pReplyEvent->getRequestType()) {
    case SET_PARAMETER:
        mentrixPanel->syn();
        mentrixPanelNew->syn();
        faciorPanel->syncWithEngine();
        moodraPanel->refresh();
        break;
    case SET_OPTIMIZATION:
        mentrixPanel->updateVitalStatus();
        faciorPanel->updateOptimizationOverlays();
        moodraPanel->updateOptimizationOverlays();
        break;
    default:
        break;
    }
}

// ---- tools and help ----

void ZuvionControlPanel::on_actionManage_Algorithm_triggered() {
    AlgoManagementDialog dialog(engineWidget, moodraPanel, faciorPanel, mentrixPanel, services.prompts, this);
    dialog.refreshAndExec();
}

StyleSheetEditor* ZuvionControlPanel::styleSheetEditor() const {
    return styleEditor;
}

AdvanceAlgoControlDialog* ZuvionControlPanel::advancedControlDialog() const {
    return advancedDialog;
}

void ZuvionControlPanel::on_actionAdvance_Control_triggered() {
    if (!advancedDialog) {
        advancedDialog =
            new AdvanceAlgoControlDialog(engineWidget, moodraPanel, faciorPanel, services.prompts, this);
        // Centred over the window on every show, and again once its frame
        // is known. Left to the toolkit, it was placed by a guess at the
        // frame it would get (off by that guess where there is none), and
        // its first show could land elsewhere than the later ones.
        keepCentredOver(advancedDialog, this);
    }
    if (!advancedDialog->isVisible())
        advancedDialog->refreshAndShow();
}

void ZuvionControlPanel::on_actionEdit_Style_triggered() {
    if (!styleEditor)
        styleEditor = new StyleSheetEditor(services.prompts, services.files, this);
    if (!styleEditor->isVisible())
        styleEditor->show();
}

void ZuvionControlPanel::on_moodraRecalibrateButton_clicked() {
    if (!engineWidget->resetDetection(selectedUser, ZE_SUITE_MOODRA, 0)) {
        showLastZuvEngineError(tr("Recalibrate Moodra Detections"));
        return;
    }
    showFeedback(tr("Moodra calibration reset: the detections start afresh."));
}

QString ZuvionControlPanel::aboutText() {
    const HardwareConfig& config = hardwareConfig();
    QString hardware = QStringLiteral("<p><b>Hardware information:</b><br>");
    QComboBox* headsets = ui.headsetSelect_ComboBox;
    if (headsets->count() == 0)
        hardware += QStringLiteral("[Not available]");
    for (int item = 0; item < headsets->count(); ++item) {
        const int user = headsets->itemText(item).toInt(nullptr, 10);
        // A failed query leaves the zeros.
        unsigned int version = 0;
        services.engine.hardwareGetVersion(static_cast<unsigned int>(user), &version);
        hardware += QStringLiteral("User %1: Headset [0x%2], Dongle [0x%3]<br>")
                        .arg(user)
                        .arg(version >> 16, 0, 16)
                        .arg(version & 0xffffu, 0, 16);
    }
    hardware += QStringLiteral("</p>");
    const QString text =
        QStringLiteral("<p><b><font color='orange' size=4>Zuvion Control Panel</font></b></p>"
                       "<p><b>Release version %1 (build %2)</b><br>%3, %4, %5, %6</p>%7"
                       "<p><font color='blue'>IXEL Control panel</font></p>") +
        QLatin1String(LEGAL_NOTICE) + QLatin1String(QWT_CREDIT);
    const QString filled =
        text.arg(QString::fromStdString(config.version), QString::fromStdString(config.build),
                 QString::fromStdString(boardName(static_cast<unsigned int>(config.board))),
                 QString::fromStdString(harnessName(static_cast<unsigned int>(config.harness))),
                 QString::fromStdString(mappingName(static_cast<unsigned int>(config.mapping))),
                 QString::fromStdString(sqModeName(static_cast<unsigned int>(config.sqMode))), hardware);
    return tr(filled.toLatin1().constData());
}

void ZuvionControlPanel::on_actionAbout_Control_Panel_triggered() {
    statusBar()->showMessage(tr("About IXEL Control Panel..."), 5000);
    showBox(tr("About IXEL Control Panel"), aboutText(),
            QPixmap(QStringLiteral(":/./Resources/zuvion_icon.bmp")), this);
}

void ZuvionControlPanel::on_actionZDK_API_Reference_triggered() {
    showBox(tr("IXEL Assistance"),
            tr("<p>For further assistance, please contact the support web page of the maker of your "
               "headset.</p>"),
            QPixmap(), this);
}

// ---- Mentrix controls ----

void ZuvionControlPanel::on_mentrix_trainAction_comboBox_currentIndexChanged(int) {
    mentrixPanel->onMentrixTrainingActionChanged();
}

void ZuvionControlPanel::on_mentrix_activationSlider_valueChanged(int value) {
    if (engineWidget->mentrixSetActivationLevel(selectedUser, value))
        return;
    error(tr(OPTIMIZATION_OVERLAY_TEXT), SENSITIVITY_ERROR_MS);
    mentrixPanel->syn();
}

void ZuvionControlPanel::on_mentrix_resetCubeButton_clicked() {
    mentrixPanel->resetCubePosition();
}

void ZuvionControlPanel::on_mentrix_startTrainingButton_clicked() {
    if (mentrixPanel->isInTraining())
        mentrixPanel->onMentrixResetTraining(selectedUser);
    else
        mentrixPanel->onMentrixStartTraining(selectedUser);
}

void ZuvionControlPanel::on_mentrix_clearTrainingButton_clicked() {
    mentrixPanel->onMentrixEraseTrainingData(selectedUser);
}

void ZuvionControlPanel::on_mentrix_neutralSamplingButton_clicked() {
    if (mentrixPanel->isNeutralRecording())
        mentrixPanel->onMentrixStopSamplingNeutral(selectedUser);
    else
        mentrixPanel->onMentrixStartSamplingNeutral(selectedUser);
}

void ZuvionControlPanel::on_mentrix_addActionButton_clicked() {
    mentrixPanel->onMentrixAddAction(selectedUser);
}

void ZuvionControlPanel::on_mentrix_removeActionButton_clicked() {
    mentrixPanel->onMentrixRemoveAction(selectedUser);
}

void ZuvionControlPanel::on_mentrix_editActionButton_clicked() {
    mentrixPanel->onMentrixEditAction(selectedUser);
}

void ZuvionControlPanel::on_mentrix_applyActionButton_clicked() {
    mentrixPanel->onMentrixApplySelectedAction(selectedUser);
}

void ZuvionControlPanel::on_mentrix_cancelActionButton_clicked() {
    mentrixPanel->onMentrixCancelSelectedAction(selectedUser);
}

void ZuvionControlPanel::on_mentrix_enableSignatureCache_groupBox_clicked(bool checked) {
    mentrixPanel->onMentrixSignatureCacheToggled(selectedUser, checked);
}

void ZuvionControlPanel::on_mentrixGoTrainingButton_2_clicked() {
    mentrixPanel->onMentrixStartTraining(selectedUser);
}

void ZuvionControlPanel::on_NeutralTrainingButton_clicked() {
    mentrixPanel->selectNeutralTraining(selectedUser);
}

void ZuvionControlPanel::on_clearNeutralTrainingDataButton_clicked() {
    mentrixPanel->clearNeutralTrainingData(selectedUser);
}

void ZuvionControlPanel::on_mentrixGoTrainingButton_clicked() {
    if (mentrixPanelNew->isInTraining())
        mentrixPanelNew->onMentrixResetTraining(selectedUser);
    else
        mentrixPanelNew->onMentrixStartTraining(selectedUser);
}

void ZuvionControlPanel::on_mentrixCancelTrainingButton_clicked() {
    mentrixPanelNew->cancelTraining(selectedUser);
}

void ZuvionControlPanel::on_TrainMtxNeutralPushButton_clicked() {
    mentrixPanelNew->prepareNeutralTraining();
}

void ZuvionControlPanel::on_ResetMtxNeutralPushButton_clicked() {
    mentrixPanelNew->clearNeutralTrainingData();
}

// ---- controls of the panels' own ----

void ZuvionControlPanel::on_mentrix_signatureCacheSize_lineEdit_editingFinished() {}
void ZuvionControlPanel::on_faciorStartTrainingButton_clicked() {}
void ZuvionControlPanel::on_faciorClearTrainingButton_clicked() {}
void ZuvionControlPanel::on_actionMouse_Emulator_triggered() {}
void ZuvionControlPanel::on_trainedSigRadioBtn_toggled(bool) {}
void ZuvionControlPanel::on_universalSigRadioBtn_toggled(bool) {}

} // namespace Zuvion
