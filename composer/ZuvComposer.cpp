#include "composer/ZuvComposer.h"

#include "composer/ZuvComposerMediator_v1.h"
#include "composer/engine/VirtualZuvEngine.h"
#include "composer/profiles/ProfileManager.h"
#include "composer/server/ZuvComposerServer.h"
#include "model/HardwareConfig.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QPixmap>

// Resources of a static library are registered by hand, once (outside any
// namespace).
static void initComposerResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(ZuvComposer);
        return true;
    }();
    (void)registered;
}

namespace Zuvion::Composer {

namespace {

constexpr int kUsers = 2;

// An 8-point condensed face, which the fixed form was laid out for; where no
// condensed face is installed the toolkit narrows what it has.
QFont formFont() {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStretch(QFont::SemiCondensed);
    font.setPointSize(8);
    return font;
}

} // namespace

const QString ZuvComposer::kStyleSheet = QStringLiteral(":/ZuvComposer/Resources/composer.qss");
const QString ZuvComposer::kHeadPicture =
    QStringLiteral(":/ZuvComposer/Resources/headLargeSplash_resized.png");
const QString ZuvComposer::kAboutIcon = QStringLiteral(":/ZuvComposer/Resources/zuvion_icon.bmp");

ZuvComposer::ZuvComposer(QWidget* parent, Qt::WindowFlags flags, const ComposerOptions& options)
    : QMainWindow(parent, flags), m_dialogs(options.dialogs) {
    initComposerResources();
    ui.setupUi(this);
    resize(size().expandedTo(minimumSizeHint()));
    applyStyleAndPicture();

    auto* mediator = new ZuvComposerMediator_v1(kUsers, this);
    m_mediator = mediator;
    m_server = new ZuvComposerServer(mediator, this, options.address, options.port);
    m_profileManager = new ProfileManager(mediator, QStringLiteral("Player"), kUsers, this);
    for (int user = 0; user < kUsers; ++user) {
        VirtualProfile* profile = m_profileManager->find(m_profileManager->name(user));
        auto* script = new VirtualZuvEngine(mediator, profile, this);
        auto* interactive = new VirtualZuvEngine(mediator, profile, this);
        for (VirtualZuvEngine* engine : {script, interactive})
            engine->setPrompt([this](const QString& title, const QString& text) { critical(title, text); });
        mediator->addZmlEngine(script);
        mediator->addRealTimeEngine(interactive);
    }
    mediator->setServer(m_server);
    mediator->setUi(&ui);
    mediator->initUi();
    if (ui.tabWidget->currentIndex() == ZuvComposerMediator_v1::kInteractiveTab)
        mediator->enterRealTimeMode();
    else
        mediator->enterZmlMode();

    connect(ui.action_Quit, &QAction::triggered, qApp, &QCoreApplication::quit);
    ui.action_Quit->setShortcut(QKeySequence(tr("Ctrl+Q")));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    ui.headsetCombo->hide();
    ui.headsetLabel->hide();

    // The port is fixed; without it the simulator still composes states.
    if (!m_server->isListening())
        critical(windowTitle(), tr("ZuvComposer cannot serve clients on %1 port %2:\n%3\n\n"
                                   "It goes on without a server.")
                                    .arg(options.address)
                                    .arg(options.port)
                                    .arg(m_server->listenError()));
}

ZuvComposer::~ZuvComposer() {
    delete m_server;
    delete m_mediator;
    // The form's widgets die after this body; their signals must not reach
    // slots of a window that is gone.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void ZuvComposer::applyStyleAndPicture() {
    // An unreadable style sheet leaves the toolkit's look; start-up goes on.
    QFile styleSheet(kStyleSheet);
    styleSheet.open(QIODevice::ReadOnly);
    qApp->setStyleSheet(QString::fromLatin1(styleSheet.readAll()));
    // The form places every widget at a fixed position sized for narrow
    // 8-point texts; wider desktop fonts would cut its labels short.
    QApplication::setFont(formFont());
    const int harness = hardwareConfig().harness;
    if (harness == 0 || harness == 2 || harness == 3) {
        QLabel* label = ui.brainMapPixel_label;
        // Below the "Sensor Details" box, which the head's top would touch.
        label->setGeometry(-14, 120, 419, 381);
        label->setMargin(0);
        label->setIndent(0);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setPixmap(QPixmap(kHeadPicture));
        label->setScaledContents(false);
    }
}

void ZuvComposer::critical(const QString& title, const QString& text) {
    if (m_dialogs.critical)
        m_dialogs.critical(this, title, text);
    else
        QMessageBox::critical(this, title, text);
}

QString ZuvComposer::aboutText() {
    const HardwareConfig& config = hardwareConfig();
    return tr("<p><b><font color='orange' size=4>ZuvComposer&#8482;</font></b></p>"
              "<p><b>Release version %1 (build %2)</b></p>"
              "<p><font color='blue'>A stand-in for the Zuvion headset and its engine, "
              "for building and testing programs without a headset.</font></p>"
              "<p></p>"
              "<p>Copyright the Zuvion developers. All rights reserved.</p>"
              "<p></p>"
              "<p><a href='https://www.zuvion.example/'>www.zuvion.example</a></p>"
              "<p></p>")
        .arg(QString::fromStdString(config.version), QString::fromStdString(config.build));
}

// ---- Slots: each forwards to one mediator operation ----

void ZuvComposer::on_startButton_clicked() {
    if (!m_mediator)
        return;
    if (ui.startButton->text() == QLatin1String("Start"))
        m_mediator->startZmlPlayback();
    else
        m_mediator->stopZmlPlayback();
}

void ZuvComposer::on_fileSelectionButton_clicked() {
    const QString directory = m_scriptDirectory.isEmpty()
                                  ? QDir::currentPath() + QStringLiteral("/ZuvScript samples")
                                  : m_scriptDirectory;
    const QString caption = tr("Load ZuvScript file...");
    const QString filter = tr("ZuvScript File (*.zuv)");
    const QString path = m_dialogs.openFileName
                             ? m_dialogs.openFileName(this, caption, directory, filter)
                             : QFileDialog::getOpenFileName(this, caption, directory, filter);
    if (path.isEmpty())
        return;
    m_scriptDirectory = path.section(QLatin1Char('/'), 0, -2);
    ui.fileName->setText(path);
    if (m_mediator)
        m_mediator->loadZmlFile();
}

void ZuvComposer::on_timeSlider_valueChanged(int) {
    if (m_mediator)
        m_mediator->onTimeSliderMoved();
}

void ZuvComposer::on_zmlPlayer_currentIndexChanged(int) {
    if (m_mediator)
        m_mediator->onZmlPlayerChanged();
}

void ZuvComposer::on_realTimePlayer_currentIndexChanged(int) {
    if (m_mediator)
        m_mediator->onRealTimePlayerChanged();
}

void ZuvComposer::on_zuvStateInterval_valueChanged(double) {
    if (m_mediator)
        m_mediator->setZuvStateInterval();
}

void ZuvComposer::on_autoRepeatCheckBox_stateChanged(int) {
    if (m_mediator)
        m_mediator->onAutoRepeatToggled();
}

void ZuvComposer::on_actionButton_clicked() {
    if (!m_mediator)
        return;
    if (ui.autoRepeatCheckBox->checkState() == Qt::Checked) {
        if (ui.actionButton->text() == QLatin1String("Stop"))
            m_mediator->stopAutoRepeat();
        else
            m_mediator->startAutoRepeat();
    } else {
        m_mediator->sendInteractiveState();
    }
}

void ZuvComposer::on_tabWidget_currentChanged(int index) {
    if (!m_mediator)
        return;
    if (index == ZuvComposerMediator_v1::kScriptTab) {
        m_mediator->prepareZmlMode();
        m_mediator->enterZmlMode();
    } else if (index == ZuvComposerMediator_v1::kInteractiveTab) {
        m_mediator->prepareRealTimeMode();
        m_mediator->enterRealTimeMode();
    }
}

void ZuvComposer::on_detectTabWidget_currentChanged(int index) {
    if (!m_mediator)
        return;
    if (index == ZuvComposerMediator_v1::kContactQualityTab)
        m_mediator->onDetectTab0();
    else if (index == ZuvComposerMediator_v1::kDetectionTab)
        m_mediator->onDetectTab1();
}

void ZuvComposer::on_mtxTrainResult_currentIndexChanged(int index) {
    if (m_mediator)
        m_mediator->onMtxTrainResultChanged(index);
}

void ZuvComposer::on_fcrTrainResult_currentIndexChanged(int index) {
    if (m_mediator)
        m_mediator->onFcrTrainResultChanged(index);
}

void ZuvComposer::on_generalSettingsCombo_currentIndexChanged(int) {
    if (m_mediator)
        m_mediator->applyGeneralSettings();
}

void ZuvComposer::on_clearButton_clicked() {
    if (m_mediator)
        m_mediator->clearLog();
}

void ZuvComposer::on_mentrix_currentIndexChanged(int) {
    if (m_mediator)
        m_mediator->onMentrixActionChanged();
}

void ZuvComposer::on_mentrixActionSkill_currentIndexChanged(int) {
    if (m_mediator)
        m_mediator->showActionSkill();
}

void ZuvComposer::on_mentrixActionSkillValue_valueChanged(double) {
    if (!m_mediator)
        return;
    m_mediator->setActionSkill();
    m_mediator->showOverallSkill();
}

void ZuvComposer::on_wirelessSignalCombo_currentIndexChanged(int) {
    if (m_mediator)
        m_mediator->onWirelessSignalChanged();
}

void ZuvComposer::on_headsetCombo_currentIndexChanged(int) {
    if (m_mediator)
        m_mediator->onHeadsetChanged();
}

void ZuvComposer::on_cqStatusComboBox_currentIndexChanged(int) {
    if (m_mediator)
        m_mediator->onCqStatusChanged();
}

void ZuvComposer::on_activateButton_pressed() {
    if (m_mediator)
        m_mediator->setActivatePressed(true);
}

void ZuvComposer::on_activateButton_released() {
    if (m_mediator)
        m_mediator->setActivatePressed(false);
}

void ZuvComposer::on_action_AboutZuvComposer_triggered() {
    QMessageBox box(QMessageBox::NoIcon, tr("About ZuvComposer"), aboutText(), QMessageBox::Ok);
    box.setTextFormat(Qt::RichText);
    box.setIconPixmap(QPixmap(kAboutIcon));
    if (m_dialogs.about)
        m_dialogs.about(box);
    else
        box.exec();
}

} // namespace Zuvion::Composer
