#include "composer/zml/ZmlScriptHandler.h"

#include "composer/zml/StateSetters.h"
#include "foundation/RegularFile.h"
#include "model/state/ContactQualityLevel.h"

#include <QFileDevice>
#include <QIODevice>
#include <QLatin1String>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

// This file is the reader over Qt's deprecated SAX classes.
QT_WARNING_DISABLE_DEPRECATED

namespace Zuvion::Composer {

namespace {

enum ElementState {
    DocumentState = 0,
    ZmlState,
    ConfigState,
    AutoresetState,
    ZeStatusState,
    RequestState,
    SequenceState,
    TimeState,
    MentrixState,
    UpperFaceState,
    LowerFaceState,
    EyeState,
    MoodraState,
    SignalQualityState,
    ContactQualityState,
};

// The grammar: each element opens only directly inside its parent. Start
// tags are matched without regard to case, in this order.
struct ElementRule {
    const char* name;
    ElementState state;
    ElementState parent;
};
const ElementRule kElements[] = {
    {"ZML", ZmlState, DocumentState},
    {"config", ConfigState, ZmlState},
    {"autoreset", AutoresetState, ConfigState},
    {"ze_status", ZeStatusState, ZmlState},
    {"request", RequestState, ZeStatusState},
    {"sequence", SequenceState, ZmlState},
    {"time", TimeState, SequenceState},
    {"mentrix", MentrixState, TimeState},
    {"facior_upperface", UpperFaceState, TimeState},
    {"facior_lowerface", LowerFaceState, TimeState},
    {"facior_eye", EyeState, TimeState},
    {"moodra", MoodraState, TimeState},
    {"signal_quality", SignalQualityState, TimeState},
    {"contact_quality", ContactQualityState, TimeState},
};

enum Timeline {
    MentrixLine = 0,
    UpperFaceLine,
    LowerFaceLine,
    EyeLine,
    ExcitementShortTermLine,
    ExcitementLongTermLine,
    EngagementBoredomLine,
    MeditationLine,
    FrustrationLine,
};
// The timelines that write an action code and its power.
constexpr int kCodedLines[] = {MentrixLine, UpperFaceLine, LowerFaceLine};
constexpr int kMoodraLines = 5;
// The Moodra event names, matched without regard to case, in timeline order.
const char* const kMoodraEvents[kMoodraLines] = {"excitement_short_term", "excitement_long_term",
                                                 "engagement_boredom", "meditation", "frustration"};

const char* const kAutoresetKeys[] = {"facior_eye_blink", "facior_eye_wink_left", "facior_eye_wink_right",
                                      "facior_eye_look_left", "facior_eye_look_right"};

// The attributes of a shaped event, "shape" first.
const char* const kShapeAttributes[] = {"shape", "offset_left", "offset_right", "scale_width",
                                        "scale_height"};

void fillTable(QHash<QString, int>& table, std::initializer_list<std::pair<const char*, int>> entries) {
    for (const auto& entry : entries)
        table.insert(QString::fromLatin1(entry.first), entry.second);
}

// "<seconds>s" optionally followed by "<ticks>t" (ticks 0 to 31); anything
// after the s (with no t) or after the t is ignored.
bool parseTimeValue(const QString& text, unsigned& tick) {
    const int s = text.indexOf(QLatin1Char('s'));
    if (s < 0)
        return false;
    bool ok = false;
    const unsigned seconds = text.left(s).toUInt(&ok, 10);
    if (!ok || seconds > ZmlScriptHandler::kMaxTick / 32)
        return false;
    unsigned ticks = 0;
    const int t = text.indexOf(QLatin1Char('t'));
    if (t >= 0) {
        ticks = text.mid(s + 1, t - s - 1).toUInt(&ok, 10);
        if (!ok || ticks > 31)
            return false;
    }
    tick = seconds * 32 + ticks;
    return tick <= ZmlScriptHandler::kMaxTick;
}

// The level of a contact-quality code, or -1 for an unknown code.
int contactCodeLevel(const QString& code) {
    static const struct {
        const char* code;
        int level;
    } codes[] = {{"G", 4}, {"F", 3}, {"P", 2}, {"VB", 1}, {"NS", 0}};
    for (const auto& c : codes)
        if (code.compare(QLatin1String(c.code), Qt::CaseInsensitive) == 0)
            return c.level;
    return -1;
}

} // namespace

ZmlScriptHandler::ZmlScriptHandler(QIODevice* device) : m_device(device) {
    for (const ElementRule& rule : kElements)
        m_tagStates.insert(QString::fromLatin1(rule.name), rule.state);
    fillTable(m_mentrixEvents, {{"neutral", 1},
                                {"push", 2},
                                {"pull", 4},
                                {"lift", 8},
                                {"drop", 16},
                                {"left", 32},
                                {"right", 64},
                                {"rotate_left", 128},
                                {"rotate_right", 256},
                                {"rotate_clockwise", 512},
                                {"rotate_counter_clockwise", 1024},
                                {"rotate_forwards", 2048},
                                {"rotate_reverse", 4096},
                                {"disappear", 8192}});
    fillTable(m_upperFaceEvents, {{"eyebrow_raised", 32}, {"furrow", 64}});
    fillTable(m_lowerFaceEvents,
              {{"smile", 128}, {"clench", 256}, {"laugh", 512}, {"smirk_left", 1024}, {"smirk_right", 2048}});
    fillTable(m_eyeEvents,
              {{"blink", 2}, {"wink_left", 4}, {"wink_right", 8}, {"look_left", 16}, {"look_right", 16}});
    m_stateStack.push_back(DocumentState);
    // A script's first frame shows every channel good and the neutral action
    // unless the script says otherwise.
    ZS_Init(&m_runningState);
    std::fill(std::begin(m_signalValues), std::end(m_signalValues), 1.0f);
    std::fill(std::begin(m_channelLevels), std::end(m_channelLevels), 4);
    setContactQualityChannels(&m_runningState, kChannels, m_channelLevels);
}

ZmlScriptHandler::~ZmlScriptHandler() = default;

bool ZmlScriptHandler::parse(ZmlScript* script) {
    if (!script)
        return false;
    m_script = script;
    QByteArray bytes;
    if (!readDevice(bytes))
        return false;
    QXmlInputSource source;
    source.setData(bytes);
    QXmlSimpleReader reader;
    reader.setContentHandler(this);
    reader.setErrorHandler(this);
    reader.setLexicalHandler(this);
    return reader.parse(&source, false);
}

bool ZmlScriptHandler::readDevice(QByteArray& bytes) {
    const auto* file = qobject_cast<QFileDevice*>(m_device);
    const QString name = file ? file->fileName() : QString();
    // A file path that names a FIFO or a device would stop the GUI thread in
    // the open: only a regular file is read.
    RegularFile regular;
    const bool notRegular = file && !name.isEmpty() && !regular.open(name.toStdString());
    regular.close();
    if (notRegular || !m_device || !m_device->open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_errorText = QStringLiteral("The file %1 could not be opened.").arg(name);
        return false;
    }
    const auto tooLarge = [&] {
        m_errorText = QStringLiteral("The file %1 is too large for a ZML script (more than %2 bytes).")
                          .arg(name, QString::number(kMaxFileBytes));
        m_device->close();
        return false;
    };
    if (!m_device->isSequential() && m_device->size() > kMaxFileBytes)
        return tooLarge();
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = m_device->read(chunk, sizeof chunk);
        if (n < 0) {
            m_errorText = QStringLiteral("The file %1 could not be read.").arg(name);
            m_device->close();
            return false;
        }
        if (n == 0)
            break;
        if (bytes.size() + n > kMaxFileBytes)
            return tooLarge();
        bytes.append(chunk, static_cast<int>(n));
    }
    m_device->close();
    return true;
}

