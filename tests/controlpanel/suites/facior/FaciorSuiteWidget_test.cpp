// The Facior tab's live display and key fields, driven through the main
// window's form: the chart it sets up and the nine traces it draws from each
// state and every 100 ms, whose states it takes, the ZuvKey evaluation and
// the orange key fields, the traces the sensitivity sliders highlight, and
// the key fields that follow the mapping model and the key dialog.

#include "FaciorTabFixture.h"

#include "controlpanel/suites/zuvkey/ZuvKeyFile.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "controlpanel/suites/zuvkey/dialog/KeySimulationConfigureDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>

#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

using namespace Zuvion;
using namespace Zuvion::ZuvKey;

namespace {

const QVector<double> NEUTRAL_TRACES = {70, 60, 50, 29, 22, 43, 36, 11, 1};
const QString ORANGE = FaciorSuiteWidget::KEY_FIELD_FIRED;
const QString WHITE = FaciorSuiteWidget::KEY_FIELD_NORMAL;

class FaciorTabTest : public ZuvTest::FaciorTabFixture {
protected:
    QLineEdit* const* keyFields() {
        fields[0] = ui().BlinkLineEdit;
        fields[1] = ui().LeftWinkLineEdit;
        fields[2] = ui().RightWinkLineEdit;
        fields[3] = ui().RaiseBrowLineEdit;
        fields[4] = ui().HoriEyeLineEdit;
        fields[5] = ui().SmileLineEdit;
        fields[6] = ui().ClenchLineEdit;
        return fields;
    }
    // The fields whose style is orange.
    QStringList orangeFields() {
        QStringList names;
        QLineEdit* const* all = keyFields();
        for (int i = 0; i < 7; ++i) {
            if (all[i]->styleSheet() == ORANGE)
                names << all[i]->objectName();
        }
        return names;
    }
    // A mapping of headset 0 that types `keys` while the condition holds.
    void addMapping(int actionType, const QString& keys, int rule = ZuvActionRule::Equal,
                    QVariant threshold = QVariant()) {
        ZuvMapping mapping;
        mapping.keys = keys;
        ZuvStateCondition condition(actionType);
        condition.rule.setRule(rule);
        if (threshold.isValid())
            condition.threshold = threshold;
        mapping.addCondition(condition);
        window->zuvKeyModel()->addMapping(mapping);
    }
    // A key dialog that types `keys` and presses OK, or Cancel when empty.
    void answerKeyDialogWith(const QString& keys) {
        facior().setKeyDialogOpener(KeySimulationDialogOpener([this, keys](KeySimulationConfigureDialog& d) {
            ++dialogsRun;
            d.show();
            auto* field = d.findChild<QLineEdit*>("keystrokes_lineEdit");
            field->clear();
            QTest::keyClicks(field, keys);
            QTest::mouseClick(d.findChild<QPushButton*>(keys.isEmpty() ? "cancelButton" : "okButton"),
                              Qt::LeftButton);
            return d.result();
        }));
    }

    QLineEdit* fields[7] = {};
    int dialogsRun = 0;
};

TEST_F(FaciorTabTest, SetsUpTheChartTheTimerAndTheHiddenWidgets) {
    QwtPlot* plot = ui().faciorPlot;
    EXPECT_EQ(chart().plot(), plot);
    EXPECT_EQ(chart().title(), "Facior Chart");
    EXPECT_EQ(chart().timeSpan(), 10.0);
    EXPECT_EQ(chart().guideLineCount(), 0);
    ASSERT_EQ(chart().curveCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(chart().curve(i)->pen().color(), QColor(116, 111, 71)) << i;
        EXPECT_EQ(chart().curve(i)->pen().width(), 2) << i;
        EXPECT_EQ(chart().curve(i)->style(), QwtPlotCurve::Steps) << i;
    }
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).lowerBound(), 0.0);
    EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), 75.0);
    EXPECT_FALSE(plot->axisEnabled(QwtPlot::yLeft));
    EXPECT_FALSE(plot->axisEnabled(QwtPlot::xBottom));
    EXPECT_EQ(plot->canvasBackground().color(), QColor(Qt::white));
    EXPECT_TRUE(plot->isHidden());
    EXPECT_TRUE(ui().facior_trianingTab->isHidden());
    EXPECT_EQ(facior().plotRefreshTimer()->interval(), 100);
}

