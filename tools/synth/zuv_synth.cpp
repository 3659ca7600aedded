// zuv_synth: writes a synthetic recording (a recorded data file with its
// truth file) and, on request, the same samples as a headset packet stream,
// plain or encrypted with the key layouts of a receiver settings file. A
// recording is the demo's content (spread over its length, or in rounds that
// show everything early), facial expressions or a Mentrix training session.

#include "input/ChannelTypes.h"
#include "tools/BridgeRecording.h"
#include "tools/SyntheticRecording.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace Zuvion;

namespace {

void usage() {
    std::fprintf(
        stderr,
        "usage: zuv_synth --out FILE [--seconds N | --training CODES] [--seed N] [--plain | --facial | "
        "--tour]\n"
        "                 [--contact START,ELECTRODE,LEVEL ...] [--battery-level START,LEVEL ...]\n"
        "                 [--packets FILE [--key-layouts SETTINGS --serial TEXT [--layout-flag 0|1]]]\n"
        "                 [--bridge-packets FILE [--bridge-form 16|4]]\n"
        "  --out       the recorded data file; FILE.truth tells what it holds\n"
        "  --plain     rhythms and noise only, without the demo's events\n"
        "  --facial    each facial expression and wink in turn over a quiet background\n"
        "  --tour      the demo's rhythms with its events early: every two minutes a\n"
        "              round of contact changes, blinks, looks, winks, a smile, a\n"
        "              clench and a head movement, within the round's first 90 s\n"
        "  --training  a Mentrix training session for the comma-separated action\n"
        "              codes (2 push, 4 pull ...): neutral and each action in 10-s\n"
        "              trials, three rounds, then one held-out segment of each\n"
        "  --packets   the same samples as the headset's 32-byte packets\n"
        "  --bridge-packets  the same samples as a serial-bridge headset's packets\n"
        "  --contact START,ELECTRODE,LEVEL  from START s the electrode (a name, or all)\n"
        "              reads square-wave contact level 0-4; repeatable\n"
        "  --square-wave-scaling divisor|offset  the scaling the levels are meant for\n"
        "  --receiver-board N  the board whose frames carry the square wave (3)\n"
        "  --battery-level START,LEVEL  from START s the battery reads level -1..4;\n"
        "              repeatable\n");
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// "2,4" to {2, 4}; false for anything that is not a list of numbers.
bool parseCodes(const std::string& text, std::vector<int>& codes) {
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        const std::string item = text.substr(from, comma - from);
        char* end = nullptr;
        const long code = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || code < 0 || code > 1 << 14)
            return false;
        codes.push_back(static_cast<int>(code));
        from = comma + 1;
    }
    return true;
}

// "START,WORD,NUMBER" or "START,NUMBER" (word empty) into its parts.
bool parseChange(const std::string& text, bool withWord, double& start, std::string& word, int& number) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t comma = std::min(text.find(',', from), text.size());
        parts.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    if (parts.size() != (withWord ? 3u : 2u))
        return false;
    char* end = nullptr;
    start = std::strtod(parts[0].c_str(), &end);
    if (parts[0].empty() || *end != '\0' || !(start >= 0))
        return false;
    word = withWord ? parts[1] : std::string();
    const std::string& n = parts.back();
    const long value = std::strtol(n.c_str(), &end, 10);
    if (n.empty() || *end != '\0' || value < -1 || value > 4)
        return false;
    number = static_cast<int>(value);
    return true;
}

// A contact change; false for an unknown electrode or a level outside 0-4.
bool parseContact(const std::string& text, Synthetic::ContactLevelChange& change) {
    std::string name;
    if (!parseChange(text, true, change.start, name, change.level) || change.level < 0)
        return false;
    if (name == "all") {
        change.electrode = -1;
        return true;
    }
    change.electrode = channelTypeFromName(name);
    return std::find(Synthetic::ELECTRODES.begin(), Synthetic::ELECTRODES.end(), change.electrode) !=
           Synthetic::ELECTRODES.end();
}

} // namespace

