#include "composer/engine/VirtualAlgorithm.h"

#include "composer/engine/VirtualZuvEngine.h"
#include "foundation/Log.h"

#include <QStringList>

#include <climits>
#include <cmath>

namespace Zuvion::Composer {

namespace {

enum Suite { MENTRIX = 0, FACIOR = 1 };
enum State { READY = 0, TRAINING = 1, DECISION = 2, ACCEPTING = 3, REJECTING = 4, ERASING = 5 };

const QString kMentrix = QStringLiteral("mentrix");
const QString kFacior = QStringLiteral("facior");
const QString kNtFacior = QStringLiteral("ntfacior");

// Training controls, the same texts in both suites.
const QString kStart = QStringLiteral("1");
const QString kAccept = QStringLiteral("2");
const QString kReject = QStringLiteral("3");
const QString kErase = QStringLiteral("4");
const QString kReset = QStringLiteral("5");

const QString kUnexpectedMentrixRequest =
    QStringLiteral("[MtxResult] Error: received unexpected training request.");
const QString kUnexpectedMentrixAction =
    QStringLiteral("[MtxResult] Error: received unexpected training action.");
const QString kUnexpectedAutoSampling =
    QStringLiteral("[MtxResult] Error: received unexpected auto-sampling request.");
const QString kUnexpectedFaciorRequest =
    QStringLiteral("[FcrResult] Error: received unexpected training request.");

// Reply codes.
constexpr int CODE_OK = 0;
constexpr int CODE_UNSUPPORTED = 1;
constexpr int CODE_INVALID_CACHE_SIZE = 769;
constexpr int CODE_INVALID_CACHE_SWITCH = 770;
constexpr int CODE_UNEXPECTED_ACTION = 772;
constexpr int CODE_UNEXPECTED_REQUEST = 773;
constexpr int CODE_INVALID_ACTIONS = 774;
constexpr int CODE_TOO_MANY_ACTIONS = 775;

// Every Mentrix action but neutral: push (2) to disappear (8192).
constexpr unsigned kActivatableActions = 0x3FFE;
constexpr unsigned kLastActionBit = 8192;

// Delays of the dialogues, in milliseconds.
constexpr int kMentrixAcceptDelay = 500;
constexpr int kMentrixRejectDelay = 100;
constexpr int kMentrixEraseDelay = 500;
constexpr int kAutoSamplingDelay = 500;
constexpr int kSignatureDelay = 500;
constexpr int kCalibrationTime = 10000;
constexpr int kFaciorStartDelay = 2000;
constexpr int kFaciorTrainingTime = 8000;
constexpr int kFaciorAcceptDelay = 1500;
constexpr int kFaciorRejectDelay = 100;
constexpr int kFaciorEraseDelay = 1500;

// A stored number truncated to a whole number, as a bit mask. Texts come
// from clients, so a value beyond the integers reads as 0 instead of
// overflowing the conversion.
unsigned truncatedMask(const QString& text) {
    const double number = text.toDouble();
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return 0;
    return static_cast<unsigned>(static_cast<long long>(number));
}

QString maskText(unsigned mask) {
    return QString::number(mask);
}

int bitCount(unsigned mask) {
    int count = 0;
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

QString ratingText(double rating) {
    return QString::number(rating, 'g', 6);
}

QString mentrixKey(const QString& name) {
    return kMentrix + QLatin1Char('-') + name;
}

QString ratingKey(int action) {
    return mentrixKey(QStringLiteral("actionRating%1").arg(action));
}

} // namespace

int TrainingResultQueue::next() {
    if (results.size() < position + 1)
        return 0;
    const int result = results.at(position);
    if (!repeat)
        ++position;
    return result;
}

QVector<int> TrainingResultQueue::remaining() const {
    return position < results.size() ? results.mid(position) : QVector<int>();
}

void VirtualAlgorithm::Dialogue::interrupt(int s) {
    if (live(s))
        ++skip[s];
}

bool VirtualAlgorithm::Dialogue::fire(int s) {
    if (pending[s] > 0)
        --pending[s];
    if (skip[s] > 0) {
        --skip[s];
        return false;
    }
    return true;
}

VirtualAlgorithm::VirtualAlgorithm(ZuvComposerMediator* mediator, VirtualProfile* profile, QObject* parent)
    : ZuvComposerColleague(mediator, parent), m_profile(profile) {
    m_algorithms.insert(kMentrix, MENTRIX);
    for (const char* word :
         {"smile", "eyebrow", "blink", "he", "EyeMovement", "wink", "ntfacior", "blinkWinkG3"})
        m_algorithms.insert(QString::fromLatin1(word), FACIOR);
    for (QTimer* timer : {&m_smileCalibrationTimer, &m_eyebrowCalibrationTimer}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&m_smileCalibrationTimer, &QTimer::timeout, this, &VirtualAlgorithm::toggleSmileCalibrationFlag);
    connect(&m_eyebrowCalibrationTimer, &QTimer::timeout, this,
            &VirtualAlgorithm::toggleEyebrowCalibrationFlag);
    updateOverallSkillRating();
}

VirtualAlgorithm::~VirtualAlgorithm() = default;

void VirtualAlgorithm::applyToState(ZuvState*, float) {}

int VirtualAlgorithm::setParameter(const QString& suite, const QString& name, const QString& value) {
    const auto found = m_algorithms.constFind(suite);
    if (found == m_algorithms.constEnd())
        return CODE_OK;
    return found.value() == MENTRIX ? mtxSetAlgorithmParameter(suite, name, value)
                                    : fcrSetAlgorithmParameter(suite, name, value);
}

int VirtualAlgorithm::getParameter(const QString& suite, const QString& name, QString& value) {
    const auto found = m_algorithms.constFind(suite);
    if (found == m_algorithms.constEnd())
        return CODE_OK;
    return found.value() == MENTRIX ? mtxGetAlgorithmParameter(suite, name, value)
                                    : fcrGetAlgorithmParameter(suite, name, value);
}

void VirtualAlgorithm::pushTrainingResult(const QString& suite, int result) {
    setTrainingResults(suite, {result});
    if (TrainingResultQueue* queue = resultQueue(suite))
        queue->repeat = true;
}

void VirtualAlgorithm::setTrainingResults(const QString& suite, const QVector<int>& results) {
    if (TrainingResultQueue* queue = resultQueue(suite)) {
        queue->position = 0;
        queue->repeat = false;
        queue->results = results;
    }
}

QVector<int> VirtualAlgorithm::trainingResults(const QString& suite) {
    const TrainingResultQueue* queue = resultQueue(suite);
    return queue ? queue->remaining() : QVector<int>();
}

void VirtualAlgorithm::rewindTrainingResults(const QString& suite) {
    if (TrainingResultQueue* queue = resultQueue(suite))
        queue->position = 0;
}

void VirtualAlgorithm::setProfile(VirtualProfile* profile) {
    m_profile = profile;
}

void VirtualAlgorithm::setOverallSkillRating(double rating) {
    store(mentrixKey(QStringLiteral("overallSkillRating")), ratingText(rating));
}

void VirtualAlgorithm::overallSkillRating(double& rating) {
    rating = value(mentrixKey(QStringLiteral("overallSkillRating"))).toDouble();
}

void VirtualAlgorithm::setActionRating(int action, double rating) {
    store(ratingKey(action), ratingText(rating));
    if (activeActions() & static_cast<unsigned>(action))
        updateOverallSkillRating();
}

void VirtualAlgorithm::actionRating(int action, double& rating) {
    rating = value(ratingKey(action)).toDouble();
}

int VirtualAlgorithm::activeActionCount() {
    return bitCount(activeActions());
}

unsigned VirtualAlgorithm::activeActions() {
    QString text;
    getParameter(kMentrix, QStringLiteral("activeActions"), text);
    return text.toUInt();
}

// ---- Mentrix parameters ----

int VirtualAlgorithm::mtxSetAlgorithmParameter(const QString& suite, const QString& name,
                                               const QString& value) {
    if (suite != kMentrix) {
        logMessage(LOG_WARNING,
                   "Error in VirtualAlgorithm::mtxSetAlgorithmParameter() : unsupported algorithm [%s]",
                   qPrintable(suite));
        return CODE_UNSUPPORTED;
    }
    if (name == QLatin1String("activeActions"))
        return setActiveActions(value);
    if (name == QLatin1String("rebuildSignature")) {
        if (value.toFloat() != 0.0f) {
            store(mentrixKey(name), value);
            QTimer::singleShot(scaled(kSignatureDelay), Qt::PreciseTimer, this,
                               &VirtualAlgorithm::mentrixSignatureUpdated);
        }
        return CODE_OK;
    }
    static const QStringList unchecked = {"action1Threshold", "action2Threshold",    "action3Threshold",
                                          "action4Threshold", "activationThreshold", "trainingAction"};
    if (unchecked.contains(name)) {
        store(mentrixKey(name), value);
        return CODE_OK;
    }
    if (name == QLatin1String("trainingControl"))
        return mentrixTrainingControl(value);
    if (name == QLatin1String("autoSamplingNeutral"))
        return autoSamplingNeutral(value);
    if (name == QLatin1String("enableCachedClassifiers")) {
        const int enable = value.toInt();
        if (enable != 0 && enable != 1) {
            updateLogDisplay(QStringLiteral("[MtxResult] Invalid signature cache parameter."));
            return CODE_INVALID_CACHE_SWITCH;
        }
        store(mentrixKey(name), value);
        updateLogDisplay(QStringLiteral("[MtxResult] %1 signature caching.")
                             .arg(enable ? QStringLiteral("Enable") : QStringLiteral("Disable")));
        return CODE_OK;
    }
    if (name == QLatin1String("maxCachedClassifiers")) {
        if (value.toInt() < 0) {
            updateLogDisplay(QStringLiteral("[MtxResult] Invalid signature cache parameter."));
            return CODE_INVALID_CACHE_SIZE;
        }
        store(mentrixKey(name), value);
        updateLogDisplay(QStringLiteral("[MtxResult] Setting signature cache size."));
        return CODE_OK;
    }
    logMessage(LOG_WARNING,
               "Error in VirtualAlgorithm::mtxSetAlgorithmParameter() : unsupported parameter [%s]",
               qPrintable(name));
    return CODE_UNSUPPORTED;
}

int VirtualAlgorithm::mtxGetAlgorithmParameter(const QString& suite, const QString& name, QString& value) {
    value.clear();
    if (suite != kMentrix) {
        logMessage(LOG_WARNING,
                   "Error in VirtualAlgorithm::mtxGetAlgorithmParameter() : unsupported algorithm [%s]",
                   qPrintable(suite));
        return CODE_UNSUPPORTED;
    }
    static const QStringList readable = {
        "activeActions",        "maxActiveActions",  "action1Threshold",    "action2Threshold",
        "action3Threshold",     "action4Threshold",  "activationThreshold", "trainingControl",
        "trainingAction",       "trainedActions",    "trainingTimeInSec",   "enableCachedClassifiers",
        "maxCachedClassifiers", "overallSkillRating"};
    if (readable.contains(name) || name.contains(QLatin1String("actionRating"))) {
        value = this->value(mentrixKey(name));
        return CODE_OK;
    }
    logMessage(LOG_WARNING,
               "Error in VirtualAlgorithm::mtxGetAlgorithmParameter() : unsupported parameter [%s]",
               qPrintable(name));
    return CODE_UNSUPPORTED;
}

// The mask is checked as activeActions() will read it back: a text such as
// 4294967295 (what a value of -1 becomes on the wire) is refused here rather
// than stored and later read as every action active.
int VirtualAlgorithm::setActiveActions(const QString& value) {
    const unsigned mask = value.toUInt();
    if (mask & ~kActivatableActions) {
        updateLogDisplay(QStringLiteral("[MtxResult] Error : Invalid active action(s)."));
        return CODE_INVALID_ACTIONS;
    }
    if (bitCount(mask) > this->value(mentrixKey(QStringLiteral("maxActiveActions"))).toInt()) {
        updateLogDisplay(QStringLiteral("[MtxResult] Error : Max active actions reached."));
        return CODE_TOO_MANY_ACTIONS;
    }
    store(mentrixKey(QStringLiteral("activeActions")), value);
    return CODE_OK;
}

int VirtualAlgorithm::mentrixTrainingControl(const QString& value) {
    const QString controlKey = mentrixKey(QStringLiteral("trainingControl"));
    if (value == kStart) {
        // A start still waiting for its timer counts as running.
        if (m_mentrix.state != READY || m_mentrix.live(READY))
            return unexpectedMentrixRequest();
        const unsigned action = this->value(mentrixKey(QStringLiteral("trainingAction"))).toUInt();
        const unsigned active = this->value(mentrixKey(QStringLiteral("activeActions"))).toUInt();
        if (!(action & (active | 1u))) {
            updateLogDisplay(kUnexpectedMentrixAction);
            return CODE_UNEXPECTED_ACTION;
        }
        if (m_autoSampling) {
            m_autoSampling = false;
            autoSamplingCompleted();
        }
        updateLogDisplay(QStringLiteral("[MtxResult] Resetting Mentrix flags for training."));
        startDialogueTimer(m_mentrix, READY, 0, &VirtualAlgorithm::mentrixTrainingStarted);
    } else if (value == kAccept) {
        if (m_mentrix.state != DECISION)
            return unexpectedMentrixRequest();
        startDialogueTimer(m_mentrix, ACCEPTING, kMentrixAcceptDelay,
                           &VirtualAlgorithm::mentrixTrainingSaved);
        m_mentrix.state = ACCEPTING;
    } else if (value == kReject) {
        if (m_mentrix.state != DECISION)
            return unexpectedMentrixRequest();
        startDialogueTimer(m_mentrix, REJECTING, kMentrixRejectDelay,
                           &VirtualAlgorithm::mentrixTrainingRejected);
        m_mentrix.state = REJECTING;
    } else if (value == kErase) {
        if (m_mentrix.state != READY || m_mentrix.live(READY))
            return unexpectedMentrixRequest();
        startDialogueTimer(m_mentrix, ERASING, kMentrixEraseDelay,
                           &VirtualAlgorithm::mentrixTrainingDataErased);
        m_mentrix.state = ERASING;
    } else if (value == kReset) {
        mentrixTrainingReset();
    } else {
        return unexpectedMentrixRequest();
    }
    store(controlKey, value);
    return CODE_OK;
}

int VirtualAlgorithm::autoSamplingNeutral(const QString& value) {
    const bool start = value.toFloat() != 0.0f;
    if (start == m_autoSampling) {
        updateLogDisplay(kUnexpectedAutoSampling);
        return CODE_UNEXPECTED_REQUEST;
    }
    m_autoSampling = start;
    if (start)
        updateLogDisplay(QStringLiteral("[MtxResult] Auto-sampling started."));
    else
        QTimer::singleShot(scaled(kAutoSamplingDelay), Qt::PreciseTimer, this,
                           &VirtualAlgorithm::autoSamplingCompleted);
    store(mentrixKey(QStringLiteral("autoSamplingNeutral")), value);
    return CODE_OK;
}

int VirtualAlgorithm::unexpectedMentrixRequest() {
    updateLogDisplay(kUnexpectedMentrixRequest);
    return CODE_UNEXPECTED_REQUEST;
}

// ---- Mentrix dialogue ----

void VirtualAlgorithm::mentrixTrainingStarted() {
    if (!m_mentrix.fire(READY))
        return;
    updateLogDisplay(QStringLiteral("[MtxResult] Sending \"training started\"."));
    sendMentrixEvent(ZE_MENTRIX_TRAINING_STARTED);
    m_mentrix.state = TRAINING;
    m_mentrix.sufficient = m_mentrixResults.next() == 0;
    startDialogueTimer(m_mentrix, TRAINING, mentrixTrainingMilliseconds(),
                       &VirtualAlgorithm::mentrixTrainingCompleted);
    if (auto m = mediator())
        m->popTrainingResults(kMentrix);
}

void VirtualAlgorithm::mentrixTrainingCompleted() {
    if (!m_mentrix.fire(TRAINING))
        return;
    if (m_mentrix.sufficient) {
        updateLogDisplay(QStringLiteral("[MtxResult] Sending \"sufficient training data received\"."));
        sendMentrixEvent(ZE_MENTRIX_TRAINING_SUCCEEDED);
        m_mentrix.state = DECISION;
    } else {
        updateLogDisplay(QStringLiteral("[MtxResult] Sending \"insufficient training data received\"."));
        sendMentrixEvent(ZE_MENTRIX_TRAINING_FAILED);
        mentrixReadyForTraining();
    }
}

void VirtualAlgorithm::mentrixTrainingSaved() {
    if (!m_mentrix.fire(ACCEPTING))
        return;
    updateTrainedMask(mentrixKey(QStringLiteral("trainedActions")),
                      mentrixKey(QStringLiteral("trainingAction")), true);
    updateLogDisplay(QStringLiteral("[MtxResult] Sending \"training data saved\"."));
    sendMentrixEvent(ZE_MENTRIX_TRAINING_COMPLETED);
    mentrixReadyForTraining();
}

void VirtualAlgorithm::mentrixTrainingDataErased() {
    if (!m_mentrix.fire(ERASING))
        return;
    updateTrainedMask(mentrixKey(QStringLiteral("trainedActions")),
                      mentrixKey(QStringLiteral("trainingAction")), false);
    updateLogDisplay(QStringLiteral("[MtxResult] Sending \"training data erased\"."));
    sendMentrixEvent(ZE_MENTRIX_TRAINING_DATA_ERASED);
    mentrixReadyForTraining();
}

void VirtualAlgorithm::mentrixTrainingRejected() {
    if (!m_mentrix.fire(REJECTING))
        return;
    updateLogDisplay(QStringLiteral("[MtxResult] Sending \"training rejected\"."));
    sendMentrixEvent(ZE_MENTRIX_TRAINING_REJECTED);
    mentrixReadyForTraining();
}

void VirtualAlgorithm::mentrixTrainingReset() {
    m_mentrix.interrupt(m_mentrix.state);
    mentrixReadyForTraining();
    updateLogDisplay(QStringLiteral("[MtxResult] Sending \"training aborted\"."));
    sendMentrixEvent(ZE_MENTRIX_TRAINING_RESET);
}

void VirtualAlgorithm::mentrixReadyForTraining() {
    store(mentrixKey(QStringLiteral("trainingControl")), QStringLiteral("0"));
    store(mentrixKey(QStringLiteral("trainingAction")), QStringLiteral("1"));
    m_mentrix.state = READY;
    m_mentrix.sufficient = false;
    updateLogDisplay(QStringLiteral("[MtxResult] Ready for training."));
}

void VirtualAlgorithm::autoSamplingCompleted() {
    const QString trainedKey = mentrixKey(QStringLiteral("trainedActions"));
    store(trainedKey, maskText(truncatedMask(value(trainedKey)) | 1u));
    updateLogDisplay(QStringLiteral("[MtxResult] Sending \"auto-sampling completed\"."));
    sendMentrixEvent(ZE_MENTRIX_NEUTRAL_SAMPLING_COMPLETED);
}

void VirtualAlgorithm::mentrixSignatureUpdated() {
    store(mentrixKey(QStringLiteral("rebuildSignature")), QStringLiteral("0"));
    updateOverallSkillRating();
    emit mentrixLevelChanged(activeActionCount());
    updateLogDisplay(QStringLiteral("[MtxResult] Sending \"level updated\"."));
    sendMentrixEvent(ZE_MENTRIX_SIGNATURE_UPDATED);
}

// With no active action there is nothing to average: the overall rating is 0.
void VirtualAlgorithm::updateOverallSkillRating() {
    const unsigned mask = activeActions();
    double sum = 0.0;
    int count = 0;
    for (unsigned bit = 1; bit <= kLastActionBit; bit <<= 1) {
        if (!(mask & bit))
            continue;
        double rating = 0.0;
        actionRating(static_cast<int>(bit), rating);
        sum += rating;
        ++count;
    }
    setOverallSkillRating(count ? sum / count : 0.0);
}

// ---- Facior parameters ----

int VirtualAlgorithm::fcrSetAlgorithmParameter(const QString& suite, const QString& name,
                                               const QString& value) {
    if (name == QLatin1String("calibrate_flag")) {
        if (suite == QLatin1String("smile")) {
            m_smileCalibration = 1;
            m_smileCalibrationTimer.start(scaled(kCalibrationTime));
            return CODE_OK;
        }
        if (suite == QLatin1String("eyebrow")) {
            m_eyebrowCalibration = 1;
            m_eyebrowCalibrationTimer.start(scaled(kCalibrationTime));
            return CODE_OK;
        }
    }
    if (suite == kNtFacior && name == QLatin1String("trainingControl") && faciorTrainingControl(value))
        return CODE_OK;
    store(suite + QLatin1Char('-') + name, value);
    return CODE_OK;
}

int VirtualAlgorithm::fcrGetAlgorithmParameter(const QString& suite, const QString& name, QString& value) {
    if (name == QLatin1String("calibrate_flag")) {
        if (suite == QLatin1String("smile")) {
            value = QString::number(m_smileCalibration ? 1 : 0);
            return CODE_OK;
        }
        if (suite == QLatin1String("eyebrow")) {
            value = QString::number(m_eyebrowCalibration ? 1 : 0);
            return CODE_OK;
        }
    }
    value = this->value(suite + QLatin1Char('-') + name);
    return CODE_OK;
}

// Each set restarts the flag's one timer, so the flag stays up for the full
// time after the last set and then falls.
void VirtualAlgorithm::toggleSmileCalibrationFlag() {
    m_smileCalibration = 0;
}

void VirtualAlgorithm::toggleEyebrowCalibrationFlag() {
    m_eyebrowCalibration = 0;
}

// ---- Facior dialogue ----

bool VirtualAlgorithm::faciorTrainingControl(const QString& value) {
    if (value == kStart) {
        if (m_facior.state != READY) {
            unexpectedFaciorRequest();
            return true;
        }
        updateLogDisplay(QStringLiteral("[FcrResult] Resetting Facior flags for training."));
        startDialogueTimer(m_facior, TRAINING, kFaciorStartDelay, &VirtualAlgorithm::faciorTrainingStarted);
        m_facior.state = TRAINING;
    } else if (value == kAccept || value == kReject) {
        // A decision needs the completion to have fired with enough data;
        // one sent during the training is refused.
        if (m_facior.state != DECISION || m_facior.live(DECISION)) {
            unexpectedFaciorRequest();
            return true;
        }
        if (value == kAccept) {
            startDialogueTimer(m_facior, ACCEPTING, kFaciorAcceptDelay,
                               &VirtualAlgorithm::faciorTrainingSaved);
            m_facior.state = ACCEPTING;
        } else {
            m_facior.state = REJECTING;
            startDialogueTimer(m_facior, REJECTING, kFaciorRejectDelay,
                               &VirtualAlgorithm::faciorTrainingRejected);
        }
    } else if (value == kErase) {
        if (m_facior.state != READY) {
            unexpectedFaciorRequest();
            return true;
        }
        startDialogueTimer(m_facior, ERASING, kFaciorEraseDelay, &VirtualAlgorithm::faciorTrainingDataErased);
        m_facior.state = ERASING;
    } else if (value == kReset) {
        faciorTrainingReset();
    } else {
        return false;
    }
    return true;
}

void VirtualAlgorithm::unexpectedFaciorRequest() {
    updateLogDisplay(kUnexpectedFaciorRequest);
}

void VirtualAlgorithm::faciorTrainingStarted() {
    if (!m_facior.fire(TRAINING))
        return;
    updateLogDisplay(QStringLiteral("[FcrResult] Sending \"training started.\""));
    m_facior.state = DECISION;
    sendFaciorEvent(ZE_FACIOR_TRAINING_STARTED);
    m_facior.sufficient = m_faciorResults.next() == 0;
    startDialogueTimer(m_facior, DECISION, kFaciorTrainingTime, &VirtualAlgorithm::faciorTrainingCompleted);
    if (auto m = mediator())
        m->popTrainingResults(kFacior);
}

void VirtualAlgorithm::faciorTrainingCompleted() {
    if (!m_facior.fire(DECISION))
        return;
    if (m_facior.sufficient) {
        updateLogDisplay(QStringLiteral("[FcrResult] Sending \"sufficient training data received.\""));
        sendFaciorEvent(ZE_FACIOR_TRAINING_SUCCEEDED);
    } else {
        updateLogDisplay(QStringLiteral("[FcrResult] Sending \"insufficient training data received.\""));
        sendFaciorEvent(ZE_FACIOR_TRAINING_FAILED);
        faciorReadyForTraining();
    }
}

void VirtualAlgorithm::faciorTrainingSaved() {
    if (!m_facior.fire(ACCEPTING))
        return;
    const unsigned trained = updateTrainedMask(kNtFacior + QStringLiteral("-trainedActions"),
                                               kNtFacior + QStringLiteral("-trainingExpression"), true);
    if ((trained & 1u) && trained > 1)
        store(kNtFacior + QStringLiteral("-trainedSigEnabled"), QStringLiteral("1"));
    updateLogDisplay(QStringLiteral("[FcrResult] Sending \"training data saved.\""));
    sendFaciorEvent(ZE_FACIOR_TRAINING_COMPLETED);
    faciorReadyForTraining();
}

void VirtualAlgorithm::faciorTrainingDataErased() {
    if (!m_facior.fire(ERASING))
        return;
    const unsigned trained = updateTrainedMask(kNtFacior + QStringLiteral("-trainedActions"),
                                               kNtFacior + QStringLiteral("-trainingExpression"), false);
    if (!(trained & 1u) || trained <= 1) {
        store(kNtFacior + QStringLiteral("-useUniversalSig"), QStringLiteral("1"));
        store(kNtFacior + QStringLiteral("-trainedSigEnabled"), QStringLiteral("0"));
    }
    updateLogDisplay(QStringLiteral("[FcrResult] Sending \"training data erased.\""));
    sendFaciorEvent(ZE_FACIOR_TRAINING_DATA_ERASED);
    faciorReadyForTraining();
}

void VirtualAlgorithm::faciorTrainingRejected() {
    if (!m_facior.fire(REJECTING))
        return;
    faciorReadyForTraining();
    updateLogDisplay(QStringLiteral("[FcrResult] Sending \"training data rejected.\""));
    sendFaciorEvent(ZE_FACIOR_TRAINING_REJECTED);
}

void VirtualAlgorithm::faciorTrainingReset() {
    m_facior.interrupt(m_facior.state);
    faciorReadyForTraining();
    updateLogDisplay(QStringLiteral("[FcrResult] Sending \"training flags reset.\""));
    sendFaciorEvent(ZE_FACIOR_TRAINING_RESET);
}

void VirtualAlgorithm::faciorReadyForTraining() {
    m_facior.state = READY;
    m_facior.sufficient = false;
    updateLogDisplay(QStringLiteral("[FcrResult] Ready for training."));
}

// ---- Helpers ----

template <typename Slot>
void VirtualAlgorithm::startDialogueTimer(Dialogue& dialogue, int state, int milliseconds, Slot slot) {
    ++dialogue.pending[state];
    QTimer::singleShot(scaled(milliseconds), Qt::PreciseTimer, this, slot);
}

// The trained mask under `maskKey` with the bits stored under `bitsKey` added
// or removed, stored back as unsigned decimal text and returned.
unsigned VirtualAlgorithm::updateTrainedMask(const QString& maskKey, const QString& bitsKey, bool add) {
    const unsigned bits = truncatedMask(value(bitsKey));
    const unsigned mask = truncatedMask(value(maskKey));
    const unsigned updated = add ? (mask | bits) : (mask & ~bits);
    store(maskKey, maskText(updated));
    return updated;
}

int VirtualAlgorithm::scaled(int milliseconds) const {
    return static_cast<int>(std::lround(milliseconds * m_delayScale));
}

// The stored training time in whole milliseconds, kept within a timer's range.
int VirtualAlgorithm::mentrixTrainingMilliseconds() {
    const double ms = value(mentrixKey(QStringLiteral("trainingTimeInSec"))).toDouble() * 1000.0;
    if (!(ms > 0.0))
        return 0;
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

TrainingResultQueue* VirtualAlgorithm::resultQueue(const QString& suite) {
    if (suite == kMentrix)
        return &m_mentrixResults;
    if (suite == kFacior)
        return &m_faciorResults;
    return nullptr;
}

VirtualZuvEngine* VirtualAlgorithm::engine() const {
    return qobject_cast<VirtualZuvEngine*>(parent());
}

void VirtualAlgorithm::sendMentrixEvent(ZE_MentrixEvent_t event) {
    if (auto m = mediator())
        m->algSendMentrixEvent(engine(), event);
}

void VirtualAlgorithm::sendFaciorEvent(ZE_FaciorEvent_t event) {
    if (auto m = mediator())
        m->algSendFaciorEvent(engine(), event);
}

void VirtualAlgorithm::updateLogDisplay(const QString& text) {
    if (auto m = mediator())
        m->algUpdateLogDisplay(engine(), text);
}

QString VirtualAlgorithm::value(const QString& key) {
    return m_profile ? m_profile->value(key) : QString();
}

void VirtualAlgorithm::store(const QString& key, const QString& text) {
    if (m_profile)
        m_profile->setValue(key, text);
}

} // namespace Zuvion::Composer