TEST_F(FaciorTabTest, TracesFollowTheExpressionsOfAState) {
    const struct {
        const char* what;
        ZuvState state;
        QVector<double> traces;
    } cases[] = {
        {"neutral", faciorState(), NEUTRAL_TRACES},
        {"blink",
         [] {
             ZuvState s = faciorState();
             ZS_FaciorSetBothEyelids(&s, 1.0f);
             return s;
         }(),
         {73, 60, 50, 29, 22, 43, 36, 11, 1}},
        {"left wink and looking left",
         [] {
             ZuvState s = faciorState();
             ZS_FaciorSetLeftWink(&s);
             ZS_FaciorSetLookingLeft(&s);
             return s;
         }(),
         {70, 57, 47, 29, 22, 43, 36, 11, 1}},
        {"right wink and looking right",
         [] {
             ZuvState s = faciorState();
             ZS_FaciorSetRightWink(&s);
             ZS_FaciorSetLookingRight(&s);
             return s;
         }(),
         {70, 63, 53, 29, 22, 43, 36, 11, 1}},
        {"smile 1.0", lowerFace(ZE_FACIOR_SMILE, 1.0f), {70, 60, 50, 33, 22, 43, 36, 11, 1}},
        {"clench 0.5", lowerFace(ZE_FACIOR_CLENCH, 0.5f), {70, 60, 50, 29, 24, 43, 36, 11, 1}},
        {"raise brow 0.25", upperFace(ZE_FACIOR_EYEBROW, 0.25f), {70, 60, 50, 29, 22, 44, 36, 11, 1}},
        {"furrow 0.75", upperFace(ZE_FACIOR_FURROW, 0.75f), {70, 60, 50, 29, 22, 43, 39, 11, 1}},
        {"left smirk 0.5", lowerFace(ZE_FACIOR_SMIRK_LEFT, 0.5f), {70, 60, 50, 29, 22, 43, 36, 9, 1}},
        {"right smirk 1.0", lowerFace(ZE_FACIOR_SMIRK_RIGHT, 1.0f), {70, 60, 50, 29, 22, 43, 36, 15, 1}},
        {"laugh 0.5", lowerFace(ZE_FACIOR_LAUGH, 0.5f), {70, 60, 50, 29, 22, 43, 36, 11, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FaciorSuiteWidget::traceValues(c.state), c.traces);
        // The tab draws the same from the state it is sent (the bridge passes
        // on states whose Facior part changed, so not the first).
        if (&c == &cases[0])
            continue;
        const int before = sampleCount();
        sendState(0, c.state);
        ASSERT_EQ(sampleCount(), before + 1);
        EXPECT_EQ(newestSample(), c.traces);
    }
}

TEST_F(FaciorTabTest, TakesOnlyTheSelectedUsersStates) {
    plugInHeadset(1);
    QComboBox* headsets = ui().headsetSelect_ComboBox;
    headsets->setCurrentIndex(headsets->findText("0"));
    pump();
    ASSERT_EQ(window->selectedHeadset(), 0);
    addMapping(ZuvAction::Smile, "s", ZuvActionRule::GreaterThan, 0.1);
    window->zuvKeyModel()->mapping(0)->playerNum = 1;
    QSignalSpy faciorStates(&bridge(), &ZuvEngineWidget::FaciorZuvStateChanged);

    sendState(1, lowerFace(ZE_FACIOR_SMILE, 0.8f));
    ASSERT_EQ(faciorStates.count(), 1);
    EXPECT_EQ(facior().lastZuvState().lowerFaceType, 0);
    EXPECT_EQ(sampleCount(), 0);
    EXPECT_EQ(face().shownImage(FaciorStaticAnimation::MOUTH), "BG_mouth_neutral.png");
    EXPECT_TRUE(orangeFields().isEmpty());
    EXPECT_TRUE(keys->records().empty());

    facior().onFaciorZuvStateChanged(0, nullptr);
    EXPECT_EQ(sampleCount(), 0);

    // (The bridge passes on a Facior part that differs from the last one.)
    sendState(0, lowerFace(ZE_FACIOR_SMILE, 0.7f));
    EXPECT_EQ(facior().lastZuvState().lowerFaceType, ZE_FACIOR_SMILE);
    EXPECT_EQ(sampleCount(), 1);
    EXPECT_EQ(face().shownImage(FaciorStaticAnimation::MOUTH), "BG_mouth_bigSmile.png");
    // Headset 1's mapping does not fire on headset 0's state.
    EXPECT_TRUE(orangeFields().isEmpty());
}

TEST_F(FaciorTabTest, TheChartMovesEvery100MsWithTheLastStateAndStopsDuringTraining) {
    // With no state yet, the neutral values, at the clock's seconds.
    facior().plotRefreshTimer()->start();
    clock.advanceMs(100);
    ASSERT_TRUE(ZuvTest::runEventsUntil([this] { return sampleCount() >= 2; }));
    EXPECT_EQ(newestSample(), NEUTRAL_TRACES);
    facior().plotRefreshTimer()->stop();

    sendState(0, upperFace(ZE_FACIOR_EYEBROW, 0.25f));
    const int afterState = sampleCount();
    const double stateTime = chart().sampleTimes().last();
    clock.advanceMs(100);
    tick();
    ASSERT_EQ(sampleCount(), afterState + 1);
    EXPECT_EQ(newestSample()[5], 44.0);
    EXPECT_DOUBLE_EQ(chart().sampleTimes().last() - stateTime, 0.1);

    // A training freezes it; the first sample after it leaves a gap.
    api.faciorTrainingTime = 8000;
    ui().faciorTrainingSelect_comboBox->setCurrentText("Smile");
    QTest::mouseClick(ui().faciorStartTrainingButton, Qt::LeftButton);
    ASSERT_TRUE(facior().isTrainingActive());
    const double lastTime = chart().sampleTimes().last();
    const int frozen = sampleCount();
    clock.advanceMs(3000);
    tick();
    sendState(0, lowerFace(ZE_FACIOR_CLENCH, 1.0f));
    EXPECT_EQ(sampleCount(), frozen);
    EXPECT_EQ(face().shownImage(FaciorStaticAnimation::MOUTH), "BG_mouth_smile.png");
    // ... though ZuvKey still sees the states.
    EXPECT_EQ(facior().lastZuvState().lowerFaceType, ZE_FACIOR_CLENCH);

    facior().afterTraining();
    tick();
    ASSERT_EQ(sampleCount(), frozen + 1);
    EXPECT_GE(chart().sampleTimes().last() - lastTime, 3.0);
    EXPECT_EQ(newestSample()[4], 26.0);
}

TEST_F(FaciorTabTest, OnlyTheFieldsOfMappingsThatFiredTurnOrangeUntilTheNextState) {
    addMapping(ZuvAction::Smile, "s", ZuvActionRule::GreaterThan, 0.3);
    addMapping(ZuvAction::Blink, "b");
    addMapping(ZuvAction::LookRight, "r");
    addMapping(ZuvAction::Furrow, "f", ZuvActionRule::GreaterThan, 0.1);

    ZuvState smileAndRight = lowerFace(ZE_FACIOR_SMILE, 0.6f);
    ZS_FaciorSetLookingRight(&smileAndRight);
    sendState(0, smileAndRight);
    EXPECT_EQ(orangeFields(), (QStringList{"HoriEyeLineEdit", "SmileLineEdit"}));
    // The key thread types them.
    EXPECT_TRUE(keys->waitForRecords(1, 20000));

    sendState(0, upperFace(ZE_FACIOR_FURROW, 0.5f));
    // Furrow fired, but has no field; the others went white before it.
    EXPECT_TRUE(orangeFields().isEmpty());
    QLineEdit* const* all = keyFields();
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(all[i]->styleSheet(), WHITE) << all[i]->objectName().toStdString();

    ZuvState blink = faciorState();
    ZS_FaciorSetBothEyelids(&blink, 1.0f);
    sendState(0, blink);
    EXPECT_EQ(orangeFields(), QStringList{"BlinkLineEdit"});
}

TEST_F(FaciorTabTest, ASliderThatIsMovedHighlightsItsTrace) {
    const struct {
        QSlider* slider;
        int trace;
    } cases[] = {{ui().facior_blink_sensitivity_slider, 0},   {ui().facior_wink_right_sensitivity_slider, 1},
                 {ui().facior_horiEye_sensitivity_slider, 2}, {ui().facior_smile_sensitivity_slider, 3},
                 {ui().facior_clench_sensitivity_slider, 4},  {ui().facior_eyebrow_sensitivity_slider, 5},
                 {ui().facior_furrow_sensitivity_slider, 6},  {ui().facior_lsmirk_sensitivity_slider, 7},
                 {ui().facior_laugh_sensitivity_slider, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider->objectName().toStdString());
        c.slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(chart().curve(i)->pen().color(), i == c.trace ? QColor(Qt::blue) : QColor(116, 111, 71))
                << i;
            EXPECT_EQ(chart().curve(i)->pen().width(), 2);
        }
    }
    facior().onFacorSliderActivated(9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(chart().curve(i)->pen().color(), QColor(116, 111, 71)) << i;
}

TEST_F(FaciorTabTest, AKeyButtonEditsTheSelectedUsersMappingThroughTheDialog) {
    answerKeyDialogWith("abc");
    QTest::mouseClick(ui().HoriEyeButton, Qt::LeftButton);
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_EQ(ui().HoriEyeLineEdit->text(), "abc");
    ZuvMappingModel& model = *window->zuvKeyModel();
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.mapping(0)->playerNum, 0);
    EXPECT_TRUE(model.mapping(0)->isForAction(ZuvAction::LookLeft));
    EXPECT_EQ(model.mapping(0)->keys, "abc");

    // Looking right edits the same mapping; cancelling changes nothing.
    answerKeyDialogWith(QString());
    EXPECT_EQ(facior().configureExpressionKeys(ZuvAction::LookRight), model.mapping(0));
    EXPECT_EQ(model.mapping(0)->keys, "abc");
    EXPECT_EQ(ui().HoriEyeLineEdit->text(), "abc");

    // Cancelling for a type without a mapping still leaves the one made.
    QTest::mouseClick(ui().ClenchButton, Qt::LeftButton);
    ASSERT_EQ(model.count(), 2);
    EXPECT_TRUE(model.mapping(1)->isForAction(ZuvAction::Clench));
    EXPECT_TRUE(model.mapping(1)->keys.isEmpty());
    EXPECT_TRUE(ui().ClenchLineEdit->text().isEmpty());

    // A type without a field opens nothing.
    const int run = dialogsRun;
    EXPECT_EQ(facior().configureExpressionKeys(ZuvAction::Laugh), nullptr);
    EXPECT_EQ(dialogsRun, run);
    EXPECT_EQ(model.count(), 2);
}

