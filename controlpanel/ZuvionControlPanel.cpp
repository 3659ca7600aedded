#include "controlpanel/ZuvionControlPanel.h"

#include "controlpanel/AdvanceAlgoControlDialog.h"
#include "controlpanel/Centring.h"
#include "controlpanel/FileChooser.h"
#include "controlpanel/GyroControlWidget.h"
#include "controlpanel/Prompts.h"
#include "controlpanel/StatusText.h"
#include "controlpanel/StyleSheetEditor.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/moodra/MoodraSuiteWidget.h"
#include "foundation/MillisecondClock.h"
#include "model/HardwareConfig.h"
#include "platform/HostNames.h"
#include "platform/PointerDevice.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <memory>

// The resources live in a static library: register them before first use.
static void initControlPanelResources() {
    Q_INIT_RESOURCE(controlpanel);
}

namespace Zuvion {

namespace {

const float STATUS_POINT_SIZE = 8.25f;

struct StateDeleter {
    void operator()(ZuvState* state) const { ZS_Free(state); }
};
using StateRecord = std::unique_ptr<ZuvState, StateDeleter>;

// The form places its widgets at fixed positions sized for narrow 8-point
// texts; the desktop's wider faces would cut its labels short. Where no
// condensed face is installed the toolkit narrows what it has.
QFont formFont() {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStretch(QFont::SemiCondensed);
    font.setPointSize(8);
    return font;
}

// A hidden modal dialog of the window, filled with the form.
template <typename Form> QDialog* makeModalDialog(Form& form, QWidget* window) {
    auto* dialog = new QDialog(window);
    form.setupUi(dialog);
    dialog->setModal(true);
    dialog->hide();
    return dialog;
}

QPixmap resourcePicture(const char* name) {
    return QPixmap(QStringLiteral(":/./Resources/") + name);
}

} // namespace

ZuvionControlPanel::ZuvionControlPanel(const ControlPanelServices& services, QWidget* parent,
                                       Qt::WindowFlags flags)
    : QMainWindow(parent, flags), services(services) {
    initControlPanelResources();
    QApplication::setFont(formFont());
    // Only the cube views' GL windows, and the widgets holding them, need
    // windows of their own. Native siblings of theirs would be flushed apart
    // from what lies under them: a see-through one (the strip under the
    // cube, a rounded combo box) then shows stale or dark pixels.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    ui.setupUi(this);

    QFile sheet(QStringLiteral(":/./Resources/controlpanel.qss"));
    qApp->setStyleSheet(sheet.open(QIODevice::ReadOnly) ? QString::fromLatin1(sheet.readAll()) : QString());

    ui.signalQualitySensorFrame->setBackgroundPixmap(
        resourcePicture("headLarge.png").scaled(ui.signalQualitySensorFrame->size()));
    ui.signalQualitySensorMiniFrame->setBackgroundPixmap(
        resourcePicture("headSmall.png").scaled(ui.signalQualitySensorMiniFrame->size()));
    ui.signalQualitySensorMiniFrame->setStyleSheet(QStringLiteral("background-repeat: repeat;"));
    ui.Mouse_emulatorLabel->setPixmap(resourcePicture("mouse_emulator.png"));
    ui.moodrae_backdrop->setPixmap(resourcePicture("moodra_backdrop.png"));

    // The classic Mentrix page leaves the tabs; its panel still drives it.
    ui.algorithmTabWidget->setCurrentIndex(HEADSET_SETUP_PAGE);
    ui.algorithmTabWidget->removeTab(3);

    static NullPointerDevice noPointer;
    gyroWidget =
        new GyroControlWidget(&ui, services.pointer ? *services.pointer : noPointer, services.clock, this);
    engineWidget =
        new ZuvEngineWidget(services.engine, services.paths, gyroWidget, services.remoteServer, this);
    // The panel runs on without remote clients; the user should know.
    if (!engineWidget->remoteServerProblem().isEmpty())
        statusBar()->showMessage(engineWidget->remoteServerProblem());
    moodraPanel = new MoodraSuiteWidget(&ui, this, this, services.clock);
    faciorPanel = new FaciorSuiteWidget(&ui, this, this);
    mentrixPanel = new MentrixSuiteWidget(&ui, this, this);
    mentrixPanelNew = new MentrixSuiteWidgetNew(&ui, this, this);

    lastDirectory = QDir::homePath();

    ui.actionSave_Screenshot->setShortcut(QKeySequence(tr("Ctrl+S")));
    ui.actionSave_Screenshot->setStatusTip(tr("Save a bitmap of the current screen"));
    ui.actionSave_User_Profile_As->setShortcut(QKeySequence(tr("Ctrl+U")));
    ui.actionSave_User_Profile_As->setStatusTip(
        tr("Save a copy of the current user profile to a file on disk"));
    ui.actionHelp_on_Control_Panel->setShortcut(QKeySequence(tr("Ctrl+F1")));
    ui.actionHelp_on_Control_Panel->setStatusTip(tr("Display help contents of the Control Panel"));
    ui.actionExit->setShortcut(QKeySequence(tr("Ctrl+Q")));
    ui.actionConnectToZuvEngine->setShortcut(QKeySequence(tr("Ctrl+Alt+F1")));
    ui.actionConnectToZuvComposer->setShortcut(QKeySequence(tr("Ctrl+Alt+F2")));
    ui.actionReconnectEngine->setShortcut(QKeySequence(tr("Ctrl+Alt+R")));
    // The actions in no menu are reached by their shortcuts alone, which work
    // only for actions that belong to the window. The connection commands are
    // in the Application menu as well: on the usual X keymap Ctrl+Alt+F1 and
    // F2 switch to a text console and never reach the window.
    addActions({ui.actionHelp_on_Control_Panel, ui.actionShow_Facior_Static_Head_Model,
                ui.actionEnableDebugLogging, ui.actionMouse_Emulator});
    auto* connections = new QActionGroup(this);
    connections->setExclusive(true);
    ui.actionConnectToZuvEngine->setCheckable(true);
    ui.actionConnectToZuvComposer->setCheckable(true);
    connections->addAction(ui.actionConnectToZuvEngine);
    connections->addAction(ui.actionConnectToZuvComposer);
    ui.actionConnectToZuvEngine->setChecked(true);
    ui.actionReconnectEngine->setEnabled(false);

    addUserDialog = makeModalDialog(addUserDialogUi, this);
    connect(addUserDialogUi.userListWidget, &QListWidget::itemSelectionChanged, this,
            &ZuvionControlPanel::onUserListWidget_itemSelectionChanged);
    connect(addUserDialogUi.removeUserButton, &QPushButton::clicked, this,
            &ZuvionControlPanel::onRemoveUserButton_clicked);
    connect(addUserDialogUi.newUserLineEdit, &QLineEdit::textChanged, this,
            &ZuvionControlPanel::onNewUserLineEdit_textChanged);

    selectUserDialog = makeModalDialog(selectUserDialogUi, this);
    connect(selectUserDialogUi.addUserButton, &QPushButton::clicked, this,
            &ZuvionControlPanel::on_addProfileButton_clicked);
    connect(this, &ZuvionControlPanel::profileChanged, selectUserDialog, &QDialog::close);

    initZuvEngineSignals();
    wireSuiteControls();

    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setWindowTitle(tr("IXEL Control Panel %1").arg(QString::fromStdString(hardwareConfig().version)));

    init_wirelessSignalIndication();
    init_batteryMeterIndication();
    saveProfileComboTextColor();

    // These come alive when a headset arrives.
    ui.userControl_groupBox->setEnabled(false);
    ui.actionLoad_User_Profile->setEnabled(false);
    ui.actionSave_User_Profile_As->setEnabled(false);
    ui.actionRefresh_User_List->setEnabled(false);

    showEmptyState();
    zuvEngineConnect();
    initDebugLogging();

    const int overlayWidth = static_cast<int>(width() * 0.8);
    errorOverlay = new QLabel(this);
    errorOverlay->setGeometry(width() / 2 - overlayWidth / 2, height() / 2 - 25, overlayWidth, 50);
    errorOverlay->setText(tr(OPTIMIZATION_OVERLAY_TEXT));
    errorOverlay->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    errorOverlay->setFrameStyle(QFrame::Panel | QFrame::Raised);
    errorOverlay->setAutoFillBackground(true);
    QPalette overlayPalette = errorOverlay->palette();
    overlayPalette.setColor(QPalette::Window, QColor("lightgrey"));
    errorOverlay->setPalette(overlayPalette);
    // A window of its own: the Mentrix page holds the cube's GL window, which
    // makes the page one too, and a plain child of the main window would
    // stay under it, leaving a hole of stale pixels where it should show.
    errorOverlay->setAttribute(Qt::WA_NativeWindow);
    errorOverlay->hide();
    errorTimer = new QTimer(this);
    errorTimer->setSingleShot(true);
    connect(errorTimer, &QTimer::timeout, errorOverlay, &QWidget::hide);

    createZuvKey();
}

ZuvionControlPanel::~ZuvionControlPanel() {
    stopZuvKey();
    hide();
    zuvEngineDisconnect();
    // The tool dialogs are not touched: the close deleted them, or they go
    // with the window as its children.
}

void ZuvionControlPanel::closeEvent(QCloseEvent* event) {
    closing = true;
    // What waits for its turn would come up after the window went; the
    // profiles still unsaved are asked about below.
    waitingBoxes.clear();
    // A quit asked for from outside (a signal) may come while a dialog waits
    // for the user: a box left up would keep the program running, and an
    // answer given later would still be acted on.
    dismissOpenDialogs();
    dropHostLookup();
    zuvEngineDisconnect();
    // Before quitting, while the bytes can still be written.
    retryUnsavedProfilesAtExit();
    deleteToolDialogs();
    event->accept();
}

void ZuvionControlPanel::dismissOpenDialogs() {
    QList<QPointer<QWidget>> open;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && window->isModal())
            open << window;
    // Each ends the wait of the code that opened it, which goes on once the
    // close is done.
    for (const QPointer<QWidget>& window : open) {
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        if (window)
            window->hide();
    }
}

