#pragma once
// One simulated engine for one user. The window makes two per user, a
// script engine and an interactive engine, which share the user's profile
// but each play their own training dialogues. The mediator asks an engine
// for the state to send (a script tick, or the interactive state the window
// built), forwards parameter requests and training-result choices to it, and
// listens to its level signal.
//
// GUI thread only; nothing is locked. The controller and the algorithm are
// Qt children of the engine; the profile belongs to the ProfileManager.

#include "composer/engine/VirtualAlgorithm.h"
#include "composer/mediator/ZuvComposerColleague.h"
#include "composer/profiles/VirtualProfile.h"
#include "composer/zml/ZuvStateController.h"
#include "model/state/ZuvState.h"

#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace Zuvion::Composer {

class VirtualZuvEngine : public ZuvComposerColleague {
    Q_OBJECT

public:
    // Shows a critical message (title, text). The program puts up a modal
    // box; without a prompt the message goes to the diagnostic log.
    using Prompt = std::function<void(const QString& title, const QString& text)>;
    static const QString kParseErrorTitle; // "ZML Parse Error"

    VirtualZuvEngine(ZuvComposerMediator* mediator, VirtualProfile* profile, QObject* parent = nullptr);
    ~VirtualZuvEngine() override;

    // Loads a ZML script. On failure the prompt shows the reader's error
    // under "ZML Parse Error" and the engine is left without a script.
    virtual bool loadScript(const QString& path);
    virtual bool hasScript() const { return !m_scriptPath.isEmpty(); }
    virtual QString scriptFileName() const { return m_scriptPath; }
    // Ticks of the loaded script, 32 a second.
    virtual unsigned scriptLength() const;
    virtual VirtualAlgorithm* algorithm() const { return m_algorithm; }
    // The state the window stored last (a ZS_Init record until then).
    virtual void interactiveState(ZuvState* destination);
    // The script's state at the tick; the default state for a tick without
    // a frame (before the first key frame, a negative tick, no script).
    virtual void stateAtTick(ZuvState* destination, int tick);
    virtual void setInteractiveState(const ZuvState* state);
    // Passed to the algorithm.
    virtual int setParameter(const QString& suite, const QString& name, const QString& value);
    virtual int getParameter(const QString& suite, const QString& name, QString& value);
    virtual QVector<int> trainingResults(const QString& suite);
    virtual void rewindTrainingResults(const QString& suite);
    // The result answers every following training of the suite.
    virtual void setTrainingResult(const QString& suite, int result);
    virtual void setProfile(VirtualProfile* profile);

    // The tick last served: -1 after construction and after a load; the
    // mediator also sets it to -1 on entering script mode.
    int currentTick() const { return m_currentTick; }
    void setCurrentTick(int tick) { m_currentTick = tick; }
    void setPrompt(Prompt prompt) { m_prompt = std::move(prompt); }

    // Every field as ZS_Init leaves it, with 18 contact-quality channels at
    // the best level.
    static void defaultZuvState(ZuvState* state);

signals:
    void mentrixLevelChanged(Zuvion::Composer::VirtualZuvEngine* engine, int level);

public slots:
    virtual void onMentrixLevelChanged(int level);

private:
    int m_currentTick = -1;
    QString m_scriptPath;
    QPointer<ZuvStateController> m_controller;
    QPointer<VirtualAlgorithm> m_algorithm;
    ZuvState m_interactiveState;
    QPointer<VirtualProfile> m_profile;
    Prompt m_prompt;
};

} // namespace Zuvion::Composer
