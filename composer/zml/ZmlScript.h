#pragma once
// A read ZML script: one prepared state record (key frame) per rendered tick,
// the eye autoreset settings, the scripted training outcomes and the length
// to play. Built once by ZmlScriptHandler; unchanged afterwards, so playback
// only copies prepared records.

#include "model/state/ZuvState.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <cstddef>
#include <map>

namespace Zuvion::Composer {

class ZmlScript {
public:
    ZmlScript() = default;
    virtual ~ZmlScript();
    ZmlScript(const ZmlScript&) = delete;
    ZmlScript& operator=(const ZmlScript&) = delete;

    // Empties the autoreset table and the outcome lists, frees every key
    // frame and sets the length to 0.
    void clear();

    bool hasKeyFrame(unsigned tick) const { return m_keyFrames.count(tick) != 0; }
    // The frame of exactly this tick, or null. Valid until the frame is
    // replaced or the script cleared.
    const ZuvState* keyFrame(unsigned tick) const;
    // Copies the frame of exactly this tick; false when there is none.
    bool copyKeyFrame(unsigned tick, ZuvStateHandle destination) const;
    // Copies the frame with the greatest tick not above `tick`; false when
    // there is none.
    bool latestKeyFrame(unsigned tick, ZuvStateHandle destination) const;
    // Stores a copy of the record at the tick, replacing any frame there.
    void setKeyFrame(unsigned tick, const ZuvState& record);
    std::size_t keyFrameCount() const { return m_keyFrames.size(); }
    // The number of frames at `tick` or later.
    std::size_t keyFramesFrom(unsigned tick) const;
    // Calls fn(tick, ZuvState&) on every frame at `tick` or later, in
    // ascending order; the renderer rewrites later frames in place.
    template <typename Fn> void updateKeyFramesFrom(unsigned tick, Fn fn) {
        for (auto it = m_keyFrames.lower_bound(tick); it != m_keyFrames.end(); ++it)
            fn(it->first, it->second);
    }

    // Eye events that reset by themselves, by key ("facior_eye_blink",
    // "facior_eye_wink_left", "facior_eye_wink_right", "facior_eye_look_left",
    // "facior_eye_look_right"); a later setting of a key replaces the earlier.
    void setAutoreset(const QString& key, bool on) { m_autoresetTable.insert(key, on); }
    const QHash<QString, bool>& autoresetTable() const { return m_autoresetTable; }
    // Applies every autoreset that is on: a closed blink or wink opens, a
    // look to the side returns to the centre.
    void applyAutoreset(ZuvStateHandle record) const;

    // Scripted training outcomes in file order: 0 "OK", 1 "NOT_ENOUGH_DATA".
    QVector<int>& mentrixTrainingResults() { return m_mentrixTrainingResults; }
    const QVector<int>& mentrixTrainingResults() const { return m_mentrixTrainingResults; }
    QVector<int>& faciorTrainingResults() { return m_faciorTrainingResults; }
    const QVector<int>& faciorTrainingResults() const { return m_faciorTrainingResults; }

    // Ticks to play: the last rendered tick plus 2; 0 for an empty script.
    unsigned scriptLength() const { return m_scriptLength; }
    void setScriptLength(unsigned length) { m_scriptLength = length; }

private:
    QHash<QString, bool> m_autoresetTable;
    QVector<int> m_mentrixTrainingResults;
    QVector<int> m_faciorTrainingResults;
    std::map<unsigned, ZuvState> m_keyFrames; // node-based: a frame never moves
    unsigned m_scriptLength = 0;
};

} // namespace Zuvion::Composer