void ZuvionControlPanel::deleteToolDialogs() {
    // Later, as one may be running a loop of its own. The guarded pointers
    // forget each as it goes; one the window's close did not reach goes with
    // the window, its parent.
    for (QWidget* dialog : std::initializer_list<QWidget*>{stateInspector, styleEditor, advancedDialog}) {
        if (dialog)
            dialog->deleteLater();
    }
}

void ZuvionControlPanel::showEmptyState() {
    StateRecord empty(ZS_Create());
    onZuvEngineZuvStateChanged(selectedUser, empty.get());
}

// ---- connection commands ----

void ZuvionControlPanel::zuvEngineConnect() {
    if (engineWidget->connectEngine()) {
        ui.algorithmTabWidget->setEnabled(true);
        ui.ZuvEngineStatusDisplay_label->setText(tr("Zuvion Engine is ready"));
    } else {
        ui.ZuvEngineStatusDisplay_label->setText(tr("Cannot start up Zuvion Engine"));
    }
    showSignalQualityTabOnly();
    ui.algorithmTabWidget->setCurrentIndex(HEADSET_SETUP_PAGE);
}

void ZuvionControlPanel::zuvComposerConnect(QString hostAddress, int port) {
    if (engineWidget->connectEngine(hostAddress, port)) {
        ui.algorithmTabWidget->setEnabled(true);
        ui.ZuvEngineStatusDisplay_label->setText(tr("ZuvComposer connected"));
        zuvComposerConnected = true;
    } else {
        ui.ZuvEngineStatusDisplay_label->setText(tr("Cannot connect to ZuvComposer"));
        zuvComposerConnected = false;
    }
    showSignalQualityTabOnly();
}