QString ZmlScriptHandler::errorString() const {
    return m_errorText;
}

bool ZmlScriptHandler::refuse(const QString& message) {
    m_errorText = message;
    return false;
}

bool ZmlScriptHandler::fatalError(const QXmlParseException& exception) {
    m_errorText = QStringLiteral("ZML parse error on line %1, column %2: %3")
                      .arg(QString::number(exception.lineNumber()), QString::number(exception.columnNumber()),
                           exception.message());
    return false;
}

bool ZmlScriptHandler::startDTD(const QString&, const QString&, const QString&) {
    // An internal subset could declare entities that expand without bound,
    // an external one would load a file: scripts need neither.
    return refuse(QStringLiteral("document type declarations are not permitted."));
}

bool ZmlScriptHandler::requireAttributes(const QXmlAttributes& attributes,
                                         std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (attributes.index(QLatin1String(name)) < 0)
            return refuse(QStringLiteral("missing '%1' attribute.").arg(QLatin1String(name)));
    return true;
}

bool ZmlScriptHandler::startElement(const QString&, const QString&, const QString& qName,
                                    const QXmlAttributes& attributes) {
    const ElementRule* rule = nullptr;
    for (const ElementRule& candidate : kElements)
        if (qName.compare(QLatin1String(candidate.name), Qt::CaseInsensitive) == 0) {
            rule = &candidate;
            break;
        }
    if (!rule)
        return refuse(QStringLiteral("Unrecognized ZML tag."));
    if (m_stateStack.last() != rule->parent)
        return refuse(QStringLiteral("'%1' tag unexpected.").arg(qName));

    bool accepted = true;
    switch (rule->state) {
    case ZmlState:
        accepted = startZml(attributes);
        break;
    case AutoresetState:
        accepted = startAutoreset(attributes);
        break;
    case RequestState:
        accepted = startRequest(attributes);
        break;
    case TimeState:
        accepted = startTime(attributes);
        break;
    case MentrixState:
        accepted = startGroup(qName, attributes, MentrixLine, m_mentrixEvents);
        break;
    case UpperFaceState:
        accepted = startGroup(qName, attributes, UpperFaceLine, m_upperFaceEvents);
        break;
    case LowerFaceState:
        accepted = startGroup(qName, attributes, LowerFaceLine, m_lowerFaceEvents);
        break;
    case EyeState:
        accepted = startGroup(qName, attributes, EyeLine, m_eyeEvents);
        break;
    case MoodraState:
        accepted = startMoodra(qName, attributes);
        break;
    case SignalQualityState:
        accepted = startSignalQuality(attributes);
        break;
    case ContactQualityState:
        accepted = startContactQuality(attributes);
        break;
    default: // the containers have no attributes to check
        break;
    }
    if (!accepted)
        return false;
    m_stateStack.push_back(rule->state);
    return true;
}

