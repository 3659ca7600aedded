// The advanced algorithm dialog driven through its fields, tables and
// buttons: the Facior thresholds handed to the panel, the channel selection
// written and read back, the training reset's bounded read-back and the free
// parameter table; once with the bridge as it is (no access: the dialog says
// so), once with a bridge whose access a test scripts.

#include "PanelFixture.h"

#include "controlpanel/AdvanceAlgoControlDialog.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"
#include "support/DebugLines.h"
#include "support/EventLoop.h"
#include "support/FakeEngineApi.h"
#include "support/RecordingPrompts.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <ostream>

using namespace Zuvion;

namespace {

// A bridge whose parameter access a test plays: every call is noted as
// "group key value"; a read (an empty value) with an answer queued for the
// group and key takes it and succeeds, any other call answers `accept`.
class ScriptedAccessBridge : public ZuvEngineWidget {
public:
    using ZuvEngineWidget::ZuvEngineWidget;

    QStringList accesses;
    std::map<QString, std::deque<QString>> answers;
    bool accept = false;

    bool hasAlgorithmParameterAccess() const override { return true; }
    bool accessAlgorithmParameter(const QString& group, const QString& key, QString& value) override {
        accesses.append(QStringLiteral("%1 %2 %3").arg(group, key, value));
        std::deque<QString>& queued = answers[group + " " + key];
        if (!value.isEmpty() || queued.empty())
            return accept;
        value = queued.front();
        queued.pop_front();
        return true;
    }
};

// The dialog works on the Facior tab of a main window, whose thresholds go
// through the scripted bridge.
class AdvancedDialogTest : public ZuvTest::PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        window->faciorSuite()->setEngineWidget(&bridge);
        // The dialog keeps the Moodra tab's controller but never calls it.
        dialog = std::make_unique<AdvanceAlgoControlDialog>(&bridge, nullptr, window->faciorSuite(), prompts);
        dialog->show();
    }
    void TearDown() override {
        dialog.reset();
        window->faciorSuite()->setEngineWidget(window->engine());
    }

    // What the Facior tab writes for a threshold: its group's slider flag
    // off, then the value.
    static QStringList thresholdWrite(const QString& group, const QString& key, const QString& value) {
        return {group + " slider_flag 0", group + " " + key + " " + value};
    }

    Ui::advanceAlgoControlDialog& ui() { return dialog->form(); }
    QTableWidget* channelTable() { return ui().mentrix_channelSelection_tableWidget; }
    QTableWidget* parameters() { return ui().algoParam_tableWidget; }
    QStringList checkedChannels() {
        QStringList names;
        for (int row = 0; row < channelTable()->rowCount(); ++row)
            if (channelTable()->item(row, 1)->checkState() == Qt::Checked)
                names.append(channelTable()->item(row, 0)->text());
        return names;
    }
    void checkChannels(const QStringList& names) {
        for (int row = 0; row < channelTable()->rowCount(); ++row)
            channelTable()->item(row, 1)->setCheckState(
                names.contains(channelTable()->item(row, 0)->text()) ? Qt::Checked : Qt::Unchecked);
    }
    // Types into a line edit and finishes the edit with Enter.
    void enter(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Edits a free-table cell as the user does: opens its editor, types, Enter.
    void editCell(int row, int column, const QString& text) {
        ui().advanceConfigTabWidget->setCurrentWidget(ui().advancedTab);
        parameters()->setCurrentCell(row, column);
        parameters()->editItem(parameters()->item(row, column));
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : parameters()->viewport()->findChildren<QLineEdit*>())
            editor = open->isVisible() ? open : editor;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view takes the text over in a queued call.
        QCoreApplication::processEvents();
    }
    QColor rowColour(int row) {
        const QColor first = parameters()->item(row, 0)->background().color();
        for (int column = 1; column < 3; ++column)
            if (parameters()->item(row, column)->background().color() != first)
                return QColor();
        return first;
    }

    ScriptedAccessBridge bridge{api, paths};
    std::unique_ptr<AdvanceAlgoControlDialog> dialog;
};

