// Arbitrary text as the receiver settings file, through both of its readers:
// the key layouts are refused as a whole or build a key for any serial, and
// at most two receiver id pairs are taken.
#include "input/HidReceiverIds.h"
#include "input/KeyLayouts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto layouts = Zuvion::StreamKeyLayouts::parse(text);
        if (!layouts)
            std::abort();
        Zuvion::StreamKey key;
        for (const wchar_t* serial : {L"", L"SN-1", L"SN-00042", L"\x1234\xffff\x0041\x0042\x0043"})
            for (int flag : {0, 1})
                layouts->buildKey(serial, flag, key);
    } catch (const Zuvion::KeyLayoutError&) {
    }
    const Zuvion::HidReceiverIds ids = Zuvion::parseReceiverIds(text, "receiver.cfg");
    if (ids.pairs.size() > Zuvion::HidReceiverIds::MAX_PAIRS)
        std::abort();
    return 0;
}
