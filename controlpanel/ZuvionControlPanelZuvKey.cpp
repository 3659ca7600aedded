// The main window's ZuvKey part: the key thread and the mapping model it
// owns, the evaluation and lookups it offers the suite panels, and the
// key-map menu (load, save, clear).

#include "controlpanel/Centring.h"
#include "controlpanel/FileChooser.h"
#include "controlpanel/Prompts.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidget.h"
#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "controlpanel/suites/zuvkey/MappingEvaluation.h"
#include "controlpanel/suites/zuvkey/ZuvKeyFile.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "controlpanel/suites/zuvkey/dialog/KeySimulationConfigureDialog.h"
#include "controlpanel/suites/zuvkey/dialog/KeySimulationDialogOpener.h"

#include <QFileInfo>
#include <QThread>

namespace Zuvion {

namespace {

const char* const KEY_MAP_FILTER = QT_TRANSLATE_NOOP("Zuvion::ZuvionControlPanel", "ZuvKey Mapping (*.zkm)");

} // namespace

void ZuvionControlPanel::createZuvKey() {
    keySimulator = services.keys && services.keyWaits
                       ? new KeyboardEventSimulator(*services.keys, *services.keyWaits, this)
                       : new KeyboardEventSimulator(this);
    mappingModel = new ZuvKey::ZuvMappingModel(QString(), this);

    connect(ui.actionLoad_Key_Map, &QAction::triggered, this, &ZuvionControlPanel::on_actionLoad_ZuvKey);
    connect(ui.actionSave_Key_Map, &QAction::triggered, this, &ZuvionControlPanel::on_actionSave_ZuvKey);
    connect(mappingModel, &ZuvKey::ZuvMappingModel::mappingCleared, mentrixPanelNew,
            &MentrixSuiteWidgetNew::onMappingCleared);
    connect(mappingModel, &ZuvKey::ZuvMappingModel::mappingCleared, faciorPanel,
            &FaciorSuiteWidget::onMappingCleared);
    // A key held by a mapping that is gone would never be let go, and a
    // hold it started would keep the key thread from typing.
    connect(mappingModel, &ZuvKey::ZuvMappingModel::mappingCleared, keySimulator,
            &KeyboardEventSimulator::cancelJobs, Qt::DirectConnection);
    // The engine's users go with it, however it went.
    connect(engineWidget, &ZuvEngineWidget::engineDisconnected, this, &ZuvionControlPanel::onEngineGone);
    connect(engineWidget, &ZuvEngineWidget::zuvComposerDisconnected, this, &ZuvionControlPanel::onEngineGone);
    connect(ui.actionClear_All_ZuvKeys, &QAction::triggered, this,
            &ZuvionControlPanel::on_actionClear_All_ZuvKeys_triggerd);
    // The KEY buttons' dialog has no parent: it would open at the screen's
    // centre, away from a window placed elsewhere.
    const ZuvKey::KeySimulationDialogOpener overWindow([this](ZuvKey::KeySimulationConfigureDialog& dialog) {
        keepCentredOver(&dialog, this);
        return dialog.exec();
    });
    faciorPanel->setKeyDialogOpener(overWindow);
    mentrixPanel->setKeyDialogOpener(overWindow);
    mentrixPanelNew->setKeyDialogOpener(overWindow);

    keySimulator->start(QThread::InheritPriority);
}

void ZuvionControlPanel::stopZuvKey() {
    if (!keySimulator)
        return;
    // stop() in place of quit(): the running job and the queued ones go and
    // the keys still held are let go as the thread ends.
    keySimulator->stop();
    while (keySimulator->isRunning())
        QThread::msleep(1);
}

void ZuvionControlPanel::releaseZuvKeys(int user) {
    if (!keySimulator)
        return;
    if (user == ALL_USERS)
        keySimulator->cancelJobs();
    else
        ZuvKey::releaseUserKeys(mappingModel, *keySimulator, user);
}

void ZuvionControlPanel::onEngineGone() {
    releaseZuvKeys(ALL_USERS);
    closeUserPrompts();
    // An engine that failed by itself leaves the window as a disconnect
    // does; after the window's own disconnect this changes nothing.
    zuvEngineDisconnect();
    // At the window's close the question comes there, before quitting.
    if (!closing && !engineWidget->unsavedProfiles().isEmpty())
        tellUnsavedProfiles();
}

bool ZuvionControlPanel::processMappings(int user, ZuvStateHandle state) {
    return keySimulator && ZuvKey::processMappings(mappingModel, *keySimulator, user, state);
}

QList<int> ZuvionControlPanel::triggeredActions(int user, ZuvStateHandle state) {
    return ZuvKey::triggeredActions(mappingModel, user, state);
}

QString ZuvionControlPanel::mappedKeysForAction(int user, int actionType) {
    return user == selectedUser ? ZuvKey::mappedKeysForAction(mappingModel, user, actionType) : QString();
}

ZuvKey::ZuvMapping* ZuvionControlPanel::findOrCreateMapping(int user, int actionType) {
    return user == selectedUser ? ZuvKey::findOrCreateMapping(mappingModel, user, actionType) : nullptr;
}

void ZuvionControlPanel::on_actionLoad_ZuvKey() {
    const QString path =
        services.files.openFileName(this, tr("Load ZuvKey Mapping"), lastDirectory, tr(KEY_MAP_FILTER));
    if (!path.isEmpty() && mappingModel) {
        lastDirectory = QFileInfo(path).absolutePath();
        // The file goes into a model of its own first: one that cannot be
        // read leaves the mappings the user has.
        ZuvKey::ZuvMappingModel loaded;
        if (ZuvKey::loadZuvKeyFile(path, &loaded)) {
            faciorPanel->onMappingCleared();
            mentrixPanelNew->onMappingCleared();
            mappingModel->clear();
            mappingModel->setObjectName(loaded.objectName());
            for (int i = 0; i < loaded.count(); ++i)
                mappingModel->addMapping(*loaded.mapping(i));
        } else {
            services.prompts.warning(this, tr("Load ZuvKey Mapping"),
                                     tr("<p>No key mapping could be read from</p><p>%1</p>"
                                        "<p>The current key mappings are kept.</p>")
                                         .arg(path.toHtmlEscaped()));
        }
    }
    faciorPanel->loadMappingModel(mappingModel);
    mentrixPanelNew->loadMappingModel(mappingModel);
}

void ZuvionControlPanel::on_actionSave_ZuvKey() {
    const QString path =
        services.files.saveFileName(this, tr("Save key mapping as"), lastDirectory, tr(KEY_MAP_FILTER));
    if (path.isEmpty() || !mappingModel)
        return;
    const QFileInfo file(path);
    lastDirectory = file.absolutePath();
    // The file names the model inside it; a file that was not written names
    // nothing, so the old name comes back.
    const QString oldName = mappingModel->objectName();
    mappingModel->setObjectName(file.fileName());
    if (!ZuvKey::saveZuvKeyFile(path, mappingModel)) {
        mappingModel->setObjectName(oldName);
        services.prompts.warning(
            this, tr("Save key mapping as"),
            tr("<p>The key mapping could not be saved to</p><p>%1</p>").arg(path.toHtmlEscaped()));
    }
}

void ZuvionControlPanel::on_actionClear_All_ZuvKeys_triggerd() {
    if (mappingModel)
        mappingModel->clear();
}

} // namespace Zuvion