int main(int argc, char** argv) {
    std::string out, packets, layoutsPath, serial, bridgePackets;
    int bridgeForm = 16;
    double seconds = 60;
    unsigned long long seed = 20240601;
    int layoutFlag = 1;
    bool plain = false, facial = false, tour = false, secondsGiven = false;
    std::vector<int> training;
    std::vector<Synthetic::ContactLevelChange> contactLevels;
    std::vector<Synthetic::BatteryLevelChange> batteryLevels;
    Synthetic::SquareWaveScaling scaling = Synthetic::SquareWaveScaling::Divisor;
    int receiverBoard = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plain") {
            plain = true;
        } else if (arg == "--facial") {
            facial = true;
        } else if (arg == "--tour") {
            tour = true;
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::strtod(argv[++i], nullptr);
            secondsGiven = true;
        } else if (arg == "--training" && hasValue) {
            if (!parseCodes(argv[++i], training)) {
                usage();
                return 2;
            }
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--packets" && hasValue) {
            packets = argv[++i];
        } else if (arg == "--bridge-packets" && hasValue) {
            bridgePackets = argv[++i];
        } else if (arg == "--bridge-form" && hasValue) {
            bridgeForm = std::atoi(argv[++i]);
        } else if (arg == "--key-layouts" && hasValue) {
            layoutsPath = argv[++i];
        } else if (arg == "--serial" && hasValue) {
            serial = argv[++i];
        } else if (arg == "--layout-flag" && hasValue) {
            layoutFlag = std::atoi(argv[++i]);
        } else if (arg == "--contact" && hasValue) {
            Synthetic::ContactLevelChange change;
            if (!parseContact(argv[++i], change)) {
                usage();
                return 2;
            }
            contactLevels.push_back(change);
        } else if (arg == "--battery-level" && hasValue) {
            Synthetic::BatteryLevelChange change;
            std::string none;
            if (!parseChange(argv[++i], false, change.start, none, change.level)) {
                usage();
                return 2;
            }
            batteryLevels.push_back(change);
        } else if (arg == "--square-wave-scaling" && hasValue) {
            const std::string value = argv[++i];
            if (value != "divisor" && value != "offset") {
                usage();
                return 2;
            }
            scaling = value == "divisor" ? Synthetic::SquareWaveScaling::Divisor
                                         : Synthetic::SquareWaveScaling::Offset;
        } else if (arg == "--receiver-board" && hasValue) {
            receiverBoard = std::atoi(argv[++i]);
        } else {
            usage();
            return 2;
        }
    }
    if (out.empty() || !(seconds > 0 && seconds <= 24 * 3600) || (!layoutsPath.empty() && serial.empty()) ||
        (secondsGiven && !training.empty()) || (plain + facial + tour > 1) ||
        ((facial || tour) && !training.empty()) || (bridgeForm != 16 && bridgeForm != 4)) {
        usage();
        return 2;
    }
    try {
        Synthetic::Plan plan = !training.empty() ? Synthetic::trainingSessionPlan(training, 3, seed)
                               : facial          ? Synthetic::facialPlan(seconds, seed)
                               : tour            ? Synthetic::demoTourPlan(seconds, seed)
                                                 : Synthetic::demoPlan(seconds, seed);
        if (plain)
            plan.events.clear();
        // After the plan's own changes: a later change of an electrode wins.
        plan.contactLevels.insert(plan.contactLevels.end(), contactLevels.begin(), contactLevels.end());
        plan.batteryLevels = batteryLevels;
        plan.squareWaveScaling = scaling;
        plan.receiverBoard = receiverBoard;
        const Synthetic::Recording recording = Synthetic::generate(plan);
        Synthetic::writeRecording(recording, out);
        if (!packets.empty()) {
            std::vector<uint8_t> bytes = Synthetic::encodePackets(recording);
            if (!layoutsPath.empty()) {
                const auto layouts = StreamKeyLayouts::loadFile(layoutsPath);
                bytes = Synthetic::encryptStream(bytes, *layouts, std::wstring(serial.begin(), serial.end()),
                                                 layoutFlag);
            }
            if (!writeBytes(packets, bytes)) {
                std::fprintf(stderr, "zuv_synth: cannot write %s\n", packets.c_str());
                return 1;
            }
        }
        if (!bridgePackets.empty() &&
            !writeBytes(bridgePackets,
                        Synthetic::heldBridgePackets(bridgeForm == 16 ? Synthetic::BridgeForm::Channels16
                                                                      : Synthetic::BridgeForm::Channels4,
                                                     recording))) {
            std::fprintf(stderr, "zuv_synth: cannot write %s\n", bridgePackets.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zuv_synth: %s\n", e.what());
        return 1;
    }
    return 0;
}