void ZuvionControlPanel::zuvEngineDisconnect() {
    engineWidget->disconnectEngine();
    dropWaitingPrompts(ALL_USERS); // their headsets went with the engine
    {
        const QSignalBlocker headsets(ui.headsetSelect_ComboBox);
        const QSignalBlocker profiles(ui.profileSelect_ComboBox);
        ui.headsetSelect_ComboBox->clear();
        ui.profileSelect_ComboBox->clear();
    }
    ui.actionLoad_User_Profile->setEnabled(false);
    ui.actionSave_User_Profile_As->setEnabled(false);
    ui.actionRefresh_User_List->setEnabled(false);
    showEmptyState();
    ui.ZuvEngineStatusDisplay_label->setText(tr("Disconnected"));
    ui.userControl_groupBox->setEnabled(false);
    showSignalQualityTabOnly();
}

void ZuvionControlPanel::zuvComposerDisconnect() {
    zuvEngineDisconnect();
    zuvComposerConnected = false;
}

void ZuvionControlPanel::on_actionConnectToZuvEngine_triggered() {
    dropHostLookup();
    zuvEngineDisconnect();
    zuvComposerConnected = false;
    zuvEngineConnect();
    ui.actionReconnectEngine->setEnabled(false);
}

void ZuvionControlPanel::on_actionConnectToZuvComposer_triggered() {
    // A child of the window, so that closing the window ends it too.
    QDialog dialog(this);
    composerDialogUi.setupUi(&dialog);
    composerDialogUi.port_spinBox->setEnabled(false);
    if (dialog.exec() != QDialog::Accepted || closing) {
        checkConnectionInUse();
        return;
    }
    const QString host = composerDialogUi.hostAddress_lineEdit->text().trimmed();
    const int port = composerDialogUi.port_spinBox->value();
    dropHostLookup();
    if (isNumericHostAddress(host.toStdString()))
        connectToComposer({host}, port);
    else
        lookUpComposerHost(host, port);
}

