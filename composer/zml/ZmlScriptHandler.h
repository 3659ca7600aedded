#pragma once
// Reads one ZML script (.zuv, XML with 32 ticks a second) into a ZmlScript.
// Each element is checked against a small grammar as it opens; when a "time"
// element closes, its events are rendered into one key frame per tick they
// cover (renderTicks). Every refusal stops the read with a message that
// names the line and column; the script keeps what was built before it.
//
// A script comes from outside, so the reader bounds what it may cost before
// it allocates: the file size, the times, the ticks rendered and the frames
// that overlapping blocks rewrite (the limits below). No document type
// declaration is accepted, so no entity is ever declared or loaded.
//
// One handler serves one parse, on one thread.

#include "composer/zml/ZmlScript.h"
#include "composer/zml/ZmlTimelineEvent.h"
#include "model/state/ZuvState.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <initializer_list>

// The SAX classes are deprecated in Qt 5.15 but still shipped; this reader
// keeps their messages and positions.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QXmlDefaultHandler>

class QIODevice;

namespace Zuvion::Composer {

class ZmlScriptHandler : public QXmlDefaultHandler {
public:
    // Larger files are refused before they are read.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // The latest time a block may start: 24 hours. Ticks are unsigned 32-bit
    // and playback counts them in ints, so far larger values would wrap.
    static constexpr unsigned kMaxTick = 24u * 3600u * 32u;
    // Ticks the renderer may render over the whole script, re-rendered ones
    // included: two hours of covered time. Also bounds one shape's length.
    static constexpr unsigned kMaxRenderedTicks = 2u * 3600u * 32u;
    // Key frames that overlapping blocks may rewrite over the whole script.
    static constexpr unsigned kMaxRewrittenFrames = 10u * kMaxRenderedTicks;

    // The device (normally a QFile on the script's path) is not owned and
    // not yet open; parse() opens it.
    explicit ZmlScriptHandler(QIODevice* device);
    ~ZmlScriptHandler() override;
    ZmlScriptHandler(const ZmlScriptHandler&) = delete;
    ZmlScriptHandler& operator=(const ZmlScriptHandler&) = delete;

    // Reads the whole device into the script. False for a null script (the
    // error text unchanged), a device that cannot be opened or read ("The
    // file %1 could not be opened."), a file above kMaxFileBytes, and any
    // refusal or malformed XML ("ZML parse error on line %1, column %2: %3").
    bool parse(ZmlScript* script);
    // The last error text; after a failed parse, the message for the user.
    QString errorString() const override;

    // SAX callbacks. Only the qualified name and the attributes are used.
    bool startElement(const QString& namespaceURI, const QString& localName, const QString& qName,
                      const QXmlAttributes& attributes) override;
    bool endElement(const QString& namespaceURI, const QString& localName, const QString& qName) override;
    bool fatalError(const QXmlParseException& exception) override;
    // Refuses every document type declaration before its subset is read.
    bool startDTD(const QString& name, const QString& publicId, const QString& systemId) override;

private:
    // The timelines of a time block: Mentrix, upper face, lower face, eye and
    // the five Moodra scores (their order is in the source file).
    static constexpr int kTimelineCount = 9;
    static constexpr int kChannels = ZS_CONTACT_QUALITY_CHANNELS;

    bool refuse(const QString& message);
    bool readDevice(QByteArray& bytes);
    bool requireAttributes(const QXmlAttributes& attributes, std::initializer_list<const char*> names);

    bool startZml(const QXmlAttributes& attributes);
    bool startAutoreset(const QXmlAttributes& attributes);
    bool startRequest(const QXmlAttributes& attributes);
    bool startTime(const QXmlAttributes& attributes);
    bool startGroup(const QString& qName, const QXmlAttributes& attributes, int line,
                    const QHash<QString, int>& events);
    bool startMoodra(const QString& qName, const QXmlAttributes& attributes);
    bool startSignalQuality(const QXmlAttributes& attributes);
    bool startContactQuality(const QXmlAttributes& attributes);
    // Fills a timeline from an event element's value or shape attributes.
    bool readEventElement(const QString& qName, const QXmlAttributes& attributes, ZmlTimelineEvent& timeline);
    // The 18 comma-separated parts of a quality list, or false when there
    // are not exactly 18 (counted before anything is split).
    bool splitQualityList(const QXmlAttributes& attributes, QStringList& parts);

    // Renders the block, then forgets its timelines and duplicate flags.
    bool endTimeBlock();
    bool renderTicks();
    // The action code of a Mentrix or face timeline's event and its value at
    // the tick.
    void writeCoded(ZuvStateHandle state, int line, unsigned tick) const;
    // Step 2 passes the timelines active at the tick, step 3 the value events
    // only; a timeline not passed gives 0. Nothing is written when none is.
    void writeMoodra(ZuvStateHandle state, unsigned tick, bool valueEventsOnly) const;
    void applyEyeEvent(ZuvStateHandle state, float value) const;

    QIODevice* m_device;
    ZmlScript* m_script = nullptr;
    QHash<QString, int> m_tagStates;     // element name to its state
    QHash<QString, int> m_mentrixEvents; // event name to the code rendered
    QHash<QString, int> m_upperFaceEvents;
    QHash<QString, int> m_lowerFaceEvents;
    QHash<QString, int> m_eyeEvents;
    QVector<int> m_stateStack;             // states of the open elements
    bool m_groupSeen[kTimelineCount] = {}; // per timeline: set in this block
    QString m_errorText;
    unsigned m_currentTick = 0; // the block's tick, then the tick after the last rendered
    bool m_overlapping = false; // the block starts before ticks already rendered
    bool m_qualityChanged = false;
    ZuvState m_runningState; // carried from tick to tick and block to block
    float m_signalValues[kChannels];
    int m_channelLevels[kChannels];
    ZmlTimelineEvent m_timelines[kTimelineCount];
    // Spent of the render and rewrite budgets.
    unsigned long long m_renderedTicks = 0;
    unsigned long long m_rewrittenFrames = 0;
};

} // namespace Zuvion::Composer

QT_WARNING_POP