bool ZmlScriptHandler::endElement(const QString&, const QString&, const QString& qName) {
    const auto it = m_tagStates.constFind(qName);
    if (it == m_tagStates.constEnd())
        return refuse(QStringLiteral("Unrecognized ZML tag."));
    if (m_stateStack.last() != it.value())
        return refuse(QStringLiteral("Unexpected '%1' end tag.").arg(qName));
    if (it.value() == TimeState && !endTimeBlock())
        return false;
    m_stateStack.pop_back();
    return true;
}

bool ZmlScriptHandler::startZml(const QXmlAttributes& attributes) {
    if (!requireAttributes(attributes, {"version", "language"}))
        return false;
    if (attributes.value(QStringLiteral("language")) != QLatin1String("en_US"))
        return refuse(QStringLiteral("Unsupported language encoding. Expected 'en_US'."));
    return true;
}

bool ZmlScriptHandler::startAutoreset(const QXmlAttributes& attributes) {
    if (!requireAttributes(attributes, {"group", "event", "value"}))
        return false;
    bool ok = false;
    const int value = attributes.value(QStringLiteral("value")).toInt(&ok, 10);
    if (!ok)
        return refuse(QStringLiteral("Improperly formatted autoreset value.  Expected integer."));
    const QString key = attributes.value(QStringLiteral("group")) + QLatin1Char('_') +
                        attributes.value(QStringLiteral("event"));
    const bool known = std::any_of(std::begin(kAutoresetKeys), std::end(kAutoresetKeys),
                                   [&](const char* k) { return key == QLatin1String(k); });
    if (!known)
        return refuse(QStringLiteral("Illegal group and/or event attribute value."));
    m_script->setAutoreset(key, value != 0);
    return true;
}

bool ZmlScriptHandler::startRequest(const QXmlAttributes& attributes) {
    const QString type = attributes.value(QStringLiteral("type"));
    const QString value = attributes.value(QStringLiteral("value"));
    QVector<int>* results = nullptr;
    if (type == QLatin1String("mentrix_training"))
        results = &m_script->mentrixTrainingResults();
    else if (type == QLatin1String("facior_training"))
        results = &m_script->faciorTrainingResults();
    else
        return refuse(QStringLiteral("Invalid 'type' attribute value."));
    if (value == QLatin1String("NOT_ENOUGH_DATA"))
        results->append(1);
    else if (value == QLatin1String("OK"))
        results->append(0);
    else
        return refuse(QStringLiteral("Invalid 'value' attribute."));
    return true;
}

bool ZmlScriptHandler::startTime(const QXmlAttributes& attributes) {
    if (!requireAttributes(attributes, {"value"}))
        return false;
    unsigned tick = 0;
    if (!parseTimeValue(attributes.value(QStringLiteral("value")), tick))
        return refuse(QStringLiteral("invalid time value format."));
    if (tick < m_currentTick)
        m_overlapping = true;
    m_currentTick = tick;
    return true;
}

