#pragma once
// The Moodra tab's controller: the emotional-state scores of the selected
// headset user in two scrolling charts of the main window's form, the last
// 30 seconds (excitement, engagement/boredom and meditation as they come)
// and the last 300 seconds (long-term excitement and the running means of
// the other two). Both charts take a sample of the last state of the selected
// user on every Moodra state of that user and every 100 ms besides, so they
// keep moving while the state does not change. A profile change empties
// them. Frustration is not charted.
//
// GUI thread only: the bridge's state signal, the window's profile signal
// and the repaint timer all arrive there. The widgets belong to the form;
// the subjects, their pen tables and the timer are this object's children.

#include "model/state/ZuvState.h"

#include <QMultiMap>
#include <QObject>

#include <memory>

class QTimer;
class QWidget;

namespace Ui {
class ZuvionControlPanelClass;
}

namespace Zuvion {

class ChartControlWidget;
class MillisecondClock;
class MoodraSubject;
class ZuvEngineWidget;
class ZuvionControlPanel;

class MoodraSuiteWidget : public QObject {
    Q_OBJECT
public:
    static constexpr int REPAINT_INTERVAL_MS = 100;
    static constexpr double SHORT_SPAN_SECONDS = 30.0;
    static constexpr double LONG_SPAN_SECONDS = 300.0;

    // Sets up both plots and charts and starts the repaint timer. The charts'
    // time runs on `clock`, which must outlive the controller.
    MoodraSuiteWidget(Ui::ZuvionControlPanelClass* form, ZuvionControlPanel* mainWindow, QObject* parent,
                      const MillisecondClock& clock);
    ~MoodraSuiteWidget() override;

    void setEngineWidget(ZuvEngineWidget* engineWidget) { m_engineWidget = engineWidget; }
    ZuvEngineWidget* engineWidget() const { return m_engineWidget; }
    // Forgets the last state: the charts go on with a zeroed one.
    void resetLastZuvState();
    // Shows both charts as they stand and brings the overlays up to date.
    void refresh();
    // Under optimisation, shows the overlay widgets of the Moodra detections
    // that are not kept vital; without it, hides them all. The tab registers
    // no overlay widgets, so this shows and hides nothing.
    void updateOptimizationOverlays();

    MoodraSubject* leftSubject() const { return m_leftSubject; }
    MoodraSubject* rightSubject() const { return m_rightSubject; }
    ChartControlWidget* leftTable() const { return m_leftTable; }
    ChartControlWidget* rightTable() const { return m_rightTable; }
    const ZuvState& lastZuvState() const { return *m_lastState; }
    QTimer* repaintTimer() const { return m_repaintTimer; }

public slots:
    // A Moodra state of a user; only the selected user's are charted.
    void onMoodraZuvStateChanged(int headsetID, ZuvStateHandle state);
    // Empties both charts and their histories.
    void clearCharts();

private slots:
    // The 100 ms tick: the last state once more.
    void repaintMoodraPlot();

private:
    struct StateDeleter {
        void operator()(ZuvState* state) const { ZS_Free(state); }
    };

    void setupPlots();
    void createCharts();
    void setupSpans();

    Ui::ZuvionControlPanelClass* m_form;
    ZuvionControlPanel* m_mainWindow;
    const MillisecondClock& m_clock;
    ZuvEngineWidget* m_engineWidget = nullptr;
    std::unique_ptr<ZuvState, StateDeleter> m_lastState;
    // Moodra detection bit -> the widgets that mark it off under optimisation.
    QMultiMap<int, QWidget*> m_overlays;
    MoodraSubject* m_leftSubject = nullptr;
    MoodraSubject* m_rightSubject = nullptr;
    ChartControlWidget* m_leftTable = nullptr;
    ChartControlWidget* m_rightTable = nullptr;
    QTimer* m_repaintTimer = nullptr;
};

} // namespace Zuvion