void ZuvionControlPanel::connectToComposer(const QStringList& addresses, int port) {
    zuvEngineDisconnect();
    for (const QString& address : addresses.mid(0, MAX_COMPOSER_ADDRESSES)) {
        zuvComposerConnect(address, port);
        if (zuvComposerConnected)
            break;
    }
    ui.actionReconnectEngine->setEnabled(true);
}

void ZuvionControlPanel::lookUpComposerHost(const QString& name, int port) {
    hostLookup = new HostLookup(services.hostNames, this);
    connect(hostLookup, &HostLookup::finished, this,
            [this, name, port](const QStringList& addresses, const QString& error) {
                dropHostLookup();
                if (!addresses.isEmpty()) {
                    connectToComposer(addresses, port);
                    return;
                }
                services.prompts.warning(this, tr("Connect to ZuvComposer"),
                                         tr("<p>The host <b>%1</b> was not found: %2</p><p>The connection "
                                            "in use is kept.</p>")
                                             .arg(name.toHtmlEscaped(), error.toHtmlEscaped()));
                checkConnectionInUse();
            });
    lookingUp = tr("Looking up %1 ...").arg(name);
    statusBar()->showMessage(lookingUp);
    hostLookup->start(name, services.hostLookupLimitMs);
}

void ZuvionControlPanel::dropHostLookup() {
    if (!hostLookup)
        return;
    hostLookup->disconnect(this);
    hostLookup->deleteLater();
    hostLookup = nullptr;
    if (statusBar()->currentMessage() == lookingUp)
        statusBar()->clearMessage();
}

void ZuvionControlPanel::checkConnectionInUse() {
    // The exclusive group had moved the check to the simulator; Reconnect is
    // enabled while the simulator was chosen last.
    (ui.actionReconnectEngine->isEnabled() ? ui.actionConnectToZuvComposer : ui.actionConnectToZuvEngine)
        ->setChecked(true);
}

void ZuvionControlPanel::on_actionReconnectEngine_triggered() {
    if (ui.actionConnectToZuvEngine->isChecked())
        return;
    ui.actionConnectToZuvComposer->setChecked(false);
    ui.actionConnectToZuvComposer->trigger();
}

