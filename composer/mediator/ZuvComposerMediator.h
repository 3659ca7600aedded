#pragma once
// The simulator is one mediator with colleagues: the event-server front, the
// script state controllers, the simulated algorithms, the profile manager and
// the simulated engines. Colleagues never call one another; every exchange
// goes through the one concrete mediator, which the main window creates first
// and hands to each colleague (see ZuvComposerColleague).
//
// Everything here lives on the GUI thread. Requests that the network thread
// receives reach handle() through a queued signal; handle() takes ownership
// of the request.

#include "model/EngineEventTypes.h"

#include <QObject>
#include <QString>

namespace Zuvion {

class RequestEvent;
class ZuvEvent;

namespace Composer {

class VirtualZuvEngine;

class ZuvComposerMediator : public QObject {
    Q_OBJECT

public:
    explicit ZuvComposerMediator(QObject* parent = nullptr);
    ~ZuvComposerMediator() override;

    // Called by the main window, each for one widget signal.
    virtual void startZmlPlayback() = 0;
    virtual void stopZmlPlayback() = 0; // also by the mediator when playback ends
    virtual void loadZmlFile() = 0;
    virtual void onZmlPlayerChanged() = 0;
    virtual void enterZmlMode() = 0;
    virtual void onTimeSliderMoved() = 0;
    virtual void enterRealTimeMode() = 0;
    virtual void onRealTimePlayerChanged() = 0;
    virtual void applyGeneralSettings() = 0;
    virtual void setZuvStateInterval() = 0;
    virtual void startAutoRepeat() = 0;
    virtual void stopAutoRepeat() = 0;       // also by the mediator
    virtual void sendInteractiveState() = 0; // also by the Auto Repeat timer
    virtual void onAutoRepeatToggled() = 0;
    virtual void setActivatePressed(bool pressed) = 0;
    virtual void onMtxTrainResultChanged(int index) = 0;
    virtual void onFcrTrainResultChanged(int index) = 0;
    virtual void onDetectTab0() = 0;
    virtual void onDetectTab1() = 0;
    virtual void prepareZmlMode() = 0;
    virtual void prepareRealTimeMode() = 0;
    virtual void clearLog() = 0;
    virtual void onMentrixActionChanged() = 0;
    virtual void showOverallSkill() = 0; // also by the mediator
    virtual void showActionSkill() = 0;
    virtual void setActionSkill() = 0;
    virtual void onWirelessSignalChanged() = 0;
    virtual void onHeadsetChanged() = 0;
    virtual void onCqStatusChanged() = 0;

public slots:
    // A client connected to the event-server front.
    virtual void onNewClientConnection() = 0;
    // A client's request; the mediator owns it from here on.
    virtual void handle(Zuvion::RequestEvent* request) = 0;
    // Sends an event to the client; the caller keeps the event.
    virtual void send(Zuvion::ZuvEvent* event) = 0;
    // Called by a simulated algorithm for its engine.
    virtual void algSendMentrixEvent(Zuvion::Composer::VirtualZuvEngine* engine, ZE_MentrixEvent_t event) = 0;
    virtual void algSendFaciorEvent(Zuvion::Composer::VirtualZuvEngine* engine, ZE_FaciorEvent_t event) = 0;
    virtual void algUpdateLogDisplay(Zuvion::Composer::VirtualZuvEngine* engine, const QString& text) = 0;
    // The same operation with an empty text.
    void algUpdateLogDisplay(Zuvion::Composer::VirtualZuvEngine* engine);
    // One tick of script playback.
    virtual void zmlUpdateZuvState() = 0;
    virtual void popTrainingResults(const QString& text) = 0;
};

} // namespace Composer
} // namespace Zuvion
