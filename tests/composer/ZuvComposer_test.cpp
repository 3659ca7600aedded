// The main window: its form, start state, file dialog, About box, the
// pictures it shows and what it does when its port is taken.

#include "ComposerTestSupport.h"

#include "engine/remote/RemoteZuvEventServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Zuvion;
using namespace Zuvion::Composer;
using ZuvTest::ComposerTest;

namespace {

class WindowTest : public ComposerTest {};

} // namespace

TEST_F(WindowTest, TheFormHasItsSizesPlacesAndTexts) {
    EXPECT_EQ(window->objectName(), "ZuvComposerClass");
    EXPECT_EQ(window->windowTitle(), "ZuvComposer");
    EXPECT_EQ(window->size(), QSize(418, 755));
    EXPECT_EQ(window->minimumSize(), QSize(418, 700));
    EXPECT_EQ(window->maximumSize(), QSize(10000, 10000));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(ui->action_Quit->shortcut(), QKeySequence("Ctrl+Q"));
    EXPECT_EQ(ui->menuBar->actions().size(), 2);
    EXPECT_EQ(ui->menuApplication->title(), "Application");
    EXPECT_EQ(ui->menuHelp->actions().first()->text(), "About ZuvComposer...");

    const struct {
        QWidget* widget;
        QRect geometry;
    } places[] = {{ui->tabWidget, {10, 10, 401, 91}},
                  {ui->wirelessSignalCombo, {61, 110, 71, 22}},
                  {ui->batteryLevelCombo, {190, 110, 71, 22}},
                  {ui->detectTabWidget, {10, 145, 401, 571}},
                  {ui->wirelessWarning, {189, 150, 220, 16}},
                  {ui->startButton, {320, 15, 60, 40}},
                  {ui->timeSlider, {23, 35, 251, 31}},
                  {ui->actionButton, {320, 15, 60, 40}},
                  {ui->generalSettingsCombo, {113, 10, 111, 22}},
                  {ui->cqStatusComboBox, {70, 40, 131, 20}},
                  {ui->groupBox, {10, 10, 371, 351}},
                  {ui->mentrixOverallSkillValue, {310, 90, 51, 22}},
                  {ui->activateButton, {190, 300, 75, 23}},
                  {ui->eyeActive, {190, 300, 61, 21}},
                  {ui->requestList, {10, 20, 211, 101}},
                  {ui->clearButton, {80, 123, 75, 23}},
                  {ui->brainMapPixel_label, {-14, 120, 419, 381}}};
    for (const auto& place : places)
        EXPECT_EQ(place.widget->geometry(), place.geometry) << qPrintable(place.widget->objectName());

    EXPECT_EQ(ui->tabWidget->tabText(0), "ZuvScript");
    EXPECT_EQ(ui->tabWidget->tabText(1), "Interactive");
    EXPECT_EQ(ui->detectTabWidget->tabText(0), "Contact Quality");
    EXPECT_EQ(ui->detectTabWidget->tabText(1), "Detection");
    EXPECT_EQ(ui->batteryLevelCombo->count(), 6);
    EXPECT_EQ(ui->batteryLevelCombo->itemText(5), "-1");
    EXPECT_EQ(ui->generalSettingsCombo->itemText(2), "References Noisy");
    EXPECT_EQ(ui->cqStatusComboBox->itemText(3), "Very Bad");
    EXPECT_EQ(ui->timeSlider->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(ui->requestList->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_TRUE(ui->wirelessWarning->text().contains("SIGNAL INSUFFICIENT FOR DETECTION"));
    EXPECT_TRUE(ui->wirelessWarning->text().contains("#ff0000"));
    EXPECT_TRUE(
        QApplication::instance()->property("styleSheet").toString().contains("QWidget#detectTabWidget"));
    EXPECT_EQ(ui->brainMapPixel_label->pixmap(Qt::ReturnByValue).size(), QSize(419, 381));
}

TEST_F(WindowTest, ItStartsInInteractiveModeWithTheMediatorsStartStates) {
    EXPECT_EQ(ui->tabWidget->currentIndex(), 1);
    EXPECT_EQ(ui->detectTabWidget->currentIndex(), 1);
    EXPECT_TRUE(ui->headsetCombo->isHidden());
    EXPECT_TRUE(ui->headsetLabel->isHidden());
    EXPECT_TRUE(ui->wirelessWarning->isHidden());
    EXPECT_TRUE(ui->activateButton->isHidden());
    EXPECT_TRUE(ui->activateButton->isCheckable());
    EXPECT_TRUE(ui->resetBox->isChecked());
    EXPECT_FALSE(ui->fileName->isEnabled());
    EXPECT_EQ(ui->realTimePlayer->count(), 2);
    EXPECT_EQ(ui->zmlPlayer->itemText(1), "1");
    EXPECT_EQ(ui->mentrix->count(), 14);
    EXPECT_EQ(ui->mentrix->itemText(0), "Neutral");
    EXPECT_EQ(ui->eye->count(), 5);
    EXPECT_EQ(ui->upperFace->count(), 2);
    EXPECT_EQ(ui->lowerFace->count(), 5);
    EXPECT_EQ(ui->mtxTrainResult->itemText(1), "Not enough data");
    EXPECT_FLOAT_EQ(mediator->interval(), 0.25f);
    EXPECT_DOUBLE_EQ(ui->zuvStateInterval->minimum(), 0.01);
    EXPECT_DOUBLE_EQ(ui->moodraValue->maximum(), 1.0);
    EXPECT_DOUBLE_EQ(ui->upperFaceValue->singleStep(), 0.1);
    EXPECT_EQ(ui->mentrixActionSkill->count(), 1);
    EXPECT_EQ(ui->mentrixActionSkill->itemText(0), "Push skill");
    EXPECT_EQ(ui->generalSettingsCombo->currentText(), "All Good");
    EXPECT_TRUE(ui->ZuvScriptCQLabel->isHidden());
    EXPECT_FALSE(ui->cqStatusComboBox->isEnabled());
    EXPECT_EQ(mediator->overlay()->ids().size(), 16);
    EXPECT_EQ(allLevels(), QVector<int>(16, 4));
    EXPECT_EQ(mediator->overlay()->parentWidget(), ui->brainMapPixel_label);
    EXPECT_EQ(mediator->overlay()->geometry(), QRect(0, 0, 419, 381));
    EXPECT_EQ(mediator->overlay()->indicator(9)->geometry(), QRect(152, 332, 36, 36));
}

// The README's steps for the simulator start from the tab it opens on, and
// name the tab to choose for the others.
TEST_F(WindowTest, TheReadmesStepsStartFromTheTabItOpensOn) {
    QFile readme(QStringLiteral(ZUV_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(readme.readAll());
    const int start = text.indexOf("## The simulator");
    ASSERT_GE(start, 0);
    const QString section = text.mid(start, text.indexOf("\n## ", start) - start).simplified();
    const int opened = ui->tabWidget->currentIndex();
    EXPECT_TRUE(section.contains("It opens on the " + ui->tabWidget->tabText(opened) + " tab"))
        << section.toStdString();
    for (int tab = 0; tab < ui->tabWidget->count(); ++tab) {
        if (tab != opened) {
            EXPECT_TRUE(section.contains("choose the " + ui->tabWidget->tabText(tab) + " tab"))
                << ui->tabWidget->tabText(tab).toStdString();
        }
    }
}

TEST_F(WindowTest, TheScriptTabPreparesAndEntersScriptModeAndBack) {
    ui->tabWidget->setCurrentIndex(0);
    EXPECT_FALSE(ui->ZuvScriptCQLabel->isHidden());
    EXPECT_TRUE(ui->generalSettingsCombo->isHidden());
    EXPECT_FALSE(ui->wirelessSignalCombo->isEnabled());
    EXPECT_FALSE(ui->groupBox->isEnabled());
    EXPECT_FALSE(ui->startButton->isEnabled()); // no script yet
    EXPECT_FALSE(ui->timeSlider->isEnabled());
    ui->tabWidget->setCurrentIndex(1);
    EXPECT_TRUE(ui->ZuvScriptCQLabel->isHidden());
    EXPECT_TRUE(ui->wirelessSignalCombo->isEnabled());
    EXPECT_TRUE(ui->groupBox->isEnabled());
}

TEST_F(WindowTest, TheFileDialogStartsInTheSamplesFolderThenInTheLastFolder) {
    ui->tabWidget->setCurrentIndex(0);
    dialogs.nextFile.clear(); // cancel
    ui->fileSelectionButton->click();
    ASSERT_EQ(dialogs.fileDialogDirectories.size(), 1);
    EXPECT_EQ(dialogs.fileDialogDirectories.at(0), QDir::currentPath() + "/ZuvScript samples");
    EXPECT_TRUE(ui->fileName->text().isEmpty());
    EXPECT_TRUE(window->scriptDirectory().isEmpty());

    const QString sample = QStringLiteral(ZUV_SOURCE_DIR "/Resources/ZuvScript samples/sample_session.zuv");
    dialogs.nextFile = sample;
    ui->fileSelectionButton->click();
    EXPECT_EQ(window->scriptDirectory(), QStringLiteral(ZUV_SOURCE_DIR "/Resources/ZuvScript samples"));
    EXPECT_EQ(ui->fileName->text(), sample);

    dialogs.nextFile.clear();
    ui->fileSelectionButton->click();
    EXPECT_EQ(dialogs.fileDialogDirectories.at(2),
              QStringLiteral(ZUV_SOURCE_DIR "/Resources/ZuvScript samples"));
    EXPECT_EQ(ui->fileName->text(), sample); // cancelling keeps the script
    EXPECT_TRUE(scriptEngine(0)->hasScript());
}

TEST_F(WindowTest, TheSampleScriptLoadsWithoutError) {
    loadScript(QStringLiteral(ZUV_SOURCE_DIR "/Resources/ZuvScript samples/sample_session.zuv"));
    EXPECT_TRUE(dialogs.criticalTexts.isEmpty()) << qPrintable(dialogs.criticalTexts.join("\n"));
    ASSERT_TRUE(scriptEngine(0)->hasScript());
    EXPECT_GT(scriptEngine(0)->scriptLength(), 7u * 32u);
    EXPECT_TRUE(ui->startButton->isEnabled());
    EXPECT_TRUE(ui->timeSlider->isEnabled());
    EXPECT_EQ(ui->timeSlider->maximum(), static_cast<int>(scriptEngine(0)->scriptLength()) - 1);
    EXPECT_EQ(ui->minTimeSliderLabel->text(), "0");
    EXPECT_EQ(ui->maxTimeSliderLabel->text(),
              QString::number((scriptEngine(0)->scriptLength() - 1) * 0.03125, 'g', 6));
}

TEST_F(WindowTest, ABrokenScriptIsReportedAndLeavesNoScript) {
    loadScript(dataFile("broken.zuv"));
    ASSERT_EQ(dialogs.criticalTitles, QStringList{"ZML Parse Error"});
    EXPECT_TRUE(dialogs.criticalTexts.at(0).contains("invalid time value format."))
        << qPrintable(dialogs.criticalTexts.at(0));
    EXPECT_FALSE(scriptEngine(0)->hasScript());
    EXPECT_FALSE(ui->startButton->isEnabled());
    EXPECT_FALSE(ui->timeSlider->isEnabled());
    EXPECT_TRUE(ui->fileName->text().isEmpty());
}

TEST_F(WindowTest, TheAboutBoxShowsTheVersionAndBuild) {
    QString title;
    QString text;
    QSize icon;
    dialogs.onAbout = [&](QMessageBox& box) {
        title = box.windowTitle();
        text = box.text();
        icon = box.iconPixmap().size();
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.parentWidget(), nullptr);
        box.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&box, 20000));
        const QImage shot = ZuvTest::saveScreenshot(&box, "about_box");
        EXPECT_GT(ZuvTest::distinctColours(shot), 30);
        box.close();
    };
    ui->action_AboutZuvComposer->trigger();
    EXPECT_EQ(title, "About ZuvComposer");
    EXPECT_TRUE(text.contains("Release version 1.0.0.0 (build 25199)")) << qPrintable(text);
    EXPECT_TRUE(text.startsWith("<p><b><font color='orange' size=4>ZuvComposer&#8482;</font></b></p>"));
    EXPECT_FALSE(text.contains("http://")) << "the link names a site of our own only";
    EXPECT_EQ(icon, QSize(48, 48));
}

TEST_F(WindowTest, ScreenshotsOfTheDetectionAndContactQualityTabs) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
    EXPECT_EQ(window->size(), QSize(418, 755));
    const QImage detection = ZuvTest::saveScreenshot(window.get(), "main_window_detection");
    EXPECT_EQ(detection.size(), QSize(418, 755));
    EXPECT_GT(ZuvTest::distinctColours(detection), 100);

    ui->detectTabWidget->setCurrentIndex(0);
    mediator->overlay()->select(5);
    QTest::qWait(50);
    const QImage contact = ZuvTest::saveScreenshot(window.get(), "contact_quality_tab");
    EXPECT_GT(ZuvTest::distinctColours(contact), 100);
    // Every indicator is drawn green over its spot on the head picture.
    const QPoint labelOrigin = ui->brainMapPixel_label->mapTo(window.get(), QPoint(0, 0));
    for (int id : mediator->overlay()->ids()) {
        const QPoint centre = labelOrigin + mediator->overlay()->indicator(id)->geometry().center();
        EXPECT_EQ(QColor(contact.pixel(centre)), QColor(0, 255, 0)) << id;
    }
    EXPECT_EQ(ui->sensorNameTextLabel->text(), "F3");
}

TEST(WindowPort, ATakenPortIsReportedAndTheWindowRunsOnWithoutServer) {
    RemoteZuvEventServer occupant(0, "127.0.0.1");
    ZuvTest::DialogRecord dialogs;
    ComposerOptions options;
    options.port = occupant.port();
    options.dialogs = ZuvTest::recordingDialogs(dialogs);
    ZuvComposer window(nullptr, {}, options);
    ASSERT_EQ(dialogs.criticalTexts.size(), 1);
    const QString text = dialogs.criticalTexts.at(0);
    EXPECT_TRUE(text.contains("127.0.0.1")) << qPrintable(text);
    EXPECT_TRUE(text.contains(QString::number(occupant.port()))) << qPrintable(text);
    EXPECT_FALSE(window.server()->listenError().isEmpty());
    EXPECT_TRUE(text.contains(window.server()->listenError()));
    EXPECT_FALSE(window.server()->isListening());
    // Composing and sending still work; the states go nowhere.
    window.form().actionButton->click();
    EXPECT_EQ(window.form().curTime->text(), "0.25");
}