int ZuvionControlPanel::execDialogInCenter(QDialog* dialog) {
    keepCentredOver(dialog, this);
    dialog->show();

    // A simulator connection that failed or ended leaves the bridge in
    // composer mode while the window is no longer connected to it.
    const auto composerLost = [this] { return !zuvComposerConnected && engineWidget->isZuvComposerMode(); };
    QEventLoop loop;
    bool rejected = false;
    const auto check = [&] {
        if (composerLost()) {
            dialog->hide();
            rejected = true;
            loop.quit();
        } else if (!dialog->isVisible()) {
            loop.quit();
        }
    };
    QTimer checker;
    connect(&checker, &QTimer::timeout, &loop, check);
    connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    QCoreApplication::processEvents();
    check();
    if (!rejected && dialog->isVisible()) {
        checker.start(DIALOG_CHECK_MS);
        loop.exec();
    }
    return rejected ? 0 : dialog->result();
}

void ZuvionControlPanel::on_actionSave_Screenshot_triggered() {
    // Under a virtual X server no window may be active: then the main window.
    QWidget* target = QApplication::activeWindow();
    const QPixmap shot = (target ? target : this)->grab();
    const QString name =
        services.files.saveFileName(this, tr("Save As"), QDir::currentPath() + "/screenshot.bmp",
                                    tr("%1 Files (*.%2)").arg(tr("Bitmap"), QStringLiteral("bmp")));
    if (name.isEmpty())
        return;
    if (!shot.save(name, "BMP"))
        services.prompts.warning(
            this, tr("Save Screenshot"),
            tr("<p>The screenshot could not be saved to</p><p>%1</p>").arg(name.toHtmlEscaped()));
}

// ---- tool dialogs ----

void ZuvionControlPanel::on_actionShow_ZuvState_triggered() {
    if (!stateInspector)
        stateInspector = new ZuvStateDialog(this);
    if (!stateInspector->isVisible())
        stateInspector->show();
}

// ---- status display ----

bool ZuvionControlPanel::longerAgo(const std::optional<int64_t>& stamp, int64_t milliseconds) const {
    return Zuvion::longerAgo(services.clock, stamp, milliseconds);
}

void ZuvionControlPanel::onZuvEngineZuvStateChanged(int headsetID, ZuvStateHandle eState) {
    if (headsetID != selectedUser)
        return;
    const int index = ui.algorithmTabWidget->currentIndex();
    if (!eState)
        return;

    if (index == MENTRIX_PAGE) {
        if (!mentrixTabFed) {
            mentrixPanel->onMentrixZuvStateChanged(headsetID, eState);
            mentrixPanelNew->onMentrixZuvStateChanged(headsetID, eState);
        }
        mentrixTabFed = true;
    } else {
        set_algorithmDetectionStatusDisplay(tr("OK..."), QColor(Qt::blue));
        mentrixTabFed = false;
    }

    const float time = ZS_GetTimeFromStart(eState);
    const ZE_SignalStrength_t signal = ZS_GetWirelessSignalStatus(eState);
    int level = 0, maxLevel = 0;
    ZS_GetBatteryChargeLevel(eState, &level, &maxLevel);
    update_batteryMeterIndication(maxLevel == ZS_MAX_BATTERY_LEVEL ? level : 0);

    int levels[ZS_CONTACT_QUALITY_CHANNELS] = {};
    if (signal != ZE_SIGNAL_NONE)
        ZS_GetContactQualityFromAllChannels(eState, levels, ZS_CONTACT_QUALITY_CHANNELS);
    ui.signalQualitySensorFrame->setContactQuality(levels);
    ui.signalQualitySensorMiniFrame->setContactQuality(levels);

    ui.ZuvEngineUpTimeDisplay_label->setText(QStringLiteral("%1").arg(static_cast<double>(time)));
    emit upTimeUpdated(time);

    if (index == MOODRA_PAGE) {
        const bool excitement = ZS_MoodraIsActive(eState, 1) != 0;
        const bool engagement = ZS_MoodraIsActive(eState, 8) != 0;
        if (!excitement && engagement)
            set_algorithmDetectionStatusDisplay(tr("Signal is noisy!! Excitement detection deactivated..."),
                                                QColor(Qt::red));
        else if (!excitement && !engagement)
            set_algorithmDetectionStatusDisplay(tr("Signal is noisy!! Moodra detections deactivated..."),
                                                QColor(Qt::red));
        else if (excitement && !engagement)
            set_algorithmDetectionStatusDisplay(tr("Signal is noisy!! Engagement detection deactivated..."),
                                                QColor(Qt::red));
    }

    switch (signal) {
    case ZE_SIGNAL_GOOD:
        if (longerAgo(lastWeakSignal, GOOD_SIGNAL_MS) && !algorithmTabsEnabled) {
            ui.ZuvEngineStatusDisplay_label->setText(engineWidget->isZuvComposerMode()
                                                         ? tr("ZuvComposer connected")
                                                         : tr("Zuvion Engine is ready"));
            algorithmTabsEnabled = true;
            ui.algorithmTabWidget->setEnabled(true);
            for (int page = HEADSET_SETUP_PAGE; page <= MOUSE_PAGE; ++page)
                ui.algorithmTabWidget->setTabEnabled(page, true);
            mentrixPanel->updateVitalStatus();
        }
        lastGoodSignal = services.clock.nowMs();
        break;
    case ZE_SIGNAL_WEAK:
        if (longerAgo(lastGoodSignal, WEAK_SIGNAL_MS)) {
            if (algorithmTabsEnabled) {
                if (index == HEADSET_SETUP_PAGE)
                    showSignalQualityTabOnly();
                else
                    ui.algorithmTabWidget->setEnabled(false);
            }
            set_algorithmDetectionStatusDisplay(
                tr("Wireless signal strength is weak. All algorithms are deactivated."), QColor(Qt::red));
            ui.ZuvEngineStatusDisplay_label->setText(
                tr("<b><font color='red'>Poor Signal Strength</font></b>"));
            algorithmTabsEnabled = false;
        }
        lastWeakSignal = services.clock.nowMs();
        break;
    default:
        if (algorithmTabsEnabled) {
            if (index == HEADSET_SETUP_PAGE)
                showSignalQualityTabOnly();
            else
                ui.algorithmTabWidget->setEnabled(false);
        }
        set_algorithmDetectionStatusDisplay(tr("No signal..."), QColor(Qt::darkGray));
        ui.ZuvEngineStatusDisplay_label->setText(tr("<b>No Signal</font></b>"));
        update_batteryMeterIndication(-1);
        algorithmTabsEnabled = false;
        break;
    }
    update_wirelessSignalIndication(signal);
}

