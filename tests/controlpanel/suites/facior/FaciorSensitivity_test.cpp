// The Facior tab's sensitivities against a scripted engine: the sliders'
// writes, the setters' modes, the sync with its bounded refusal, its reads
// that never invent a value and its zero writes that stop after one round,
// the advanced thresholds behind the bridge's parameter access, and the
// "Non-Vital" marks of optimization.

#include "FaciorTabFixture.h"

#include "controlpanel/bridge/ZuvEngineWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

const QString SENSITIVITY_REFUSED =
    "Unable to adjust sensitivity.  This detection was deactivated due to optimization settings.\nYou may "
    "re-enable the detection by returning to the Optimization dialog (from the Tool menu) and marking this "
    "detection as being Vital.";

// A bridge whose parameter access is recorded and answers `answer`.
class ParameterBridge : public ZuvEngineWidget {
public:
    using ZuvEngineWidget::ZuvEngineWidget;
    bool accessAlgorithmParameter(const QString& group, const QString& key, QString& value) override {
        accesses << QStringLiteral("%1 %2 %3").arg(group, key, value);
        if (!answer.isNull())
            value = answer;
        return !answer.isNull();
    }
    QStringList accesses;
    QString answer;
};

class FaciorSensitivityTest : public ZuvTest::FaciorTabFixture {
protected:
    void SetUp() override {
        FaciorTabFixture::SetUp();
        api.suiteCalls.clear();
    }
    // The engine's calls of one name, in order.
    std::vector<std::string> callsOf(const std::string& name) {
        std::vector<std::string> found;
        for (const std::string& call : api.suiteCalls) {
            if (call.rfind(name + " ", 0) == 0)
                found.push_back(call);
        }
        return found;
    }
    QSlider* slider(int expression) {
        switch (expression) {
        case ZE_FACIOR_BLINK:
            return ui().facior_blink_sensitivity_slider;
        case ZE_FACIOR_WINK_RIGHT:
            return ui().facior_wink_right_sensitivity_slider;
        case ZE_FACIOR_WINK_LEFT:
            return ui().facior_wink_left_sensitivity_slider;
        case ZE_FACIOR_HORIEYE:
            return ui().facior_horiEye_sensitivity_slider;
        case ZE_FACIOR_SMILE:
            return ui().facior_smile_sensitivity_slider;
        case ZE_FACIOR_CLENCH:
            return ui().facior_clench_sensitivity_slider;
        case ZE_FACIOR_EYEBROW:
            return ui().facior_eyebrow_sensitivity_slider;
        case ZE_FACIOR_FURROW:
            return ui().facior_furrow_sensitivity_slider;
        case ZE_FACIOR_LAUGH:
            return ui().facior_laugh_sensitivity_slider;
        case ZE_FACIOR_SMIRK_LEFT:
            return ui().facior_lsmirk_sensitivity_slider;
        default:
            return ui().facior_rsmirk_sensitivity_slider;
        }
    }
    bool refusalShown() { return overlay() == SENSITIVITY_REFUSED; }
};