TEST_F(FaciorTabTest, ALoadedKeyMapFillsTheFieldsTheLastMappingOfATypeWinning) {
    ZuvMappingModel saved;
    const auto add = [&saved](int actionType, const QString& keys) {
        ZuvMapping mapping;
        mapping.keys = keys;
        mapping.addCondition(ZuvStateCondition(actionType));
        saved.addMapping(mapping);
    };
    add(ZuvAction::LookRight, "r");
    add(ZuvAction::Smile, "first");
    add(ZuvAction::Smile, "second");
    add(ZuvAction::Furrow, "f");
    add(ZuvAction::Blink, "b");
    saved.addMapping(ZuvMapping()); // no condition
    const QString path = QString::fromStdString((data.path() / "keys.zkm").string());
    ASSERT_TRUE(saveZuvKeyFile(path, &saved));
    ui().ClenchLineEdit->setText("old");

    files.names.push_back(path);
    window->on_actionLoad_ZuvKey();
    EXPECT_EQ(ui().HoriEyeLineEdit->text(), "r");
    EXPECT_EQ(ui().SmileLineEdit->text(), "second");
    EXPECT_EQ(ui().BlinkLineEdit->text(), "b");
    EXPECT_TRUE(ui().ClenchLineEdit->text().isEmpty());
    EXPECT_TRUE(ui().RaiseBrowLineEdit->text().isEmpty());
}

