#pragma once
// The Facior tab's controller. It drives the widgets of the main window's
// form (it owns none of them) for the window's selected headset user:
//   - the live display: each new Facior state is evaluated for ZuvKey (the
//     key fields of the mappings that fired turn orange), shown on the face
//     and appended to the expression chart, which also takes the last state
//     every 100 ms so that it keeps moving;
//   - the eleven sensitivity sliders, the advanced thresholds of the
//     advanced-control dialog and the "Non-Vital" marks of optimization;
//   - the training page: training one expression at a time, accepting or
//     rejecting it, clearing it, and the choice of the signature;
//   - the seven ZuvKey key fields of the expressions.
// Engine calls go through the bridge given with setEngineWidget; before it
// is given every read fails and every write is skipped.
//
// GUI thread only: the bridge delivers its state signal directly from its
// event pump, the training signals and the timers arrive there too.

#include "controlpanel/suites/zuvkey/dialog/KeySimulationDialogOpener.h"
#include "model/state/ZuvState.h"

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

class QLabel;
class QLineEdit;
class QSlider;
class QTimer;

namespace Ui {
class ZuvionControlPanelClass;
}

namespace Zuvion {

namespace ZuvKey {
class ZuvMapping;
class ZuvMappingModel;
} // namespace ZuvKey
class EnhancedRealTimeChart;
class FaciorStaticAnimation;
class MillisecondClock;
class ZuvEngineWidget;
class ZuvionControlPanel;

// How a sensitivity or threshold setter applies its value: 0 engine only,
// 1 slider only, 2 both.
enum SetMode_t { SET_ENGINE_ONLY = 0, SET_SLIDER_ONLY = 1, SET_ENGINE_AND_SLIDER = 2 };

class FaciorSuiteWidget : public QObject {
    Q_OBJECT
public:
    static constexpr int PLOT_INTERVAL_MS = 100;
    static constexpr int TRAINING_INTERVAL_MS = 100;
    static constexpr double CHART_SPAN_SECONDS = 10.0;
    static constexpr int TRACE_COUNT = 9;
    // The pen of every trace, and of the highlighted one.
    static const QColor TRACE_COLOUR;
    static constexpr int TRACE_WIDTH = 2;
    // The key field styles.
    static const char* const KEY_FIELD_FIRED;
    static const char* const KEY_FIELD_NORMAL;

    // Sets up the chart, the face, the training page, the connections, the
    // chart's timer and the "Non-Vital" marks, and hides the chart and the
    // training tab. The chart and the training progress run on the window's
    // monotonic clock.
    FaciorSuiteWidget(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* mainWindow, QObject* parent);
    ~FaciorSuiteWidget() override;

    // Also follows the bridge's headset departures and engine losses, which
    // end the training their headset or engine ran.
    void setEngineWidget(ZuvEngineWidget* engine);
    ZuvEngineWidget* engine() const { return engineWidget; }
    // How the key dialog is run (tests answer it without a modal loop).
    void setKeyDialogOpener(const ZuvKey::KeySimulationDialogOpener& opener) { keyDialog = opener; }
    // Forgets the last state: the chart goes on with an empty one.
    void resetLastZuvState();

    // What the tab shows, for the window's tests and the benchmark.
    EnhancedRealTimeChart* expressionChart() const { return chart; }
    FaciorStaticAnimation* face() const { return animation.get(); }
    const ZuvState& lastZuvState() const { return *lastState; }
    QTimer* plotRefreshTimer() const { return plotTimer; }
    QTimer* trainingProgressTimer() const { return trainingTimer; }
    bool isTrainingActive() const { return trainingActive; }
    // The headset whose training the page shows, from its start until the
    // page is idle again; -1 while none is.
    int trainingHeadsetId() const { return trainingHeadset; }
    int trainingTimeMs() const { return trainingTime; }
    // The "Non-Vital" mark of an expression bit; null for another bit.
    QLabel* nonVitalOverlay(int expression) const;
    // The nine trace values of a state, in trace order.
    static QVector<double> traceValues(const ZuvState& state);
    // The training choice's expression bit; 1 (neutral) for any other text.
    static int expressionBit(const QString& choice);

