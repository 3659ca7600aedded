#pragma once
// The main window's use of the mapping model on each new state of a user:
// which mappings fire, what they send through the main window's simulator,
// their `sent` flags and the release of held keys; and the lookups the suite
// tabs make through the main window. GUI thread only; the keys cross to the
// simulator's thread as queued jobs, except a held key's release and
// characters posted to a window, which happen at once.

#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"

#include <QList>
#include <QString>

namespace Zuvion {
class KeyboardEventSimulator;
}

namespace Zuvion::ZuvKey {

// Visits every mapping in model order. A mapping fires when it is `user`'s,
// its conditions hold on the state and it is enabled. A firing mapping sends
// (unless it is a send-once mapping already sent): posted to the window
// titled appTitle when not sendToFocus, else its key combination or its
// key string queued on `simulator`; then `sent` := sendOnce. Every other
// mapping gets `sent` := false and, when it holds a key (holdKey with
// keys), a release of that key's first character. True when any mapping
// fired, sent or not; false at once for a null state, no model or an empty
// model.
bool processMappings(ZuvMappingModel* model, KeyboardEventSimulator& simulator, int user,
                     const ZuvState* state);

// The user is gone (its headset left, or the engine): each of `user`'s
// mappings lets go of the key it holds and is re-armed, as an evaluation in
// which it does not fire would do; no such evaluation comes for the user.
void releaseUserKeys(ZuvMappingModel* model, KeyboardEventSimulator& simulator, int user);

// In model order, for each of `user`'s mappings whose conditions hold (its
// enabled flag is not consulted), the action type of its first enabled
// condition that holds. Empty for a null state or no model.
QList<int> triggeredActions(const ZuvMappingModel* model, int user, const ZuvState* state);

// The keys of `user`'s first mapping that is for the action; empty when there
// is none.
QString mappedKeysForAction(const ZuvMappingModel* model, int user, int actionType);

// `user`'s first mapping that is for the action; else a new unnamed one with
// the defaults, player `user` and one default condition on the action,
// appended to the model. Null for no model.
ZuvMapping* findOrCreateMapping(ZuvMappingModel* model, int user, int actionType);

} // namespace Zuvion::ZuvKey