TEST_F(FaciorTabTest, ClearingTheModelEmptiesTheFieldsAndTheHiddenWordSwitchesTheUpperFace) {
    QLineEdit* const* all = keyFields();
    for (int i = 0; i < 7; ++i)
        all[i]->setText("k");
    window->on_actionClear_All_ZuvKeys_triggerd();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(all[i]->text().isEmpty()) << all[i]->objectName().toStdString();
    EXPECT_FALSE(face().usesAlternateUpperFace());

    ui().HoriEyeLineEdit->setText("q");
    ui().BlinkLineEdit->setText("o");
    ui().LeftWinkLineEdit->setText("r");
    ui().RightWinkLineEdit->setText("a");
    ui().RaiseBrowLineEdit->setText("x");
    ui().SmileLineEdit->setText("anything");
    window->on_actionClear_All_ZuvKeys_triggerd();
    EXPECT_TRUE(face().usesAlternateUpperFace());
    sendState(0, lowerFace(ZE_FACIOR_SMILE, 0.3f));
    EXPECT_EQ(face().shownImage(FaciorStaticAnimation::UPPER_FACE), "BG_upperface_qorax.png");
    // From then on: another clear does not switch it back.
    window->on_actionClear_All_ZuvKeys_triggerd();
    EXPECT_TRUE(face().usesAlternateUpperFace());
}