    // ---- Sensitivities, advanced thresholds, optimization ----
    // Re-reads the sliders, writes 0 for the smirks, furrow and laugh, clears
    // the chart and refreshes the signature and "Non-Vital" displays. A sync
    // never starts another from inside it.
    void syncWithEngine();
    // The refusal of a sensitivity write, then a sync; from inside a sync
    // only the refusal, and that once per sync.
    void showSensitivityError();
    void updateOptimizationOverlays();

    // The advanced thresholds' readers: what the bridge's parameter access
    // gives as a number, 0 when it gives nothing.
    float blinkGradient();
    float blinkNoise();
    float blinkHeight();
    float blinkCorr();
    float blinkT();
    float blinkWh();
    float blinkWr();
    float winkNoise();
    float winkRatio();
    float winkCorr();
    float winkHt();
    float horiEyeGradient();
    float horiEyeHeight();
    float horiEyeCorr();
    float horiEyeTime();
    float horiEyeNoise();
    float smileThreshold();
    float smileMax();
    float clenchThreshold();
    float clenchMax();
    float clenchFft();
    float eyebrowNoiseThreshold();
    float eyebrowNoiseMax();

    // ---- ZuvKey key fields ----
    // Runs the key dialog on the selected user's mapping of the action (6 is
    // taken as 5); the mapping, or null when there is none or the action has
    // no field.
    ZuvKey::ZuvMapping* configureExpressionKeys(int actionType);
    void loadMappingModel(ZuvKey::ZuvMappingModel* model);
    void highlightKeyEdit(int actionType, bool fired);
    // The key field of an action type; null for a type without one.
    QLineEdit* keyField(int actionType) const;

public slots:
    void onFaciorZuvStateChanged(int headsetID, ZuvStateHandle eState);
    void onFacorSliderActivated(int index);
    void onMappingCleared();

    // Sensitivities, 0 to 1000.
    void setBlinkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setRightWinkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setLeftWinkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setHoriEyeSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setVertEyeSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setSmileSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setClenchSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setLeftSmirkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setRightSmirkSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setEyebrowSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setFurrowSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);
    void setLaughSensitivity(int value, SetMode_t mode = SET_ENGINE_ONLY);

