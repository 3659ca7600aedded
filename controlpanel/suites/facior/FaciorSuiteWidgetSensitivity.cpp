// The Facior tab's sensitivity sliders, the advanced thresholds and the
// "Non-Vital" marks of optimization.

#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/charts/EnhancedRealTimeChart.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <vector>

namespace Zuvion {

namespace {

using Form = Ui::ZuvionControlPanelClass;

struct SensitivitySlider {
    int expression;
    QSlider* Form::*slider;
};
constexpr SensitivitySlider SENSITIVITY_SLIDERS[] = {
    {ZE_FACIOR_BLINK, &Form::facior_blink_sensitivity_slider},
    {ZE_FACIOR_WINK_RIGHT, &Form::facior_wink_right_sensitivity_slider},
    {ZE_FACIOR_WINK_LEFT, &Form::facior_wink_left_sensitivity_slider},
    {ZE_FACIOR_HORIEYE, &Form::facior_horiEye_sensitivity_slider},
    {ZE_FACIOR_SMILE, &Form::facior_smile_sensitivity_slider},
    {ZE_FACIOR_CLENCH, &Form::facior_clench_sensitivity_slider},
    {ZE_FACIOR_SMIRK_LEFT, &Form::facior_lsmirk_sensitivity_slider},
    {ZE_FACIOR_SMIRK_RIGHT, &Form::facior_rsmirk_sensitivity_slider},
    {ZE_FACIOR_EYEBROW, &Form::facior_eyebrow_sensitivity_slider},
    {ZE_FACIOR_FURROW, &Form::facior_furrow_sensitivity_slider},
    {ZE_FACIOR_LAUGH, &Form::facior_laugh_sensitivity_slider},
};

const char* const SENSITIVITY_REFUSED =
    "Unable to adjust sensitivity.  This detection was deactivated due to optimization settings.\nYou may "
    "re-enable the detection by returning to the Optimization dialog (from the Tool menu) and marking this "
    "detection as being Vital.";

// An advanced threshold: its parameter, and the expressions whose
// sensitivities are read back into their sliders after a write.
struct Threshold {
    const char* group;
    const char* key;
    std::vector<int> reread;
};
const char* const EYES = "EyeDetections";
const char* const EYE_MOVEMENT = "eyemovement";
const char* const SMILE = "smile";
const char* const EYEBROW = "eyebrow";
const std::vector<int> BLINK = {ZE_FACIOR_BLINK};
const std::vector<int> WINKS = {ZE_FACIOR_WINK_RIGHT, ZE_FACIOR_WINK_LEFT};
const std::vector<int> HORIEYE = {ZE_FACIOR_HORIEYE};

enum ThresholdId : int {
    BLINK_GRADIENT,
    BLINK_NOISE,
    BLINK_HEIGHT,
    BLINK_CORR,
    BLINK_T,
    BLINK_WH,
    BLINK_WR,
    WINK_NOISE,
    WINK_RATIO,
    WINK_CORR,
    WINK_HT,
    HORI_EYE_GRADIENT,
    HORI_EYE_HEIGHT,
    HORI_EYE_CORR,
    HORI_EYE_TIME,
    HORI_EYE_NOISE,
    SMILE_THRESHOLD,
    SMILE_MAX,
    CLENCH_THRESHOLD,
    CLENCH_MAX,
    CLENCH_FFT,
    EYEBROW_NOISE_THRESHOLD,
    EYEBROW_NOISE_MAX,
};

// In the order of ThresholdId.
const Threshold THRESHOLDS[] = {
    {EYES, "blink_grad_th", BLINK},
    {EYES, "noise_th", BLINK},
    {EYES, "blink_ht_th", BLINK},
    {EYES, "blink_corr_th", BLINK},
    {EYES, "blink_timeout", BLINK},
    {EYES, "wh_thresh", BLINK},
    {EYES, "wr_thresh", BLINK},
    {EYES, "noise_th", WINKS},
    {EYES, "wink_ratio_th", WINKS},
    {EYES, "wink_corr_th", WINKS},
    {EYES, "wink_ht_th", WINKS},
    {EYE_MOVEMENT, "H_gradient_th_norm", HORIEYE},
    {EYE_MOVEMENT, "H_height_th_norm", HORIEYE},
    {EYE_MOVEMENT, "H_corr_th_norm", HORIEYE},
    {EYE_MOVEMENT, "time_th", HORIEYE},
    {EYE_MOVEMENT, "H_noise_th", HORIEYE},
    {SMILE, "smile_th", {ZE_FACIOR_SMILE}},
    {SMILE, "max_smile", {ZE_FACIOR_SMILE}},
    {SMILE, "clench_th", {ZE_FACIOR_CLENCH}},
    {SMILE, "max_clench", {ZE_FACIOR_CLENCH}},
    {SMILE, "clench_fft_th", {ZE_FACIOR_CLENCH}},
    {EYEBROW, "noise_th", {ZE_FACIOR_EYEBROW}},
    {EYEBROW, "noise_max", {ZE_FACIOR_EYEBROW}},
};

// What a sync reads into the sliders, and what it makes 0 in the engine
// (leaving their sliders alone), in the order of the sync.
constexpr int SYNC_READ_FIRST[] = {ZE_FACIOR_BLINK,   ZE_FACIOR_WINK_RIGHT, ZE_FACIOR_WINK_LEFT,
                                   ZE_FACIOR_HORIEYE, ZE_FACIOR_SMILE,      ZE_FACIOR_CLENCH};
constexpr int SYNC_ZERO_FIRST[] = {ZE_FACIOR_SMIRK_LEFT, ZE_FACIOR_SMIRK_RIGHT};
constexpr int SYNC_READ_THEN = ZE_FACIOR_EYEBROW;
constexpr int SYNC_ZERO_THEN[] = {ZE_FACIOR_FURROW, ZE_FACIOR_LAUGH};

bool writesEngine(SetMode_t mode) {
    return mode == SET_ENGINE_ONLY || mode == SET_ENGINE_AND_SLIDER;
}
bool movesSlider(SetMode_t mode) {
    return mode == SET_SLIDER_ONLY || mode == SET_ENGINE_AND_SLIDER;
}

} // namespace

// ---- sensitivities ----

QSlider* FaciorSuiteWidget::sensitivitySlider(int expression) const {
    for (const SensitivitySlider& row : SENSITIVITY_SLIDERS) {
        if (row.expression == expression)
            return ui->*row.slider;
    }
    return nullptr;
}

bool FaciorSuiteWidget::readSensitivity(int expression, int& value) {
    return engineWidget &&
           engineWidget->faciorGetThreshold(selectedUser(), expression, ZE_FACIOR_SENSITIVITY, &value);
}

bool FaciorSuiteWidget::writeSensitivity(int expression, int value) {
    return engineWidget &&
           engineWidget->faciorSetThreshold(selectedUser(), expression, ZE_FACIOR_SENSITIVITY, value);
}

void FaciorSuiteWidget::applySensitivity(int expression, int value, SetMode_t mode) {
    if (writesEngine(mode) && !writeSensitivity(expression, value))
        showSensitivityError();
    if (movesSlider(mode))
        setSliderQuietly(expression, value);
}

void FaciorSuiteWidget::setSliderQuietly(int expression, int value) {
    QSlider* slider = sensitivitySlider(expression);
    {
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
    // Its signals were blocked: the mark follows the handle from here.
    placeNonVitalMark(expression);
}

void FaciorSuiteWidget::reloadSlider(int expression) {
    int value = 0;
    if (readSensitivity(expression, value))
        setSliderQuietly(expression, value);
}

void FaciorSuiteWidget::zeroSensitivity(int expression) {
    // Each write is announced to a remote client; a peer that syncs in
    // answer must not make this panel write again, or the two never stop.
    int value = 0;
    if (readSensitivity(expression, value) && value == 0)
        return;
    if (!writeSensitivity(expression, 0))
        showSensitivityError();
}

#define ZUV_FACIOR_SENSITIVITY(Setter, expression)                                                           \
    void FaciorSuiteWidget::Setter(int value, SetMode_t mode) {                                              \
        applySensitivity(expression, value, mode);                                                           \
    }

ZUV_FACIOR_SENSITIVITY(setBlinkSensitivity, ZE_FACIOR_BLINK)
ZUV_FACIOR_SENSITIVITY(setRightWinkSensitivity, ZE_FACIOR_WINK_RIGHT)
ZUV_FACIOR_SENSITIVITY(setLeftWinkSensitivity, ZE_FACIOR_WINK_LEFT)
ZUV_FACIOR_SENSITIVITY(setHoriEyeSensitivity, ZE_FACIOR_HORIEYE)
ZUV_FACIOR_SENSITIVITY(setSmileSensitivity, ZE_FACIOR_SMILE)
ZUV_FACIOR_SENSITIVITY(setClenchSensitivity, ZE_FACIOR_CLENCH)
ZUV_FACIOR_SENSITIVITY(setLeftSmirkSensitivity, ZE_FACIOR_SMIRK_LEFT)
ZUV_FACIOR_SENSITIVITY(setRightSmirkSensitivity, ZE_FACIOR_SMIRK_RIGHT)
ZUV_FACIOR_SENSITIVITY(setEyebrowSensitivity, ZE_FACIOR_EYEBROW)
ZUV_FACIOR_SENSITIVITY(setFurrowSensitivity, ZE_FACIOR_FURROW)
ZUV_FACIOR_SENSITIVITY(setLaughSensitivity, ZE_FACIOR_LAUGH)

#undef ZUV_FACIOR_SENSITIVITY

// There is no vertical-eye detection to set.
void FaciorSuiteWidget::setVertEyeSensitivity(int, SetMode_t) {}

void FaciorSuiteWidget::showSensitivityError() {
    if (!refusalShown) {
        mainWindow->error(tr(SENSITIVITY_REFUSED), ZuvionControlPanel::PANEL_ERROR_MS);
        refusalShown = true;
    }
    if (!syncing)
        syncWithEngine();
}

void FaciorSuiteWidget::syncWithEngine() {
    if (syncing)
        return;
    syncing = true;
    for (int expression : SYNC_READ_FIRST)
        reloadSlider(expression);
    for (int expression : SYNC_ZERO_FIRST)
        zeroSensitivity(expression);
    reloadSlider(SYNC_READ_THEN);
    for (int expression : SYNC_ZERO_THEN)
        zeroSensitivity(expression);
    chart->resetData();
    updateSignatureStatus();
    refreshSignatureDisplay();
    updateOptimizationOverlays();
    syncing = false;
    refusalShown = false;
}

// ---- advanced thresholds ----

void FaciorSuiteWidget::setThreshold(int id, float value, SetMode_t mode) {
    if (!writesEngine(mode) || !engineWidget)
        return;
    const Threshold& row = THRESHOLDS[id];
    const QString group = QLatin1String(row.group);
    QString text = QStringLiteral("0");
    engineWidget->accessAlgorithmParameter(group, QStringLiteral("slider_flag"), text);
    text = QStringLiteral("%1").arg(static_cast<double>(value));
    engineWidget->accessAlgorithmParameter(group, QLatin1String(row.key), text);
    for (int expression : row.reread)
        reloadSlider(expression);
}

float FaciorSuiteWidget::threshold(int id) {
    if (!engineWidget)
        return 0.0f;
    const Threshold& row = THRESHOLDS[id];
    QString text;
    engineWidget->accessAlgorithmParameter(QLatin1String(row.group), QLatin1String(row.key), text);
    bool number = false;
    const float value = text.toFloat(&number);
    return number ? value : 0.0f;
}

#define ZUV_FACIOR_THRESHOLD(Setter, getter, id)                                                             \
    void FaciorSuiteWidget::Setter(float value, SetMode_t mode) {                                            \
        setThreshold(id, value, mode);                                                                       \
    }                                                                                                        \
    float FaciorSuiteWidget::getter() {                                                                      \
        return threshold(id);                                                                                \
    }

ZUV_FACIOR_THRESHOLD(setBlinkGradient, blinkGradient, BLINK_GRADIENT)
ZUV_FACIOR_THRESHOLD(setBlinkNoise, blinkNoise, BLINK_NOISE)
ZUV_FACIOR_THRESHOLD(setBlinkHeight, blinkHeight, BLINK_HEIGHT)
ZUV_FACIOR_THRESHOLD(setBlinkCorr, blinkCorr, BLINK_CORR)
ZUV_FACIOR_THRESHOLD(setBlinkT, blinkT, BLINK_T)
ZUV_FACIOR_THRESHOLD(setBlinkWh, blinkWh, BLINK_WH)
ZUV_FACIOR_THRESHOLD(setBlinkWr, blinkWr, BLINK_WR)
ZUV_FACIOR_THRESHOLD(setWinkNoise, winkNoise, WINK_NOISE)
ZUV_FACIOR_THRESHOLD(setWinkRatio, winkRatio, WINK_RATIO)
ZUV_FACIOR_THRESHOLD(setWinkCorr, winkCorr, WINK_CORR)
ZUV_FACIOR_THRESHOLD(setWinkHt, winkHt, WINK_HT)
ZUV_FACIOR_THRESHOLD(setHoriEyeGradient, horiEyeGradient, HORI_EYE_GRADIENT)
ZUV_FACIOR_THRESHOLD(setHoriEyeHeight, horiEyeHeight, HORI_EYE_HEIGHT)
ZUV_FACIOR_THRESHOLD(setHoriEyeCorr, horiEyeCorr, HORI_EYE_CORR)
ZUV_FACIOR_THRESHOLD(setHoriEyeTime, horiEyeTime, HORI_EYE_TIME)
ZUV_FACIOR_THRESHOLD(setHoriEyeNoise, horiEyeNoise, HORI_EYE_NOISE)
ZUV_FACIOR_THRESHOLD(setSmileThreshold, smileThreshold, SMILE_THRESHOLD)
ZUV_FACIOR_THRESHOLD(setSmileMax, smileMax, SMILE_MAX)
ZUV_FACIOR_THRESHOLD(setClenchThreshold, clenchThreshold, CLENCH_THRESHOLD)
ZUV_FACIOR_THRESHOLD(setClenchMax, clenchMax, CLENCH_MAX)
ZUV_FACIOR_THRESHOLD(setClenchFft, clenchFft, CLENCH_FFT)
ZUV_FACIOR_THRESHOLD(setEyebrowNoiseThreshold, eyebrowNoiseThreshold, EYEBROW_NOISE_THRESHOLD)
ZUV_FACIOR_THRESHOLD(setEyebrowNoiseMax, eyebrowNoiseMax, EYEBROW_NOISE_MAX)

#undef ZUV_FACIOR_THRESHOLD

// ---- optimization ----

void FaciorSuiteWidget::updateOptimizationOverlays() {
    bool enabled = false;
    if (!engineWidget || !engineWidget->isOptimizationEnabled(enabled) || !enabled) {
        for (const QPointer<QLabel>& overlay : qAsConst(nonVitalOverlays))
            overlay->hide();
        return;
    }
    VitalAlgorithmLists lists;
    engineWidget->getVitalAlgorithms(lists);
    for (const QPointer<QLabel>& overlay : qAsConst(nonVitalOverlays))
        overlay->show();
    for (int expression : lists.list(VitalAlgorithmLists::FACIOR)) {
        if (QLabel* overlay = nonVitalOverlays.value(expression))
            overlay->hide();
    }
}

} // namespace Zuvion