TEST_F(FaciorSensitivityTest, EachSliderWritesItsExpressionsSensitivity) {
    const struct {
        QSlider* slider;
        int expression;
    } cases[] = {
        {ui().facior_blink_sensitivity_slider, 2},      {ui().facior_wink_left_sensitivity_slider, 4},
        {ui().facior_wink_right_sensitivity_slider, 8}, {ui().facior_horiEye_sensitivity_slider, 16},
        {ui().facior_eyebrow_sensitivity_slider, 32},   {ui().facior_furrow_sensitivity_slider, 64},
        {ui().facior_smile_sensitivity_slider, 128},    {ui().facior_clench_sensitivity_slider, 256},
        {ui().facior_laugh_sensitivity_slider, 512},    {ui().facior_lsmirk_sensitivity_slider, 1024},
        {ui().facior_rsmirk_sensitivity_slider, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        api.suiteCalls.clear();
        c.slider->setValue(600);
        EXPECT_EQ(api.suiteCalls, std::vector<std::string>{"faciorSetThreshold 0 " +
                                                           std::to_string(c.expression) + " 0 600"});
        EXPECT_EQ(api.faciorSensitivity[c.expression], 600);
    }
    EXPECT_TRUE(overlay().isEmpty());
}

TEST_F(FaciorSensitivityTest, TheModesChooseBetweenEngineAndSlider) {
    QSlider* blink = ui().facior_blink_sensitivity_slider;
    QSignalSpy moved(blink, &QSlider::valueChanged);
    facior().setBlinkSensitivity(600, SET_SLIDER_ONLY);
    EXPECT_EQ(blink->value(), 600);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_TRUE(api.suiteCalls.empty());

    facior().setBlinkSensitivity(700, SET_ENGINE_ONLY);
    EXPECT_EQ(blink->value(), 600);
    EXPECT_EQ(api.faciorSensitivity[ZE_FACIOR_BLINK], 700);

    facior().setSmileSensitivity(300, SET_ENGINE_AND_SLIDER);
    EXPECT_EQ(ui().facior_smile_sensitivity_slider->value(), 300);
    EXPECT_EQ(api.faciorSensitivity[ZE_FACIOR_SMILE], 300);
    EXPECT_EQ(moved.count(), 0);

    // There is no vertical-eye detection.
    api.suiteCalls.clear();
    facior().setVertEyeSensitivity(500, SET_ENGINE_AND_SLIDER);
    EXPECT_TRUE(api.suiteCalls.empty());
}

TEST_F(FaciorSensitivityTest, ASyncReadsTheSlidersAndLeavesZeroForTheFourOthers) {
    const int read[] = {ZE_FACIOR_BLINK, ZE_FACIOR_WINK_RIGHT, ZE_FACIOR_WINK_LEFT, ZE_FACIOR_HORIEYE,
                        ZE_FACIOR_SMILE, ZE_FACIOR_CLENCH,     ZE_FACIOR_EYEBROW};
    const int zeroed[] = {ZE_FACIOR_SMIRK_LEFT, ZE_FACIOR_SMIRK_RIGHT, ZE_FACIOR_FURROW, ZE_FACIOR_LAUGH};
    int value = 110;
    for (int expression : read)
        api.faciorSensitivity[expression] = value += 10;
    for (int expression : zeroed) {
        api.faciorSensitivity[expression] = 900;
        slider(expression)->setValue(800);
    }
    api.suiteCalls.clear();
    sendState(0, lowerFace(ZE_FACIOR_SMILE, 0.5f));
    ASSERT_GT(sampleCount(), 0);

    facior().syncWithEngine();
    for (int expression : read)
        EXPECT_EQ(slider(expression)->value(), api.faciorSensitivity[expression]) << expression;
    for (int expression : zeroed) {
        EXPECT_EQ(api.faciorSensitivity[expression], 0) << expression;
        EXPECT_EQ(slider(expression)->value(), 800) << expression;
    }
    EXPECT_EQ(callsOf("faciorSetThreshold"),
              (std::vector<std::string>{"faciorSetThreshold 0 1024 0 0", "faciorSetThreshold 0 2048 0 0",
                                        "faciorSetThreshold 0 64 0 0", "faciorSetThreshold 0 512 0 0"}));
    EXPECT_EQ(sampleCount(), 0);
    EXPECT_TRUE(overlay().isEmpty());
}

TEST_F(FaciorSensitivityTest, TheZeroWritesStopAfterOneRoundBetweenTwoPanels) {
    // Each write is announced to a remote client; a second panel there
    // answers with a sync of its own, which makes this one sync again.
    for (int expression : {ZE_FACIOR_SMIRK_LEFT, ZE_FACIOR_SMIRK_RIGHT, ZE_FACIOR_FURROW, ZE_FACIOR_LAUGH})
        api.faciorSensitivity[expression] = 500;
    QSignalSpy announced(&bridge(), &ZuvEngineWidget::internalStateChanged);
    facior().syncWithEngine();
    EXPECT_EQ(announced.count(), 4);
    facior().syncWithEngine();
    EXPECT_EQ(announced.count(), 4);
    EXPECT_EQ(callsOf("faciorSetThreshold").size(), 4u);
}

TEST_F(FaciorSensitivityTest, ARefusedWriteIsShownOnceAndTheSyncEnds) {
    for (int expression : {ZE_FACIOR_SMIRK_LEFT, ZE_FACIOR_SMIRK_RIGHT, ZE_FACIOR_FURROW, ZE_FACIOR_LAUGH})
        api.faciorSensitivity[expression] = 500;
    api.faciorSensitivity[ZE_FACIOR_BLINK] = 250;
    api.suiteCodes["faciorSetThreshold"] = 0x800;
    ui().facior_blink_sensitivity_slider->setValue(900);

    // The slider's write, then one sync whose four writes are refused too.
    EXPECT_EQ(callsOf("faciorSetThreshold").size(), 5u);
    EXPECT_TRUE(refusalShown());
    // The sync put the slider back where the engine has it.
    EXPECT_EQ(ui().facior_blink_sensitivity_slider->value(), 250);
    EXPECT_EQ(callsOf("faciorGetThreshold").size(), 11u);
}

TEST_F(FaciorSensitivityTest, WithoutAnEngineTheSyncEndsAndShowsTheRefusalOnce) {
    window->zuvEngineDisconnect();
    ASSERT_FALSE(api.isConnected());
    api.suiteCalls.clear();
    window->errorLabel()->hide();
    facior().syncWithEngine();
    EXPECT_EQ(callsOf("faciorSetThreshold").size(), 4u);
    EXPECT_TRUE(refusalShown());

    // From a slider: its refusal, then one sync.
    api.suiteCalls.clear();
    facior().setSmileSensitivity(400);
    EXPECT_EQ(callsOf("faciorSetThreshold").size(), 5u);
}

TEST_F(FaciorSensitivityTest, AFailedReadLeavesTheSlider) {
    api.faciorSensitivity[ZE_FACIOR_BLINK] = 100;
    facior().syncWithEngine();
    ASSERT_EQ(ui().facior_blink_sensitivity_slider->value(), 100);
    ui().facior_smile_sensitivity_slider->setValue(700);
    api.faciorSensitivity[ZE_FACIOR_BLINK] = 300;
    api.suiteCodes["faciorGetThreshold"] = 0x302;
    facior().syncWithEngine();
    EXPECT_EQ(ui().facior_blink_sensitivity_slider->value(), 100);
    EXPECT_EQ(ui().facior_smile_sensitivity_slider->value(), 700);
    facior().setBlinkGradient(1.5f);
    facior().setClenchMax(1.5f);
    EXPECT_EQ(ui().facior_blink_sensitivity_slider->value(), 100);
    EXPECT_EQ(ui().facior_clench_sensitivity_slider->value(), 0);

    api.suiteCodes.erase("faciorGetThreshold");
    facior().setBlinkGradient(1.5f);
    EXPECT_EQ(ui().facior_blink_sensitivity_slider->value(), 300);
}

TEST_F(FaciorSensitivityTest, AnAdvancedSetterWritesItsParameterAndRereadsItsExpressions) {
    ParameterBridge parameters(api, paths);
    facior().setEngineWidget(&parameters);
    api.faciorSensitivity[ZE_FACIOR_SMILE] = 420;
    api.suiteCalls.clear();

    facior().setSmileMax(3.5f);
    EXPECT_EQ(parameters.accesses, (QStringList{"smile slider_flag 0", "smile max_smile 3.5"}));
    EXPECT_EQ(api.suiteCalls, std::vector<std::string>{"faciorGetThreshold 0 128 0"});
    EXPECT_EQ(ui().facior_smile_sensitivity_slider->value(), 420);

    parameters.accesses.clear();
    api.suiteCalls.clear();
    facior().setWinkNoise(0.125f, SET_ENGINE_AND_SLIDER);
    EXPECT_EQ(parameters.accesses,
              (QStringList{"EyeDetections slider_flag 0", "EyeDetections noise_th 0.125"}));
    EXPECT_EQ(api.suiteCalls,
              (std::vector<std::string>{"faciorGetThreshold 0 8 0", "faciorGetThreshold 0 4 0"}));

    parameters.accesses.clear();
    api.suiteCalls.clear();
    facior().setHoriEyeTime(7.0f, SET_SLIDER_ONLY);
    EXPECT_TRUE(parameters.accesses.isEmpty());
    EXPECT_TRUE(api.suiteCalls.empty());
    facior().setEngineWidget(&bridge());
}

TEST_F(FaciorSensitivityTest, TheAdvancedGettersReadTheParameterAsANumber) {
    using Getter = float (FaciorSuiteWidget::*)();
    const struct {
        Getter get;
        const char* group;
        const char* key;
    } getters[] = {
        {&FaciorSuiteWidget::blinkGradient, "EyeDetections", "blink_grad_th"},
        {&FaciorSuiteWidget::blinkNoise, "EyeDetections", "noise_th"},
        {&FaciorSuiteWidget::blinkHeight, "EyeDetections", "blink_ht_th"},
        {&FaciorSuiteWidget::blinkCorr, "EyeDetections", "blink_corr_th"},
        {&FaciorSuiteWidget::blinkT, "EyeDetections", "blink_timeout"},
        {&FaciorSuiteWidget::blinkWh, "EyeDetections", "wh_thresh"},
        {&FaciorSuiteWidget::blinkWr, "EyeDetections", "wr_thresh"},
        {&FaciorSuiteWidget::winkNoise, "EyeDetections", "noise_th"},
        {&FaciorSuiteWidget::winkRatio, "EyeDetections", "wink_ratio_th"},
        {&FaciorSuiteWidget::winkCorr, "EyeDetections", "wink_corr_th"},
        {&FaciorSuiteWidget::winkHt, "EyeDetections", "wink_ht_th"},
        {&FaciorSuiteWidget::horiEyeGradient, "eyemovement", "H_gradient_th_norm"},
        {&FaciorSuiteWidget::horiEyeHeight, "eyemovement", "H_height_th_norm"},
        {&FaciorSuiteWidget::horiEyeCorr, "eyemovement", "H_corr_th_norm"},
        {&FaciorSuiteWidget::horiEyeTime, "eyemovement", "time_th"},
        {&FaciorSuiteWidget::horiEyeNoise, "eyemovement", "H_noise_th"},
        {&FaciorSuiteWidget::smileThreshold, "smile", "smile_th"},
        {&FaciorSuiteWidget::smileMax, "smile", "max_smile"},
        {&FaciorSuiteWidget::clenchThreshold, "smile", "clench_th"},
        {&FaciorSuiteWidget::clenchMax, "smile", "max_clench"},
        {&FaciorSuiteWidget::clenchFft, "smile", "clench_fft_th"},
        {&FaciorSuiteWidget::eyebrowNoiseThreshold, "eyebrow", "noise_th"},
        {&FaciorSuiteWidget::eyebrowNoiseMax, "eyebrow", "noise_max"},
    };
    // The window's bridge reaches no parameter: every getter gives 0.
    for (const auto& g : getters)
        EXPECT_EQ((facior().*g.get)(), 0.0f) << g.key;

    ParameterBridge parameters(api, paths);
    facior().setEngineWidget(&parameters);
    parameters.answer = "0.25";
    for (const auto& g : getters) {
        SCOPED_TRACE(g.key);
        parameters.accesses.clear();
        EXPECT_EQ((facior().*g.get)(), 0.25f);
        EXPECT_EQ(parameters.accesses, QStringList{QStringLiteral("%1 %2 ").arg(g.group, g.key)});
    }
    parameters.answer = "not a number";
    EXPECT_EQ(facior().clenchFft(), 0.0f);
    facior().setEngineWidget(&bridge());
}

// Each mark lies on its own slider's row, over the slider's right-hand part.
TEST_F(FaciorSensitivityTest, NonVitalMarksShowTheDetectionsThatOptimizationSwitchedOff) {
    const int all[] = {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
    const std::map<int, QSlider*> sliders = {
        {2, ui().facior_blink_sensitivity_slider},      {4, ui().facior_wink_left_sensitivity_slider},
        {8, ui().facior_wink_right_sensitivity_slider}, {16, ui().facior_horiEye_sensitivity_slider},
        {32, ui().facior_eyebrow_sensitivity_slider},   {64, ui().facior_furrow_sensitivity_slider},
        {128, ui().facior_smile_sensitivity_slider},    {256, ui().facior_clench_sensitivity_slider},
        {512, ui().facior_laugh_sensitivity_slider},    {1024, ui().facior_lsmirk_sensitivity_slider},
        {2048, ui().facior_rsmirk_sensitivity_slider}};
    for (int expression : all) {
        SCOPED_TRACE(expression);
        QLabel* mark = facior().nonVitalOverlay(expression);
        ASSERT_NE(mark, nullptr);
        const QSlider* slider = sliders.at(expression);
        EXPECT_EQ(mark->parent(), slider->parent());
        EXPECT_EQ(mark->text(), "Non-Vital");
        EXPECT_EQ(mark->size(), QSize(60, 20));
        EXPECT_LE(std::abs(mark->geometry().center().y() - slider->geometry().center().y()), 1);
        EXPECT_GT(mark->x(), slider->x());
        EXPECT_LT(mark->geometry().right(), slider->geometry().right());
        EXPECT_TRUE(mark->isHidden());
        EXPECT_TRUE(mark->toolTip().startsWith("This detection has been marked as Non-Vital"));
    }
    // On the page's board of sliders, where smile's mark once sat on Raise
    // Brow's row, the marks keep their column.
    EXPECT_EQ(facior().nonVitalOverlay(128)->x(), 645);
    EXPECT_NE(facior().nonVitalOverlay(128)->y(), facior().nonVitalOverlay(32)->y());
    EXPECT_EQ(facior().nonVitalOverlay(1), nullptr);

    api.optimization.enabled = true;
    api.optimization.faciorVitalBits = ZE_FACIOR_BLINK | ZE_FACIOR_SMILE | ZE_FACIOR_CLENCH;
    facior().updateOptimizationOverlays();
    for (int expression : all) {
        const bool vital = expression == 2 || expression == 128 || expression == 256;
        EXPECT_EQ(facior().nonVitalOverlay(expression)->isHidden(), vital) << expression;
    }

    showActive();
    ui().algorithmTabWidget->setEnabled(true);
    ui().algorithmTabWidget->setTabEnabled(ZuvionControlPanel::FACIOR_PAGE, true);
    ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
    QTest::qWait(50);
    EXPECT_TRUE(keepScreenshot("facior_non_vital"));

    api.optimization.enabled = false;
    facior().updateOptimizationOverlays();
    for (int expression : all)
        EXPECT_TRUE(facior().nonVitalOverlay(expression)->isHidden()) << expression;

    // A question that fails counts as off.
    api.optimization.enabled = true;
    facior().updateOptimizationOverlays();
    api.suiteCodes["optimizationIsEnabled"] = 0x500;
    facior().updateOptimizationOverlays();
    for (int expression : all)
        EXPECT_TRUE(facior().nonVitalOverlay(expression)->isHidden()) << expression;
}

// A mark never hides its slider's handle: it moves to the other half of the
// groove while the handle is in the right one, whether the user moved the
// slider or the panel read its value from the engine.
TEST_F(FaciorSensitivityTest, ANonVitalMarkLeavesItsSlidersHandleInSight) {
    api.optimization.enabled = true;
    api.optimization.faciorVitalBits = ZE_FACIOR_BLINK;
    facior().updateOptimizationOverlays();
    QSlider* smile = ui().facior_smile_sensitivity_slider;
    QLabel* mark = facior().nonVitalOverlay(ZE_FACIOR_SMILE);
    ASSERT_FALSE(mark->isHidden());
    // The handle's place, as the slider's style draws it.
    const auto handle = [smile] {
        const int length = smile->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, smile);
        const int at = QStyle::sliderPositionFromValue(smile->minimum(), smile->maximum(), smile->value(),
                                                       smile->width() - length);
        return QRect(smile->x() + at, smile->y(), length, smile->height());
    };
    const int range = smile->maximum() - smile->minimum();
    for (int value : {smile->minimum(), smile->minimum() + range / 2, smile->minimum() + range * 3 / 4,
                      smile->maximum()}) {
        SCOPED_TRACE(value);
        smile->setValue(value); // the user's move
        EXPECT_FALSE(mark->geometry().intersects(handle()));
        smile->setValue(smile->minimum());
        api.faciorSensitivity[ZE_FACIOR_SMILE] = value; // the engine's value, read quietly
        facior().syncWithEngine();
        ASSERT_EQ(smile->value(), value);
        EXPECT_FALSE(mark->geometry().intersects(handle()));
        EXPECT_LE(std::abs(mark->geometry().center().y() - smile->geometry().center().y()), 1);
    }
    showActive();
    ui().algorithmTabWidget->setCurrentIndex(ZuvionControlPanel::FACIOR_PAGE);
    QTest::qWait(50);
    EXPECT_TRUE(keepScreenshot("facior_non_vital_smile_high"));
}

} // namespace