TEST_F(AdvancedDialogTest, TheFormHasItsFourTabsFieldsAndChannels) {
    EXPECT_EQ(dialog->windowTitle(), "Advanced Algorithm Control");
    QTabWidget* tabs = ui().advanceConfigTabWidget;
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->currentIndex(), 0);
    const QStringList titles = {"Facior Suite", "Moodra Suite", "Mentrix Suite", "Advanced"};
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(tabs->tabText(tab), titles[tab]);
    EXPECT_EQ(dialog->findChildren<QLineEdit*>().size(), AdvanceAlgoControlDialog::THRESHOLD_FIELDS);
    EXPECT_FALSE(ui().dummyButton->isVisible());
    EXPECT_TRUE(ui().dummyButton->isDefault());
    EXPECT_FALSE(ui().okButton->isDefault());
    EXPECT_EQ(dialog->channels().size(), 16);
    ASSERT_EQ(channelTable()->rowCount(), 16);
    EXPECT_EQ(channelTable()->item(7, 0)->text(), "OZ");
    EXPECT_EQ(channelTable()->item(7, 0)->foreground().color(), QColor(Qt::blue));
    EXPECT_FALSE(channelTable()->item(7, 0)->flags() & (Qt::ItemIsEditable | Qt::ItemIsSelectable));
    EXPECT_TRUE(channelTable()->item(7, 1)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(channelTable()->item(7, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(channelTable()->horizontalHeaderItem(1)->text(), "Enabled?");
    EXPECT_EQ(parameters()->columnCount(), 3);
    EXPECT_EQ(parameters()->horizontalHeaderItem(2)->text(), "Value");
}

TEST_F(AdvancedDialogTest, AThresholdIsHandedToThePanelOnceWhenItChangesAndEnterNeverCloses) {
    dialog->refreshAndShow();
    bridge.accesses.clear();
    enter(ui().blinkGradThreshold, "0.5");
    const QStringList gradient = thresholdWrite("EyeDetections", "blink_grad_th", "0.5");
    EXPECT_EQ(bridge.accesses, gradient);
    EXPECT_TRUE(dialog->isVisible()) << "Enter finished the edit and did not close the dialog";
    // Leaving again without a change, and a text that is no number while the
    // last value is 0, call nothing.
    enter(ui().blinkGradThreshold, "0.5");
    ui().blinkNoise->setFocus();
    enter(ui().blinkNoise, "abc");
    EXPECT_EQ(bridge.accesses, gradient);
    // The same for another field and its setter.
    enter(ui().clenchFFTTh, "12.25");
    EXPECT_EQ(bridge.accesses.mid(2), thresholdWrite("smile", "clench_fft_th", "12.25"));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(AdvancedDialogTest, RefreshShowsThePanelsValuesAndLeavesRefusedRowsYellow) {
    // The panel reads its thresholds through the bridge (blink and wink
    // noise share a parameter).
    bridge.answers["EyeDetections noise_th"] = {"0.1234567", "0.1234567"};
    bridge.answers["smile max_smile"] = {"1234567"};
    bridge.answers["eyebrow noise_max"] = {"-1"};
    QTest::mouseClick(ui().addParam_pushButton, Qt::LeftButton);
    QTest::mouseClick(ui().addParam_pushButton, Qt::LeftButton);
    EXPECT_EQ(bridge.accesses.size(), 0) << "a new row writes nothing";
    checkChannels({"AF3"});

    QTest::mouseClick(ui().refreshButton, Qt::LeftButton);
    EXPECT_EQ(ui().blinkNoise->text(), "0.123457");
    EXPECT_EQ(ui().smileMax->text(), "1.23457e+06");
    EXPECT_EQ(ui().eyebrowNoiseMax->text(), "-1");
    EXPECT_EQ(ui().blinkGradThreshold->text(), "0");
    EXPECT_TRUE(checkedChannels().isEmpty()) << "a failed read unchecks every channel";
    EXPECT_EQ(rowColour(0), QColor(Qt::yellow));
    EXPECT_EQ(rowColour(1), QColor(Qt::yellow));
    EXPECT_EQ(parameters()->item(1, 2)->text(), "value") << "a failed read keeps the text";
    // The loaded value is the last one: entering it again calls nothing.
    bridge.accesses.clear();
    enter(ui().blinkNoise, "0.123457");
    EXPECT_TRUE(bridge.accesses.isEmpty());
}

TEST_F(AdvancedDialogTest, AFreeRowIsWrittenOnlyFromItsValueCellAndOnlyAsANumber) {
    QTest::mouseClick(ui().addParam_pushButton, Qt::LeftButton);
    ASSERT_EQ(parameters()->rowCount(), 1);
    EXPECT_EQ(parameters()->item(0, 0)->text(), "Algorithm name");
    EXPECT_EQ(parameters()->item(0, 1)->text(), "parameter name");
    EXPECT_EQ(parameters()->item(0, 2)->text(), "value");
    EXPECT_EQ(parameters()->item(0, 0)->foreground().color(), QColor(Qt::black));
    EXPECT_EQ(parameters()->item(0, 1)->foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(parameters()->item(0, 2)->foreground().color(), QColor(Qt::red));

    bridge.accept = true;
    ZuvTest::DebugLines debug;
    editCell(0, 0, "smile");
    editCell(0, 1, "smile_th");
    EXPECT_TRUE(bridge.accesses.isEmpty());
    editCell(0, 2, "12");
    EXPECT_EQ(bridge.accesses, QStringList{"smile smile_th 12"});
    EXPECT_EQ(rowColour(0), QColor(Qt::white));
    EXPECT_TRUE(debug.contains("Parameter changed at row 0: 'smile','smile_th','12'"));

    editCell(0, 2, "x");
    EXPECT_EQ(bridge.accesses.size(), 1) << "no number, not written";
    EXPECT_EQ(rowColour(0), QColor(Qt::yellow));
    EXPECT_TRUE(debug.contains("Error in setting new parameter..."));

    // A refused write turns the row yellow too.
    bridge.accept = false;
    editCell(0, 2, "3.5");
    EXPECT_EQ(bridge.accesses.last(), "smile smile_th 3.5");
    EXPECT_EQ(rowColour(0), QColor(Qt::yellow));

    parameters()->setCurrentCell(0, 1);
    QTest::mouseClick(ui().removeParam_pushButton, Qt::LeftButton);
    EXPECT_EQ(parameters()->rowCount(), 0);
    QTest::mouseClick(ui().removeParam_pushButton, Qt::LeftButton);
    EXPECT_EQ(bridge.accesses.size(), 2);
}

TEST_F(AdvancedDialogTest, ARefreshReadsEveryCompleteRowBack) {
    QTest::mouseClick(ui().addParam_pushButton, Qt::LeftButton);
    bridge.answers["Algorithm name parameter name"] = {"42"};
    dialog->refresh_algoParam_tableWidget_items();
    EXPECT_EQ(parameters()->item(0, 2)->text(), "42");
    EXPECT_EQ(rowColour(0), QColor(Qt::white));
}

TEST_F(AdvancedDialogTest, ApplyWritesTheCheckedChannelsInTableOrderAfterAYes) {
    const std::vector<std::pair<QStringList, QString>> cases = {
        {QString::fromLatin1(AdvanceAlgoControlDialog::CHANNELS).split(','), "all"},
        {{"OZ", "FP1"}, "FP1,OZ"},
        {{}, ""},
    };
    for (const auto& [checked, written] : cases) {
        checkChannels(checked);
        bridge.accesses.clear();
        prompts.answers = {QMessageBox::Yes};
        QTest::mouseClick(ui().mentrix_applyChanges_pushButton, Qt::LeftButton);
        EXPECT_EQ(bridge.accesses, (QStringList{"mentrix targetChan " + written, "mentrix resetDatabase 1",
                                                "mentrix resetDatabase "}))
            << written.toStdString();
    }
    ASSERT_EQ(prompts.boxes.size(), 3u);
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompts.boxes[0].title, "Apply Changes");
    EXPECT_EQ(prompts.boxes[0].text,
              "All saved training data will be deleted! Are you sure to apply the changes?");
    EXPECT_EQ(prompts.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);

    // Anything but Yes writes nothing.
    bridge.accesses.clear();
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Cancel}) {
        prompts.answers = {answer};
        QTest::mouseClick(ui().mentrix_applyChanges_pushButton, Qt::LeftButton);
    }
    EXPECT_TRUE(bridge.accesses.isEmpty());
}

TEST_F(AdvancedDialogTest, TheReadSelectionChecksTheFirstChannelEachPartMatchesWhole) {
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"fp1,Oz", {"FP1", "OZ"}},
        {"F.", {"F7"}},
        {"all", QString::fromLatin1(AdvanceAlgoControlDialog::CHANNELS).split(',')},
        {"P", {}},          // whole names only
        {"[,FC6", {"FC6"}}, // a part that is no pattern matches nothing
        {"", {}},
    };
    for (const auto& [selection, checked] : cases) {
        bridge.answers["mentrix targetChan"] = {selection};
        QTest::mouseClick(ui().refreshButton, Qt::LeftButton);
        EXPECT_EQ(checkedChannels(), checked) << selection.toStdString();
    }
}

