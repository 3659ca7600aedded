#pragma once
// The simulator's one concrete mediator. It answers the requests that TCP
// clients send (through the event-server front) from the simulated engines,
// announces users, forwards the algorithms' training events, keeps a request
// log per user, produces states (script playback on a 31 ms timer restarted
// after every tick, or interactive states composed in the window) and drives
// the window's panels. The window forwards each widget signal to one
// operation; the mediator reads and writes the form's widgets itself.
//
// Everything runs on the GUI thread except handle() for a gyro-delta request,
// which the front may call on its network thread: that path touches no
// widget, engine or field. The mediator holds no lock.
//
// Ownership: a Qt child of the window. Its timers and action objects are its
// children, and it owns the log items and the profile manager. The form, the
// overlay (a child of the head-picture label), the front and the engines are
// the window's; the mediator only observes them.

#include "composer/actions/ZuvAction.h"
#include "composer/engine/VirtualZuvEngine.h"
#include "composer/mediator/ZuvComposerMediator.h"
#include "composer/server/ZuvComposerServer.h"
#include "composer/widgets/ContactQualityOverlay.h"
#include "detection/WeightedRing.h"
#include "model/OptimizationParam.h"
#include "model/ProfileManager.h"
#include "model/state/ZuvState.h"

#include <QBrush>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <memory>

class QListWidgetItem;

namespace Ui {
class ZuvComposerClass;
}

namespace Zuvion {

class ReplyEvent;

namespace Composer {

class ZuvComposerMediator_v1 : public ZuvComposerMediator {
    Q_OBJECT

public:
    static constexpr int kPlaybackInterval = 31; // ms between playback ticks
    static constexpr float kTickSeconds = 0.03125f;
    static constexpr int kMaxLogLines = 250;
    // Tabs of the window's two tab widgets.
    static constexpr int kScriptTab = 0;
    static constexpr int kInteractiveTab = 1;
    static constexpr int kContactQualityTab = 0;
    static constexpr int kDetectionTab = 1;
    // Presets of "General Settings".
    enum Preset { AllGood = 0, EegNoisy, ReferencesNoisy, AllDead, Custom };

    ZuvComposerMediator_v1(int users, QObject* parent = nullptr);
    ~ZuvComposerMediator_v1() override;

    // Wiring, by the window, in this order; then setUi() and initUi().
    void setServer(ZuvComposerServer* server);
    void addZmlEngine(VirtualZuvEngine* engine);
    void addRealTimeEngine(VirtualZuvEngine* engine);
    void setUi(Ui::ZuvComposerClass* ui) { m_ui = ui; }
    // Fills the form and sets its start states; creates the sensor overlay.
    void initUi();

    // Script playback (see the class comment).
    void startZmlPlayback() override;
    void stopZmlPlayback() override;
    void loadZmlFile() override;
    void onZmlPlayerChanged() override;
    void enterZmlMode() override;
    void onTimeSliderMoved() override;
    // Interactive states.
    void enterRealTimeMode() override;
    void onRealTimePlayerChanged() override;
    void applyGeneralSettings() override;
    void setZuvStateInterval() override;
    void startAutoRepeat() override;
    void stopAutoRepeat() override;
    void sendInteractiveState() override;
    void onAutoRepeatToggled() override;
    void setActivatePressed(bool pressed) override;
    void onMtxTrainResultChanged(int index) override;
    void onFcrTrainResultChanged(int index) override;
    void onDetectTab0() override;
    void onDetectTab1() override;
    void prepareZmlMode() override;
    void prepareRealTimeMode() override;
    void clearLog() override;
    void onMentrixActionChanged() override;
    void showOverallSkill() override;
    void showActionSkill() override;
    void setActionSkill() override;
    void onWirelessSignalChanged() override;
    void onHeadsetChanged() override;
    void onCqStatusChanged() override;