void ZuvionControlPanel::init_wirelessSignalIndication() {
    update_wirelessSignalIndication(ZE_SIGNAL_NONE);
}

void ZuvionControlPanel::update_wirelessSignalIndication(ZE_SignalStrength_t signalStrength) {
    switch (signalStrength) {
    case ZE_SIGNAL_WEAK:
        ui.wirelessSignalLabel->setPixmap(resourcePicture("badSignal.png"));
        ui.SignalPower_Label->setText(tr("Bad"));
        break;
    case ZE_SIGNAL_GOOD:
        ui.wirelessSignalLabel->setPixmap(resourcePicture("goodSignal.png"));
        ui.SignalPower_Label->setText(tr("Good"));
        break;
    default:
        ui.wirelessSignalLabel->setPixmap(resourcePicture("noSignal.png"));
        ui.SignalPower_Label->setText(QStringLiteral(" "));
        break;
    }
}

void ZuvionControlPanel::init_batteryMeterIndication() {
    update_batteryMeterIndication(-1);
}

void ZuvionControlPanel::update_batteryMeterIndication(int batteryLevel) {
    const char* picture = "noValidMeter.png";
    QString text = tr("No Battery Meter Detected");
    switch (batteryLevel) {
    case 0:
        picture = "status_lites_off.png";
        text = tr("Critical");
        break;
    case 1:
    case 2:
        picture = batteryLevel == 1 ? "status_lites_1grn.png" : "status_lites_2grn.png";
        text = tr("Low");
        break;
    case 3:
    case 4:
    case 5: {
        static const char* const high[] = {"status_lites_3grn.png", "status_lites_4grn.png", "battery5.png"};
        picture = high[batteryLevel - 3];
        text = tr("High");
        break;
    }
    default:
        break;
    }
    ui.batteryMeterLabel->setPixmap(resourcePicture(picture));
    ui.BatteryPower_Label->setText(text);
}

