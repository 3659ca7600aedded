#pragma once
// Temporary stand-in for a suite panel. The Facior panel.
// It has the signatures that the main window and its dialogs call and
// records the calls; the threshold getters answer what a test put into
// `thresholds` (0 otherwise).

#include "controlpanel/suites/placeholders/PlaceholderPanel.h"

#include <QMap>

namespace Zuvion {

// How a sensitivity or threshold setter applies its value: 0 engine only,
// 1 slider only, 2 both.
enum SetMode_t { SET_ENGINE_ONLY = 0, SET_SLIDER_ONLY = 1, SET_ENGINE_AND_SLIDER = 2 };

class FaciorSuiteWidget : public PlaceholderPanel {
    Q_OBJECT
public:
    using PlaceholderPanel::PlaceholderPanel;

    // By the getter's name ("blinkGradient" ...).
    QMap<QString, float> thresholds;

    void configureExpressionKeys(int expression);
    void updateOptimizationOverlays();
    void syncWithEngine();

    float blinkGradient() { return threshold("blinkGradient"); }
    float blinkNoise() { return threshold("blinkNoise"); }
    float blinkHeight() { return threshold("blinkHeight"); }
    float blinkCorr() { return threshold("blinkCorr"); }
    float blinkT() { return threshold("blinkT"); }
    float blinkWh() { return threshold("blinkWh"); }
    float blinkWr() { return threshold("blinkWr"); }
    float winkNoise() { return threshold("winkNoise"); }
    float winkRatio() { return threshold("winkRatio"); }
    float winkCorr() { return threshold("winkCorr"); }
    float winkHt() { return threshold("winkHt"); }
    float horiEyeGradient() { return threshold("horiEyeGradient"); }
    float horiEyeHeight() { return threshold("horiEyeHeight"); }
    float horiEyeCorr() { return threshold("horiEyeCorr"); }
    float horiEyeTime() { return threshold("horiEyeTime"); }
    float horiEyeNoise() { return threshold("horiEyeNoise"); }
    float smileThreshold() { return threshold("smileThreshold"); }
    float smileMax() { return threshold("smileMax"); }
    float clenchThreshold() { return threshold("clenchThreshold"); }
    float clenchMax() { return threshold("clenchMax"); }
    float clenchFft() { return threshold("clenchFft"); }
    float eyebrowNoiseThreshold() { return threshold("eyebrowNoiseThreshold"); }
    float eyebrowNoiseMax() { return threshold("eyebrowNoiseMax"); }

public slots:
    void onFaciorZuvStateChanged(int user, ZuvStateHandle state);
    void onFaciorTrainingStarted(int user);
    void onFaciorTrainingSucceeded(int user);
    void onFaciorTrainingFailed(int user);
    void onFaciorTrainingCompleted(int user);
    void onFaciorTrainingDataErased(int user);
    void onFaciorTrainingRejected(int user);
    void onFaciorTrainingReset(int user);
    void onFaciorTrainingTriggered(bool inTraining);
    // ZuvKey: the key fields follow the main window's mapping model.
    void loadMappingModel(ZuvKey::ZuvMappingModel* model);
    void onMappingCleared();

    void setBlinkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setBlinkSensitivity", value, mode);
    }
    void setLeftWinkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setLeftWinkSensitivity", value, mode);
    }
    void setRightWinkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setRightWinkSensitivity", value, mode);
    }
    void setHoriEyeSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setHoriEyeSensitivity", value, mode);
    }
    void setSmileSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setSmileSensitivity", value, mode);
    }
    void setClenchSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setClenchSensitivity", value, mode);
    }
    void setEyebrowSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setEyebrowSensitivity", value, mode);
    }
    void setFurrowSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setFurrowSensitivity", value, mode);
    }
    void setLeftSmirkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setLeftSmirkSensitivity", value, mode);
    }
    void setRightSmirkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setRightSmirkSensitivity", value, mode);
    }
    void setLaughSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setLaughSensitivity", value, mode);
    }

    void setBlinkGradient(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setBlinkGradient", value, mode);
    }
    void setBlinkNoise(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setBlinkNoise", value, mode);
    }
    void setBlinkHeight(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setBlinkHeight", value, mode);
    }
    void setBlinkCorr(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setBlinkCorr", value, mode); }
    void setBlinkT(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setBlinkT", value, mode); }
    void setBlinkWh(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setBlinkWh", value, mode); }
    void setBlinkWr(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setBlinkWr", value, mode); }
    void setWinkNoise(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setWinkNoise", value, mode); }
    void setWinkRatio(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setWinkRatio", value, mode); }
    void setWinkCorr(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setWinkCorr", value, mode); }
    void setWinkHt(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setWinkHt", value, mode); }
    void setHoriEyeGradient(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setHoriEyeGradient", value, mode);
    }
    void setHoriEyeHeight(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setHoriEyeHeight", value, mode);
    }
    void setHoriEyeCorr(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setHoriEyeCorr", value, mode);
    }
    void setHoriEyeTime(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setHoriEyeTime", value, mode);
    }
    void setHoriEyeNoise(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setHoriEyeNoise", value, mode);
    }
    void setSmileThreshold(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setSmileThreshold", value, mode);
    }
    void setSmileMax(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setSmileMax", value, mode); }
    void setClenchThreshold(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setClenchThreshold", value, mode);
    }
    void setClenchMax(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setClenchMax", value, mode); }
    void setClenchFft(float value, SetMode_t mode = SET_ENGINE_ONLY) { setter("setClenchFft", value, mode); }
    void setEyebrowNoiseThreshold(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setEyebrowNoiseThreshold", value, mode);
    }
    void setEyebrowNoiseMax(float value, SetMode_t mode = SET_ENGINE_ONLY) {
        setter("setEyebrowNoiseMax", value, mode);
    }

private:
    // "name value mode", the value in the shortest form.
    void setter(const char* name, double value, SetMode_t mode);
    float threshold(const char* getter) { return thresholds.value(QString::fromLatin1(getter), 0.0f); }
};

} // namespace Zuvion