    // What the panel and the tests read.
    ContactQualityOverlay* overlay() const { return m_overlay; }
    int currentUser() const { return m_currentUser; }
    int userCount() const { return m_userCount; }
    float interval() const { return m_interval; }
    bool isAnnounced(int user) const { return m_announcedUsers.value(user, false); }
    OptimizationParam_s optimizationParam() const { return m_optimizationParam; }
    // The user's log lines, oldest first, and the user's line counter.
    QStringList logLines(int user) const;
    int logCounter(int user) const { return m_logCounters.value(user, 0); }
    bool isPlaying() const;
    // The user's name for a sensor indicator id.
    static QString sensorName(int id);
    using ZuvComposerMediator::algUpdateLogDisplay;

public slots:
    void onNewClientConnection() override;
    void handle(Zuvion::RequestEvent* request) override;
    // Hands the event to the front; the caller keeps it.
    void send(Zuvion::ZuvEvent* event) override;
    void algSendMentrixEvent(Zuvion::Composer::VirtualZuvEngine* engine, ZE_MentrixEvent_t event) override;
    void algSendFaciorEvent(Zuvion::Composer::VirtualZuvEngine* engine, ZE_FaciorEvent_t event) override;
    void algUpdateLogDisplay(Zuvion::Composer::VirtualZuvEngine* engine, const QString& text) override;
    void zmlUpdateZuvState() override;
    void popTrainingResults(const QString& suite) override;
    // A state-updated event for the user with a copy of the record.
    void sendZuvState(int user, const zuvState_t& state);
    void sendRealTimeEvent();
    void onMentrixLevelChanged(Zuvion::Composer::VirtualZuvEngine* engine, int level);
    void onContactQualitySelectionChanged();

private:
    using EngineList = QVector<QPointer<VirtualZuvEngine>>;

    void createActions();
    void initLogLists();
    void resetConnectedFlags();
    void clearAllLogs();
    void initContactQualityOverlay();
    void updateCqStatusEnabled(bool allowed);
    void displayZuvState(const zuvState_t& state);
    void showContactQuality(const int* levels);
    void deriveGeneralSetting(const int* levels);
    void updateTrainingResultCombos();
    void fillActionSkillCombo(unsigned activeActions);
    void buildInteractiveState();
    void readContactQuality(int* levels) const;
    void resetInteractiveControls();
    void setTimeSliderRange(int first, int last);
    // The training results, log, skill items and overall skill of the
    // engine's user, after a mode or user change.
    void showUserPanels(VirtualZuvEngine* engine);
    void announce(int user);

    // Request answering.
    void answerParameterRequest(const RequestEvent& request, ReplyEvent& reply);
    void logRequest(const RequestEvent& request);
    void logReply(long long user, const ReplyEvent& reply);
    void routeLogLine(int requestType, long long user, const QString& text, const QBrush& brush);
    void addLogLine(int user, const QString& text, const QBrush& brush);
    void writeLogLine(int user, const QString& text, const QBrush& brush);
    void trimLog(int user);
    void refreshLogView();
    bool isUser(long long user) const { return user >= 0 && user < m_userCount; }
    int findEngineIndex(VirtualZuvEngine* engine) const;

    // The engine of the user in the list, or null.
    static VirtualZuvEngine* engineAt(const EngineList& list, int user);
    VirtualZuvEngine* currentEngine() const;
    VirtualAlgorithm* currentAlgorithm() const;
    VirtualZuvEngine* zmlEngineOfPlayer() const;
    bool onInteractiveTab() const;
    bool showsContactQuality() const;
    float curTime() const;
    static QString numberText(double value);

    Ui::ZuvComposerClass* m_ui = nullptr;
    QPointer<ContactQualityOverlay> m_overlay;
    QPointer<ZuvComposerServer> m_server;
    EngineList m_zmlEngines;
    EngineList m_realTimeEngines;
    const EngineList* m_currentEngines = nullptr; // null before the first mode entry
    QPointer<QTimer> m_playbackTimer;
    int m_userCount;
    QVector<ZuvAction*> m_eyeActions;
    QVector<ZuvAction*> m_upperFaceActions;
    QVector<ZuvAction*> m_lowerFaceActions;
    QVector<ZuvAction*> m_mentrixActions;
    QVector<ZuvAction*> m_moodraActions;
    QMap<int, QString> m_mentrixActionNames;
    int m_currentUser = 0;
    float m_interval = 0.0f;
    QPointer<QTimer> m_realTimeTimer;
    bool m_realTimeInitialised = false;
    bool m_forceSend = false;
    QVector<QList<QListWidgetItem*>> m_userLogs; // owned
    QVector<int> m_logCounters;
    QVector<bool> m_announcedUsers;
    // The long-term excitement: the last minute of short-term values, one
    // slot per half second (120 slots), the newest weighing most.
    WeightedRing m_excitementSmoother{60.0f, 0.5f};
    std::unique_ptr<BoostProfileManager> m_profileManager;
    OptimizationParam_s m_optimizationParam;
    bool m_activateLatched = false;
    bool m_activatePressed = false;
};

} // namespace Composer
} // namespace Zuvion