void ZuvionControlPanel::set_algorithmDetectionStatusDisplay(QString status, QColor color) {
    const QString text = formatStatusText(status, color, STATUS_POINT_SIZE);
    ui.algorithmDetectionStatus_display->setText(text);
    ui.algorithmDetectionStatus_display_2->setText(text);
    ui.algorithmDetectionStatus_display_4->setText(text);
}

// ---- window services ----

void ZuvionControlPanel::initZuvEngineSignals() {
    if (!engineWidget)
        return;
    ZuvEngineWidget* bridge = engineWidget;
    connect(bridge, &ZuvEngineWidget::ZuvStateChanged, this, &ZuvionControlPanel::onZuvStateChanged);
    connect(bridge, &ZuvEngineWidget::ZuvStateChanged, this, &ZuvionControlPanel::onZuvEngineZuvStateChanged);
    connect(bridge, &ZuvEngineWidget::headsetConnected, this, &ZuvionControlPanel::onHeadsetPluggedIn);
    connect(bridge, &ZuvEngineWidget::headsetDisconnected, this, &ZuvionControlPanel::onHeadsetUnplugged);
    connect(bridge, &ZuvEngineWidget::profileSaved, this, &ZuvionControlPanel::onProfileSaved);
    connect(bridge, &ZuvEngineWidget::zuvComposerDisconnected, this,
            &ZuvionControlPanel::zuvComposerDisconnect);
    connect(bridge, &ZuvEngineWidget::FaciorZuvStateChanged, faciorPanel,
            &FaciorSuiteWidget::onFaciorZuvStateChanged, Qt::DirectConnection);
    connect(bridge, &ZuvEngineWidget::MoodraZuvStateChanged, moodraPanel,
            &MoodraSuiteWidget::onMoodraZuvStateChanged, Qt::DirectConnection);
    connect(bridge, &ZuvEngineWidget::MentrixZuvStateChanged, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMentrixZuvStateChanged, Qt::DirectConnection);

    connect(bridge, &ZuvEngineWidget::MentrixTrainingStarted, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMentrixTrainingStarted);
    connect(bridge, &ZuvEngineWidget::MentrixTrainingSucceeded, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMentrixTrainingSucceeded);
    connect(bridge, &ZuvEngineWidget::MentrixTrainingFailed, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMentrixTrainingFailed);
    connect(bridge, &ZuvEngineWidget::MentrixTrainingCompleted, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMentrixTrainingCompleted);
    connect(bridge, &ZuvEngineWidget::MentrixTrainingRejected, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMentrixTrainingRejected);
    connect(bridge, &ZuvEngineWidget::MentrixTrainingReset, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMentrixTrainingReset);
    connect(bridge, &ZuvEngineWidget::MentrixTrainingDataErased, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMentrixTrainingDataErased);

    connect(bridge, &ZuvEngineWidget::FaciorTrainingStarted, faciorPanel,
            &FaciorSuiteWidget::onFaciorTrainingStarted);
    connect(bridge, &ZuvEngineWidget::FaciorTrainingSucceeded, faciorPanel,
            &FaciorSuiteWidget::onFaciorTrainingSucceeded);
    connect(bridge, &ZuvEngineWidget::FaciorTrainingFailed, faciorPanel,
            &FaciorSuiteWidget::onFaciorTrainingFailed);
    connect(bridge, &ZuvEngineWidget::FaciorTrainingCompleted, faciorPanel,
            &FaciorSuiteWidget::onFaciorTrainingCompleted);
    connect(bridge, &ZuvEngineWidget::FaciorTrainingDataErased, faciorPanel,
            &FaciorSuiteWidget::onFaciorTrainingDataErased);
    connect(bridge, &ZuvEngineWidget::FaciorTrainingRejected, faciorPanel,
            &FaciorSuiteWidget::onFaciorTrainingRejected);
    connect(bridge, &ZuvEngineWidget::FaciorTrainingReset, faciorPanel,
            &FaciorSuiteWidget::onFaciorTrainingReset);
    connect(bridge, &ZuvEngineWidget::FaciorTrainingTriggered, faciorPanel,
            &FaciorSuiteWidget::onFaciorTrainingTriggered);
    connect(bridge, &ZuvEngineWidget::internalStateChangedEvent, this,
            &ZuvionControlPanel::onInternalStateChangedEvent);
    connect(bridge, &ZuvEngineWidget::afterReply, this, &ZuvionControlPanel::zuvComposerModeOnAfterReply);

    faciorPanel->setEngineWidget(bridge);
    moodraPanel->setEngineWidget(bridge);
    mentrixPanel->setEngineWidget(bridge);
    mentrixPanelNew->setEngineWidget(bridge);
}