bool ZmlScriptHandler::startGroup(const QString& qName, const QXmlAttributes& attributes, int line,
                                  const QHash<QString, int>& events) {
    if (m_groupSeen[line])
        return refuse(QStringLiteral("duplicate '%1' tag.").arg(qName));
    if (!requireAttributes(attributes, {"event"}))
        return false;
    if (!events.contains(attributes.value(QStringLiteral("event"))))
        return refuse(QStringLiteral("unrecognized 'event' attribute value."));
    if (!readEventElement(qName, attributes, m_timelines[line]))
        return false;
    m_groupSeen[line] = true;
    return true;
}

bool ZmlScriptHandler::startMoodra(const QString& qName, const QXmlAttributes& attributes) {
    if (!requireAttributes(attributes, {"event"}))
        return false;
    const QString event = attributes.value(QStringLiteral("event"));
    int index = 0;
    while (index < kMoodraLines &&
           event.compare(QLatin1String(kMoodraEvents[index]), Qt::CaseInsensitive) != 0)
        ++index;
    if (index == kMoodraLines)
        return refuse(QStringLiteral("unrecognized 'event' attribute value."));
    const int line = ExcitementShortTermLine + index;
    if (m_groupSeen[line])
        return refuse(QStringLiteral("duplicate '%1' tag - only one '%2' event permitted per <time> block.")
                          .arg(qName, QLatin1String(kMoodraEvents[index])));
    if (!readEventElement(qName, attributes, m_timelines[line]))
        return false;
    m_groupSeen[line] = true;
    return true;
}