TEST_F(AdvancedDialogTest, TheResetIsReadBackInTheEventLoopUntilItEnds) {
    bridge.answers["mentrix resetDatabase"] = {"1", "1", "0"};
    int ticks = 0;
    QTimer live;
    QObject::connect(&live, &QTimer::timeout, [&] { ++ticks; });
    live.start(20);
    prompts.answers = {QMessageBox::Yes};
    QTest::mouseClick(ui().mentrix_applyChanges_pushButton, Qt::LeftButton);
    EXPECT_EQ(bridge.accesses.filter("resetDatabase").size(), 4) << "the write and three reads";
    // A tick at least in each of the two pauses, however late the thread
    // gets to run: a due timer fires with the pause's own.
    EXPECT_GE(ticks, 2) << "the event loop ran while it waited";
}

TEST_F(AdvancedDialogTest, AResetThatNeverEndsIsReadAtMostFiftyTimes) {
    bridge.answers["mentrix resetDatabase"] = std::deque<QString>(80, "1");
    prompts.answers = {QMessageBox::Yes};
    QTest::mouseClick(ui().mentrix_applyChanges_pushButton, Qt::LeftButton);
    EXPECT_EQ(bridge.accesses.filter("resetDatabase").size(), 1 + AdvanceAlgoControlDialog::RESET_READS);
}

