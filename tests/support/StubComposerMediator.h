#pragma once
// A mediator for colleague tests: every operation is a no-op except that the
// slots colleagues call are recorded, in call order, by name, and with what
// they carried: the algorithm events ("mentrix 1", "facior 2") with their
// engine and the milliseconds since the stub was made, the log lines, the
// training-result refreshes, and the requests handled with their thread.

#include "composer/mediator/ZuvComposerMediator.h"
#include "model/RequestEvent.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <string>

namespace ZuvTest {

class StubComposerMediator : public Zuvion::Composer::ZuvComposerMediator {
public:
    using ZuvComposerMediator::algUpdateLogDisplay;
    using ZuvComposerMediator::ZuvComposerMediator;

    StubComposerMediator() { clock.start(); }

    QStringList calls;
    QStringList logTexts;
    int sentEvents = 0;
    QStringList algEvents;
    QList<Zuvion::Composer::VirtualZuvEngine*> eventEngines;
    QVector<qint64> eventTimes;
    QList<Zuvion::Composer::VirtualZuvEngine*> logEngines;
    QStringList poppedResults;
    // "type key user value" of each request handled, and its thread.
    QStringList handledRequests;
    QList<QThread*> handleThreads;
    QElapsedTimer clock;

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
        unsigned int user = 0;
        std::string key;
        float value = 0;
        request->getParameterArgs(user, key, value);
        handledRequests << QStringLiteral("%1 %2 %3 %4")
                               .arg(request->getType())
                               .arg(QString::fromStdString(key))
                               .arg(user)
                               .arg(static_cast<double>(value));
        handleThreads << QThread::currentThread();
        delete request;
    }
    void send(Zuvion::ZuvEvent*) override {
        calls << "send";
        ++sentEvents;
    }
    void algSendMentrixEvent(Zuvion::Composer::VirtualZuvEngine* engine, ZE_MentrixEvent_t event) override {
        calls << "algSendMentrixEvent";
        recordEvent(QStringLiteral("mentrix %1").arg(event), engine);
    }
    void algSendFaciorEvent(Zuvion::Composer::VirtualZuvEngine* engine, ZE_FaciorEvent_t event) override {
        calls << "algSendFaciorEvent";
        recordEvent(QStringLiteral("facior %1").arg(event), engine);
    }
    void algUpdateLogDisplay(Zuvion::Composer::VirtualZuvEngine* engine, const QString& text) override {
        calls << "algUpdateLogDisplay";
        logTexts << text;
        logEngines << engine;
    }
    void zmlUpdateZuvState() override { calls << "zmlUpdateZuvState"; }
    void popTrainingResults(const QString& suite) override {
        calls << "popTrainingResults";
        poppedResults << suite;
    }

private:
    void recordEvent(const QString& event, Zuvion::Composer::VirtualZuvEngine* engine) {
        algEvents << event;
        eventEngines << engine;
        eventTimes << clock.elapsed();
    }
};

} // namespace ZuvTest
