#pragma once
// Stands in for the engine's detection suites inside the simulator. Answers
// the suite-parameter requests that clients send, keeps the values in the
// user's VirtualProfile, and plays the Mentrix and Facior training dialogues
// with the timing, checks, reply codes and engine events a client of the real
// engine expects. Whether a training had enough data is not computed: it comes
// from a queue of results that the window's training-result choices fill.
// Every step is written to the engine's user log through the mediator.
//
// Created by its VirtualZuvEngine (the Qt parent), which is the engine named
// to the mediator with every event and log line. Lives on the GUI thread:
// requests come through the mediator's queued handling and every delay is a
// precise Qt single-shot timer on that thread (a coarse one may end a training
// up to 5% early). Nothing is locked.
//
// Training states of either suite:
//   0 ready   1 training (Facior: start pending)   2 enough data, waiting for
//   accept or reject (Facior: also the training itself)   3 accept pending
//   4 reject pending   5 erase pending
// A started timer is never withdrawn. A reset instead marks the timer of the
// state it interrupts as skipped, and only while that timer is still pending;
// the timer's slot then returns without doing anything.

#include "composer/mediator/ZuvComposerColleague.h"
#include "composer/profiles/VirtualProfile.h"
#include "model/state/ZuvState.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVector>

namespace Zuvion::Composer {

class VirtualZuvEngine;

// Training results waiting for the next trainings: 0 means enough data, any
// other value not enough.
struct TrainingResultQueue {
    int position = 0;
    QVector<int> results;
    bool repeat = false;

    // The result for the next training: 0 once the list is used up; the
    // position stays put while repeat is set.
    int next();
    // The entries from the position to the end.
    QVector<int> remaining() const;
};

class VirtualAlgorithm : public ZuvComposerColleague {
    Q_OBJECT

public:
    // The profile is not owned; the parent is the engine.
    VirtualAlgorithm(ZuvComposerMediator* mediator, VirtualProfile* profile, QObject* parent = nullptr);
    ~VirtualAlgorithm() override;

    // Called on every state the engine hands out, with the tick (script) or
    // 0 (interactive); adds nothing.
    virtual void applyToState(ZuvState* state, float tick);
    // A request's suite word, parameter name and value text; the answer is
    // the reply code. Suite words outside the suites answer 0 and touch
    // nothing.
    virtual int setParameter(const QString& suite, const QString& name, const QString& value);
    virtual int getParameter(const QString& suite, const QString& name, QString& value);
    // The result queues, by the words "mentrix" and "facior"; other words
    // are ignored. A pushed result answers every following training.
    virtual void pushTrainingResult(const QString& suite, int result);
    virtual void setTrainingResults(const QString& suite, const QVector<int>& results);
    virtual QVector<int> trainingResults(const QString& suite);
    virtual void rewindTrainingResults(const QString& suite);
    virtual void setProfile(VirtualProfile* profile);
    // Skill ratings, kept as texts in the profile.
    virtual void setOverallSkillRating(double rating);
    virtual void overallSkillRating(double& rating);
    virtual void setActionRating(int action, double rating);
    virtual void actionRating(int action, double& rating);
    virtual int activeActionCount();
    virtual unsigned activeActions();

    // Multiplies every delay of the dialogues by the factor (1 in the
    // program), so that tests can run them faster.
    void scaleDelays(double factor) { m_delayScale = factor; }

signals:
    // The number of active Mentrix actions, after a signature rebuild.
    void mentrixLevelChanged(int activeActions);

private slots:
    void mentrixTrainingStarted();
    void mentrixTrainingCompleted();
    void mentrixTrainingSaved();
    void mentrixTrainingDataErased();
    void mentrixTrainingRejected();
    void mentrixSignatureUpdated();
    void autoSamplingCompleted();
    void toggleSmileCalibrationFlag();
    void toggleEyebrowCalibrationFlag();
    void faciorTrainingStarted();
    void faciorTrainingCompleted();
    void faciorTrainingSaved();
    void faciorTrainingDataErased();
    void faciorTrainingRejected();

private:
    // One suite's dialogue state and the bookkeeping of its timers, by state.
    struct Dialogue {
        int state = 0;
        bool sufficient = false;
        int pending[6] = {}; // timers started and not yet fired
        int skip[6] = {};    // of those, how many are to do nothing

        // Whether a timer of the state is pending and not skipped.
        bool live(int s) const { return pending[s] > skip[s]; }
        void interrupt(int s);
        // A timer of the state fired: true when its slot is to run.
        bool fire(int s);
    };

    int mtxSetAlgorithmParameter(const QString& suite, const QString& name, const QString& value);
    int mtxGetAlgorithmParameter(const QString& suite, const QString& name, QString& value);
    int fcrSetAlgorithmParameter(const QString& suite, const QString& name, const QString& value);
    int fcrGetAlgorithmParameter(const QString& suite, const QString& name, QString& value);
    int setActiveActions(const QString& value);
    int mentrixTrainingControl(const QString& value);
    int autoSamplingNeutral(const QString& value);
    // False for a text that is no Facior training control.
    bool faciorTrainingControl(const QString& value);
    void mentrixReadyForTraining();
    void faciorReadyForTraining();
    void mentrixTrainingReset();
    void faciorTrainingReset();
    void updateOverallSkillRating();
    void sendMentrixEvent(ZE_MentrixEvent_t event);
    void sendFaciorEvent(ZE_FaciorEvent_t event);
    void updateLogDisplay(const QString& text);
    int unexpectedMentrixRequest();
    void unexpectedFaciorRequest();

    // Starts a single-shot timer for the state of a dialogue.
    template <typename Slot>
    void startDialogueTimer(Dialogue& dialogue, int state, int milliseconds, Slot slot);
    unsigned updateTrainedMask(const QString& maskKey, const QString& bitsKey, bool add);
    int scaled(int milliseconds) const;
    int mentrixTrainingMilliseconds();
    TrainingResultQueue* resultQueue(const QString& suite);
    VirtualZuvEngine* engine() const;
    // Profile access; without a profile reads are empty and writes dropped.
    QString value(const QString& key);
    void store(const QString& key, const QString& text);

    QHash<QString, int> m_algorithms; // suite word -> 0 Mentrix, 1 Facior
    TrainingResultQueue m_mentrixResults;
    TrainingResultQueue m_faciorResults;
    bool m_autoSampling = false;
    Dialogue m_mentrix;
    int m_smileCalibration = 0;
    int m_eyebrowCalibration = 0;
    Dialogue m_facior;
    QPointer<VirtualProfile> m_profile;
    // One timer per calibration flag, restarted by every set.
    QTimer m_smileCalibrationTimer;
    QTimer m_eyebrowCalibrationTimer;
    double m_delayScale = 1.0;
};

} // namespace Zuvion::Composer