TEST_F(FaciorTabTest, HighlightingAnActionWithoutAFieldChangesNothing) {
    facior().highlightKeyEdit(ZuvAction::Smile, true);
    EXPECT_EQ(orangeFields(), QStringList{"SmileLineEdit"});
    facior().highlightKeyEdit(ZuvAction::Furrow, true);
    EXPECT_EQ(orangeFields(), QStringList{"SmileLineEdit"});
    facior().highlightKeyEdit(ZuvAction::LookRight, true);
    EXPECT_EQ(orangeFields(), (QStringList{"HoriEyeLineEdit", "SmileLineEdit"}));
    facior().highlightKeyEdit(ZuvAction::Smile, false);
    EXPECT_EQ(ui().SmileLineEdit->styleSheet(), WHITE);
}

TEST_F(FaciorTabTest, ScreenshotOfTheFaceTheTracesAndAFiredKeyField) {
    addMapping(ZuvAction::Smile, "s", ZuvActionRule::GreaterThan, 0.3);
    answerKeyDialogWith("s");
    facior().configureExpressionKeys(ZuvAction::Smile);
    showActive();
    ui().algorithmTabWidget->setEnabled(true);
    ui().algorithmTabWidget->setTabEnabled(ZuvionControlPanel::FACIOR_PAGE, true);
    ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
    ui().faciorPlot->show();
    ui().faciorPlot->resize(600, 300);

    // Ten seconds of expressions, one state every 250 ms.
    for (int step = 0; step < 40; ++step) {
        ZuvState state = faciorState();
        switch (step / 5 % 8) {
        case 1:
            ZS_FaciorSetBothEyelids(&state, 1.0f);
            break;
        case 2:
            ZS_FaciorSetLeftWink(&state);
            break;
        case 3:
            ZS_FaciorSetLookingRight(&state);
            break;
        case 4:
            state = lowerFace(ZE_FACIOR_SMILE, 0.4f + 0.1f * (step % 5));
            break;
        case 5:
            state = upperFace(ZE_FACIOR_EYEBROW, 0.8f);
            break;
        case 6:
            state = lowerFace(ZE_FACIOR_SMIRK_RIGHT, 0.9f);
            break;
        case 7:
            state = lowerFace(ZE_FACIOR_CLENCH, 0.7f);
            break;
        default:
            break;
        }
        clock.advanceMs(250);
        sendState(0, state);
    }
    sendState(0, lowerFace(ZE_FACIOR_SMILE, 0.9f));
    ASSERT_EQ(orangeFields(), QStringList{"SmileLineEdit"});
    QTest::qWait(100);
    EXPECT_TRUE(keepScreenshot("facior_tab"));
    // White, the traces' colour and the frame at least.
    EXPECT_TRUE(keepWidgetPicture(ui().faciorPlot, "facior_chart", 3));
    // The traces are drawn in their colour on the white canvas.
    const QImage canvas = ui().faciorPlot->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int traced = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            traced += canvas.pixel(x, y) == QColor(116, 111, 71).rgb();
    EXPECT_GT(traced, 500);
}

} // namespace