// The bridge as it is: it has no access to the parameters, and the dialog
// says so rather than show failed reads as values.
using AdvancedDialogRefusedTest = ZuvTest::PanelFixture;

TEST_F(AdvancedDialogRefusedTest, WithoutAccessTheFieldsAreEmptyAndDisabledUnderTheReason) {
    AdvanceAlgoControlDialog dialog{window->engine(), nullptr, window->faciorSuite(), prompts};
    api.suiteCalls.clear();
    dialog.refreshAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
    Ui::advanceAlgoControlDialog& form = dialog.form();
    EXPECT_TRUE(form.noAccessLabel->isVisible());
    EXPECT_TRUE(form.noAccessLabel->text().contains("no access to these parameters"));
    for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString() << " shows no value";
    }
    QTableWidget* channels = form.mentrix_channelSelection_tableWidget;
    EXPECT_FALSE(channels->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{
             form.mentrix_applyChanges_pushButton, form.addParam_pushButton, form.removeParam_pushButton,
             form.algoParam_tableWidget, form.refreshButton})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(form.okButton->isEnabled());
    // The tabs, and their groups and keys, stay to be looked at.
    form.advanceConfigTabWidget->setCurrentWidget(form.mentrixTab);
    EXPECT_TRUE(channels->isVisible());
    EXPECT_EQ(channels->rowCount(), 16);
    EXPECT_TRUE(api.suiteCalls.empty()) << "nothing reaches the engine";
    QTest::mouseClick(form.okButton, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
