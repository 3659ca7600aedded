// Arbitrary bytes as a ZML script through the reader and the renderer: the
// read either succeeds or fails with a positioned message, stays within its
// render budget, and leaves a script whose frames can be served.

#include "composer/zml/ZmlScript.h"
#include "composer/zml/ZmlScriptHandler.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Zuvion::Composer::ZmlScript;
using Zuvion::Composer::ZmlScriptHandler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ZmlScript script;
    ZmlScriptHandler handler(&buffer);
    const bool ok = handler.parse(&script);
    if (!ok && !handler.errorString().startsWith(QLatin1String("ZML parse error on line ")))
        std::abort();

    const std::size_t frames = script.keyFrameCount();
    if (frames > ZmlScriptHandler::kMaxRenderedTicks)
        std::abort();
    const unsigned length = script.scriptLength();
    if (frames == 0) {
        if (length != 0)
            std::abort();
        return 0;
    }
    // The length is the last rendered tick plus 2.
    if (length < 2 || !script.hasKeyFrame(length - 2) || script.keyFramesFrom(length - 1) != 0)
        std::abort();

    // Serve a few ticks as the controller does, and check what every frame
    // must hold.
    for (unsigned tick : {0u, length / 2, length - 1, length + 100}) {
        ZuvState state;
        if (!script.copyKeyFrame(tick, &state)) {
            if (!script.latestKeyFrame(tick, &state))
                continue;
            script.applyAutoreset(&state);
        }
        if (state.signalQualityLen != ZS_CONTACT_QUALITY_CHANNELS)
            std::abort();
        for (int i = 0; i < ZS_CONTACT_QUALITY_CHANNELS; ++i)
            if (state.signalQualityData[i] < 0 || state.signalQualityData[i] > 4)
                std::abort();
    }
    return 0;
}