bool ZmlScriptHandler::readEventElement(const QString& qName, const QXmlAttributes& attributes,
                                        ZmlTimelineEvent& timeline) {
    if (!requireAttributes(attributes, {"event"}))
        return false;
    const QString event = attributes.value(QStringLiteral("event"));
    bool ok = false;

    if (attributes.index(QStringLiteral("value")) >= 0) {
        for (const char* name : kShapeAttributes)
            if (attributes.index(QLatin1String(name)) >= 0)
                return refuse(QStringLiteral("shape attributes are not permitted with 'value' attribute."));
        const float value = attributes.value(QStringLiteral("value")).toFloat(&ok);
        if (!ok)
            return refuse(QStringLiteral("invalid 'value' attribute - expected a float."));
        if (!(value >= 0.0f && value <= 1.0f)) // NaN fails too
            return refuse(QStringLiteral("invalid 'value' attribute - must be between 0 and 1."));
        timeline.setValue(qName, event, m_currentTick, value);
        return true;
    }

    if (attributes.index(QStringLiteral("shape")) < 0)
        return refuse(QStringLiteral("missing 'value' or 'shape' attribute."));
    const QString shape = attributes.value(QStringLiteral("shape"));
    int kind;
    if (shape.compare(QLatin1String("normal"), Qt::CaseInsensitive) == 0)
        kind = ZmlTimelineEvent::NormalShape;
    else if (shape.compare(QLatin1String("triangle"), Qt::CaseInsensitive) == 0)
        kind = ZmlTimelineEvent::TriangleShape;
    else
        return refuse(QStringLiteral("invalid 'shape' attribute value."));
    // offset_left, offset_right, scale_width, scale_height and their defaults.
    float numbers[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        const QLatin1String name(kShapeAttributes[i + 1]);
        if (attributes.index(name) < 0)
            continue;
        numbers[i] = attributes.value(name).toFloat(&ok);
        if (!ok || !std::isfinite(numbers[i]))
            return refuse(QStringLiteral("invalid attribute - expected a float."));
    }
    if (ZmlTimelineEvent::shapeTicks(numbers[0], numbers[1], numbers[2]) >= kMaxRenderedTicks + 1.0)
        return refuse(QStringLiteral("shape too long - at most %1 ticks permitted.").arg(kMaxRenderedTicks));
    timeline.setShape(qName, event, m_currentTick, kind, numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

bool ZmlScriptHandler::splitQualityList(const QXmlAttributes& attributes, QStringList& parts) {
    if (!requireAttributes(attributes, {"value"}))
        return false;
    const QString value = attributes.value(QStringLiteral("value"));
    if (value.count(QLatin1Char(',')) != kChannels - 1)
        return refuse(QStringLiteral("improperly formatted 'value' attribute."));
    parts = value.split(QLatin1Char(','), Qt::KeepEmptyParts);
    return true;
}

bool ZmlScriptHandler::startSignalQuality(const QXmlAttributes& attributes) {
    QStringList parts;
    if (!splitQualityList(attributes, parts))
        return false;
    for (int i = 0; i < kChannels; ++i) {
        bool ok = false;
        const float value = parts[i].toFloat(&ok);
        if (!ok || !(value >= -1.0f && value <= 1.0f)) // NaN fails too
            return refuse(QStringLiteral("value out of range."));
        m_signalValues[i] = value;
        m_channelLevels[i] = contactQualityLevel(value);
    }
    if (m_signalValues[0] != m_signalValues[1])
        return refuse(QStringLiteral("the first two signal quality readings must be the same."));
    m_qualityChanged = true;
    return true;
}

bool ZmlScriptHandler::startContactQuality(const QXmlAttributes& attributes) {
    QStringList parts;
    if (!splitQualityList(attributes, parts))
        return false;
    for (int i = 0; i < kChannels; ++i) {
        const int level = contactCodeLevel(parts[i]);
        if (level < 0)
            return refuse(QStringLiteral("unrecognized Contact Quality value."));
        m_channelLevels[i] = level;
    }
    // The first two channels are the reference sensors.
    if (m_channelLevels[0] != m_channelLevels[1])
        return refuse(QStringLiteral("the first two contact quality values (corresponding to the reference "
                                     "sensors) must be the same."));
    if (m_channelLevels[0] != 4 && m_channelLevels[0] != 1 && m_channelLevels[0] != 0)
        return refuse(QStringLiteral("the first two contact quality values (corresponding to the reference "
                                     "sensors) are limited to 'G', 'VB', and 'NS'."));
    m_qualityChanged = true;
    return true;
}

bool ZmlScriptHandler::endTimeBlock() {
    bool rendered;
    try {
        rendered = renderTicks();
    } catch (const std::bad_alloc&) {
        rendered = refuse(QStringLiteral("not enough memory to render the script."));
    }
    for (ZmlTimelineEvent& timeline : m_timelines)
        timeline.clear();
    std::fill(std::begin(m_groupSeen), std::end(m_groupSeen), false);
    return rendered;
}

void ZmlScriptHandler::writeCoded(ZuvStateHandle state, int line, unsigned tick) const {
    const ZmlTimelineEvent& timeline = m_timelines[line];
    const float power = timeline.valueAt(tick);
    switch (line) {
    case MentrixLine:
        ZS_MentrixSetCurrentAction(state, m_mentrixEvents.value(timeline.eventName(), 0));
        ZS_MentrixSetCurrentActionPower(state, power);
        break;
    case UpperFaceLine:
        setUpperFaceAction(state, m_upperFaceEvents.value(timeline.eventName(), 0));
        setUpperFaceActionPower(state, power);
        break;
    case LowerFaceLine:
        ZS_FaciorSetLowerFaceAction(state, m_lowerFaceEvents.value(timeline.eventName(), 0));
        ZS_FaciorSetLowerFaceActionPower(state, power);
        break;
    }
}

void ZmlScriptHandler::writeMoodra(ZuvStateHandle state, unsigned tick, bool valueEventsOnly) const {
    float values[kMoodraLines];
    bool any = false;
    for (int i = 0; i < kMoodraLines; ++i) {
        const ZmlTimelineEvent& line = m_timelines[ExcitementShortTermLine + i];
        const bool used = valueEventsOnly ? line.isValueEvent() : line.isActiveAt(tick);
        values[i] = used ? line.valueAt(tick) : 0.0f;
        any = any || used;
    }
    if (!any)
        return;
    setExcitementScores(state, values[0], values[1]);
    setEngagementBoredomScore(state, values[2]);
    setMeditationScore(state, values[3]);
    setFrustrationPair(state, values[4], values[4]);
}

void ZmlScriptHandler::applyEyeEvent(ZuvStateHandle state, float value) const {
    const QString& event = m_timelines[EyeLine].eventName();
    const auto is = [&](const char* name) {
        return event.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    const bool on = value != 0.0f;
    if (is("blink"))
        ZS_FaciorSetBothEyelids(state, value);
    else if (is("wink_left"))
        on ? ZS_FaciorSetLeftWink(state) : setLeftEyelid(state, 0.0f);
    else if (is("wink_right"))
        on ? ZS_FaciorSetRightWink(state) : setRightEyelid(state, 0.0f);
    else if (is("look_left"))
        on ? ZS_FaciorSetLookingLeft(state) : ZS_FaciorSetLookingCenter(state);
    else if (is("look_right"))
        on ? ZS_FaciorSetLookingRight(state) : ZS_FaciorSetLookingCenter(state);
}

// Renders the closing time block into key frames:
// 1. The block lasts as long as its longest event (at least one tick when a
//    quality element changed the levels).
// 2. Each of its ticks starts from the running state (or, in a block that
//    overlaps ticks rendered before, from the frame already there), takes the
//    events active at that tick and is stored as the tick's key frame. When
//    the eye event ends inside the block the autoreset applies.
// 3. A block that ends inside earlier frames also carries its value events
//    (and a level change) into every later frame; the running state is then
//    reloaded from the last frame.
// 4. Otherwise an eye event active at the last tick is reset by the autoreset.
bool ZmlScriptHandler::renderTicks() {
    const ZmlTimelineEvent& eye = m_timelines[EyeLine];

    unsigned count = m_qualityChanged ? 1 : 0;
    bool moodraValue = false;
    for (int i = 0; i < kTimelineCount; ++i) {
        const ZmlTimelineEvent& line = m_timelines[i];
        if (!line.isActiveAt(m_currentTick))
            continue;
        count = std::max(count, static_cast<unsigned>(line.duration()));
        if (i >= ExcitementShortTermLine && line.isValueEvent())
            moodraValue = true;
    }
    // Counted before anything is allocated, so no script exhausts memory.
    if (m_renderedTicks + count > kMaxRenderedTicks)
        return refuse(
            QStringLiteral("script too long - at most %1 ticks can be rendered.").arg(kMaxRenderedTicks));
    m_renderedTicks += count;

    ZuvState* const state = &m_runningState;
    bool eyeWasActive = false;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned tick = m_currentTick;
        if (m_overlapping)
            m_script->copyKeyFrame(tick, state);
        if (m_qualityChanged) {
            setContactQualityChannels(state, kChannels, m_channelLevels);
            if (!m_overlapping)
                m_qualityChanged = false;
        }
        for (int line : kCodedLines)
            if (m_timelines[line].isActiveAt(tick))
                writeCoded(state, line, tick);
        writeMoodra(state, tick, false);
        if (eye.isActiveAt(tick)) {
            applyEyeEvent(state, eye.valueAt(tick));
            eyeWasActive = true;
        } else if (eyeWasActive) {
            m_script->applyAutoreset(state);
            eyeWasActive = false;
        }
        m_script->setKeyFrame(tick, *state);
        ++m_currentTick;
        if (m_currentTick >= m_script->scriptLength()) {
            m_overlapping = false;
            m_script->setScriptLength(m_currentTick + 1);
        }
    }

    if (!m_overlapping) {
        if (eyeWasActive)
            m_script->applyAutoreset(state);
        return true;
    }

    const bool anyValueEvent = std::any_of(std::begin(m_timelines), std::end(m_timelines),
                                           [](const ZmlTimelineEvent& line) { return line.isValueEvent(); });
    if (m_qualityChanged || anyValueEvent) {
        const std::size_t frames = m_script->keyFramesFrom(m_currentTick);
        if (m_rewrittenFrames + frames > kMaxRewrittenFrames)
            return refuse(
                QStringLiteral("too many overlapping blocks - at most %1 key frames can be rewritten.")
                    .arg(kMaxRewrittenFrames));
        m_rewrittenFrames += frames;
        const unsigned tick = m_currentTick;
        m_script->updateKeyFramesFrom(tick, [&](unsigned, ZuvState& frame) {
            if (m_qualityChanged)
                setContactQualityChannels(&frame, kChannels, m_channelLevels);
            for (int line : kCodedLines)
                if (m_timelines[line].isValueEvent())
                    writeCoded(&frame, line, tick);
            if (moodraValue)
                writeMoodra(&frame, tick, true);
            if (eye.isValueEvent()) {
                applyEyeEvent(&frame, eye.valueAt(tick));
                m_script->applyAutoreset(&frame);
            }
        });
    }
    // Later blocks continue from the end of the script, so they start from
    // its last frame rather than from this block's last tick.
    m_overlapping = false;
    const unsigned length = m_script->scriptLength();
    m_currentTick = length > 0 ? length - 1 : 0;
    m_script->latestKeyFrame(m_currentTick, state);
    m_script->applyAutoreset(state);
    return true;
}

} // namespace Zuvion::Composer