void ZuvionControlPanel::error(QString errStr, int lastForMs) {
    errorOverlay->setText(errStr);
    errorOverlay->show();
    errorOverlay->raise();
    errorTimer->start(lastForMs);
}

void ZuvionControlPanel::outsidePump(QObject* context, std::function<void()> work) {
    if (engineWidget->isDispatching())
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
    else
        work();
}

void ZuvionControlPanel::askAboutHeadset(int headset, QObject* context, const QString& title,
                                         const QString& text,
                                         std::function<void(QMessageBox::StandardButton)> answered) {
    const unsigned visit = headsetVisits.value(headset);
    const auto stands = [this, headset, visit] {
        return engineWidget->isConnected() && headsetVisits.value(headset) == visit &&
               ui.headsetSelect_ComboBox->findText(QString::number(headset)) >= 0;
    };
    const QPointer<QObject> asker(context);
    const auto ask = [this, asker, stands, title, text, answered = std::move(answered)] {
        if (!asker)
            return;
        boxUp = true;
        const QMessageBox::StandardButton answer =
            services.prompts.askWhile(stands, QMessageBox::Question, this, title, text,
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
        boxUp = false;
        showNextBoxLater();
        if (asker)
            answered(answer);
    };
    outsidePump(context, [this, ask] { showInTurn(ask); });
}

void ZuvionControlPanel::showFeedback(const QString& text) {
    statusBar()->showMessage(text, FEEDBACK_MS);
}

void ZuvionControlPanel::showLastZuvEngineError(QString where) {
    services.prompts.warning(this, tr("Error"),
                             tr("<p>Error in %1:</p><p>%2</p>").arg(where, engineWidget->lastErrorText()));
}

void ZuvionControlPanel::showSignalQualityTabOnly() {
    // The suite tabs are off until the next good state switches them on
    // again: with the mark left on, a headset arriving under a good signal
    // would leave them off for as long as the signal stayed good.
    algorithmTabsEnabled = false;
    ui.algorithmTabWidget->setEnabled(true);
    ui.algorithmTabWidget->setTabEnabled(HEADSET_SETUP_PAGE, true);
    for (int page = FACIOR_PAGE; page <= MOUSE_PAGE; ++page)
        ui.algorithmTabWidget->setTabEnabled(page, false);
}

void ZuvionControlPanel::setUserControlEnabled(bool enabled) {
    // A panel gives them back when its training ends, which may be because
    // the last headset or the engine went: with no headset to choose, or a
    // recording that brought its own user, they stay off.
    const bool apply = ui.headsetSelect_ComboBox->count() > 0 && !engineWidget->hasOfflineData();
    ui.userControl_groupBox->setEnabled(enabled && apply);
}

void ZuvionControlPanel::saveProfileComboTextColor() {
    profileComboTextColor = ui.profileSelect_ComboBox->palette().color(QPalette::Text);
}

void ZuvionControlPanel::setProfileComboTextColor(const QColor& colour) {
    QPalette palette = ui.profileSelect_ComboBox->palette();
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(colour));
    ui.profileSelect_ComboBox->setPalette(palette);
}

void ZuvionControlPanel::initDebugLogging(bool enabled) {
    ui.actionEnableDebugLogging->setChecked(enabled);
    engineWidget->enableDiagnostics(enabled);
}

void ZuvionControlPanel::initDebugLogging() {
    initDebugLogging(true);
}

void ZuvionControlPanel::on_actionEnableDebugLogging_triggered(bool checked) {
    engineWidget->enableDiagnostics(checked);
}

} // namespace Zuvion
