#pragma once
// A mediator for colleague tests: every operation is a no-op except that the
// slots colleagues call are recorded, in call order, by name.

#include "composer/mediator/ZuvComposerMediator.h"
#include "engine/model/RequestEvent.h"

#include <QString>
#include <QStringList>

namespace ZuvTest {

class StubComposerMediator : public Zuvion::Composer::ZuvComposerMediator {
public:
    using ZuvComposerMediator::algUpdateLogDisplay;
    using ZuvComposerMediator::ZuvComposerMediator;

    QStringList calls;
    QStringList logTexts;
    int sentEvents = 0;

    void startZmlPlayback() override {}
    void stopZmlPlayback() override {}
    void loadZmlFile() override {}
    void onZmlPlayerChanged() override {}
    void enterZmlMode() override {}
    void onTimeSliderMoved() override {}
    void enterRealTimeMode() override {}
    void onRealTimePlayerChanged() override {}
    void applyGeneralSettings() override {}
    void setZuvStateInterval() override {}
    void startAutoRepeat() override {}
    void stopAutoRepeat() override {}
    void sendInteractiveState() override {}
    void onAutoRepeatToggled() override {}
    void setActivatePressed(bool) override {}
    void onMtxTrainResultChanged(int) override {}
    void onFcrTrainResultChanged(int) override {}
    void onDetectTab0() override {}
    void onDetectTab1() override {}
    void prepareZmlMode() override {}
    void prepareRealTimeMode() override {}
    void clearLog() override {}
    void onMentrixActionChanged() override {}
    void showOverallSkill() override {}
    void showActionSkill() override {}
    void setActionSkill() override {}
    void onWirelessSignalChanged() override {}
    void onHeadsetChanged() override {}
    void onCqStatusChanged() override {}

    void onNewClientConnection() override { calls << "onNewClientConnection"; }
    // The mediator owns every request it is handed.
    void handle(Zuvion::RequestEvent* request) override {
        calls << "handle";
        delete request;
    }
    void send(Zuvion::ZuvEvent*) override {
        calls << "send";
        ++sentEvents;
    }
    void algSendMentrixEvent(Zuvion::Composer::VirtualZuvEngine*, ZE_MentrixEvent_t) override {
        calls << "algSendMentrixEvent";
    }
    void algSendFaciorEvent(Zuvion::Composer::VirtualZuvEngine*, ZE_FaciorEvent_t) override {
        calls << "algSendFaciorEvent";
    }
    void algUpdateLogDisplay(Zuvion::Composer::VirtualZuvEngine*, const QString& text) override {
        calls << "algUpdateLogDisplay";
        logTexts << text;
    }
    void zmlUpdateZuvState() override { calls << "zmlUpdateZuvState"; }
    void popTrainingResults(const QString&) override { calls << "popTrainingResults"; }
};

} // namespace ZuvTest
