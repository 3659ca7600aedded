#pragma once
// Holds one loaded ZML script and answers, for any tick, the state the
// simulated headset shows then. Ticks with a key frame get it as rendered;
// ticks between key frames get the latest earlier key frame with the eye
// autoreset applied, and up to 100 of these derived records are cached,
// least recently used dropped first.
//
// Owned by one script engine and used on the GUI thread only; no locking.

#include "composer/mediator/ZuvComposerColleague.h"
#include "composer/zml/ZmlScript.h"
#include "model/state/ZuvState.h"

#include <QCache>
#include <QString>

#include <memory>

namespace Zuvion::Composer {

class ZuvStateController : public ZuvComposerColleague {
    Q_OBJECT

public:
    static constexpr int kCacheCost = 100;

    explicit ZuvStateController(ZuvComposerMediator* mediator, QObject* parent = nullptr);
    ~ZuvStateController() override;

    // Empties the script and the cache, then reads the file. On failure the
    // error text is the reader's ("The file %1 could not be opened." or
    // "ZML parse error on line %1, column %2: %3") and the script keeps what
    // was read before the error; callers treat it as absent.
    bool load(const QString& path);
    // The error text of the last failed load.
    QString errorString() const { return m_errorText; }
    // Copies the state of the tick into the destination. False, leaving the
    // destination untouched, for a null destination and for a tick before
    // the first key frame (or an empty script).
    bool frame(ZuvStateHandle destination, unsigned tick);
    // Ticks to play; 0 before any load.
    unsigned length() const { return m_script.scriptLength(); }
    // Whether a derived frame of the tick is cached; does not touch the
    // order of use.
    bool hasCachedFrame(unsigned tick) const { return m_frameCache->contains(tick); }

private:
    QString m_errorText;
    ZmlScript m_script;
    // Derived frames by tick; declared after the script so it goes first.
    std::unique_ptr<QCache<unsigned, ZuvState>> m_frameCache;
};

} // namespace Zuvion::Composer