    // Advanced thresholds: for modes 0 and 2 the parameter is written through
    // the bridge and the listed expressions' sensitivities are read back into
    // their sliders; mode 1 does nothing.
    void setBlinkGradient(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setBlinkNoise(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setBlinkHeight(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setBlinkCorr(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setBlinkT(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setBlinkWh(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setBlinkWr(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setWinkNoise(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setWinkRatio(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setWinkCorr(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setWinkHt(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setHoriEyeGradient(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setHoriEyeHeight(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setHoriEyeCorr(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setHoriEyeTime(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setHoriEyeNoise(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setSmileThreshold(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setSmileMax(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setClenchThreshold(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setClenchMax(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setClenchFft(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setEyebrowNoiseThreshold(float value, SetMode_t mode = SET_ENGINE_ONLY);
    void setEyebrowNoiseMax(float value, SetMode_t mode = SET_ENGINE_ONLY);

    // ---- Training and signature ----
    void startTraining();
    void inTraining();
    // The "Training Completed" question for the user whose training
    // succeeded, asked outside the engine pump while the headset stays; the
    // answer goes to that user. A question withdrawn (its headset or its
    // engine went) or an answer the engine refused ends the training on the
    // page: no reply of the engine will.
    void acceptTraining(int user);
    void answerTraining(int user, unsigned run, const QString& choice, QMessageBox::StandardButton answer);
    void afterTraining();
    void clearTraining();
    void abortTraining();
    void useTrainedSignature(bool bEnable);
    void onCurrentIndexChanged(int index);
    void onStartTrainingButtonClicked() { startTraining(); }
    void onClearTrainingButtonClicked() { clearTraining(); }
    void onAbortTrainingButtonClicked() { abortTraining(); }
    void onUniversalSigRadioBtnToggled(bool) {}
    void onTrainedSigRadioBtnToggled(bool checked);
    // The bridge's training events; a training the GUI started.
    void onFaciorTrainingStarted(int headsetID);
    void onFaciorTrainingSucceeded(int headsetID);
    void onFaciorTrainingFailed(int headsetID);
    void onFaciorTrainingCompleted(int headsetID);
    void onFaciorTrainingDataErased(int headsetID);
    void onFaciorTrainingRejected(int headsetID);
    void onFaciorTrainingReset(int headsetID);
    // A training that a remote client started (true) or that ended (false).
    void onFaciorTrainingTriggered(bool active);

private slots:
    void repaintFaciorPlot();

private:
    struct StateDeleter {
        void operator()(ZuvState* state) const { ZS_Free(state); }
    };

    // Construction.
    void setupChart();
    void createNonVitalOverlays();
    void connectControls();
    void initTrainingPage();

    int selectedUser() const;
    // Milliseconds on the controller's clock since `mark`.
    int64_t elapsedMs(int64_t mark) const;

    // Sensitivities. Reads and writes are false without a bridge.
    bool readSensitivity(int expression, int& value);
    bool writeSensitivity(int expression, int value);
    QSlider* sensitivitySlider(int expression) const;
    void applySensitivity(int expression, int value, SetMode_t mode);
    // The slider shows the engine's value; nothing when the read fails.
    void reloadSlider(int expression);
    // Moves the slider without its signals.
    void setSliderQuietly(int expression, int value);
    // Puts the expression's "Non-Vital" mark beside its slider's handle.
    void placeNonVitalMark(int expression);
    // Makes the engine hold 0 for an expression whose slider the sync leaves
    // alone: written only when the engine holds another value or cannot say.
    void zeroSensitivity(int expression);
    // The advanced threshold of that row of the threshold table.
    void setThreshold(int id, float value, SetMode_t mode);
    float threshold(int id);

    // Training and signature.
    QString currentChoice() const;
    void updateClearButton();
    void setTrainingControlsEnabled(bool on);
    void updateSignatureStatus();
    void refreshSignatureDisplay();
    void setTrainingMessage(const QString& text);
    void trainingEnded(const QString& message);
    // The training on the page can no longer end by a reply of its engine:
    // the page says why and goes back to idle for the selected headset.
    void leaveTraining(const QString& why);
    bool readTrainedMask(int& mask);
    bool readSignatureAvailable(int& available);
    bool readSignatureType(int& type);
    void showRefusal(const char* text);

    Ui::ZuvionControlPanelClass* ui;
    ZuvionControlPanel* mainWindow;
    const MillisecondClock& clock;
    EnhancedRealTimeChart* chart = nullptr; // a child
    std::unique_ptr<FaciorStaticAnimation> animation;
    ZuvEngineWidget* engineWidget = nullptr;
    std::unique_ptr<ZuvState, StateDeleter> lastState;
    int64_t trainingClock = 0;       // ms on `clock` when the training started
    QTimer* trainingTimer = nullptr; // a child
    int trainingTime = 0;            // ms; 0 until read from the engine
    bool trainingActive = false;
    int trainingHeadset = -1;
    // Counts the trainings the page started, so that the late answer to an
    // earlier one's question leaves a later one alone.
    unsigned trainingRun = 0;
    QList<QMetaObject::Connection> bridgeConnections;
    // The labels are children of the Facior page, which may go first.
    QMap<int, QPointer<QLabel>> nonVitalOverlays;
    QTimer* plotTimer = nullptr; // a child
    int64_t plotClock = 0;       // ms on `clock` when the chart started
    ZuvKey::KeySimulationDialogOpener keyDialog;
    // A sync runs; the refusal was shown during it.
    bool syncing = false;
    bool refusalShown = false;
};

} // namespace Zuvion
