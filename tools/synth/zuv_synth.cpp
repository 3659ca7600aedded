// zuv_synth: writes a synthetic recording (a recorded data file with its
// truth file) and, on request, the same samples as a headset packet stream,
// plain or encrypted with the key layouts of a receiver settings file.

#include "tools/BridgeRecording.h"
#include "tools/SyntheticRecording.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Zuvion;

namespace {

void usage() {
    std::fprintf(
        stderr,
        "usage: zuv_synth --out FILE [--seconds N] [--seed N] [--plain]\n"
        "                 [--packets FILE [--key-layouts SETTINGS --serial TEXT [--layout-flag 0|1]]]\n"
        "                 [--bridge-packets FILE [--bridge-form 16|4]]\n"
        "  --out      the recorded data file; FILE.truth tells what it holds\n"
        "  --plain    rhythms and noise only, without the demo's events\n"
        "  --packets  the same samples as the headset's 32-byte packets\n"
        "  --bridge-packets  the same samples as a serial-bridge headset's packets\n");
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string out, packets, layoutsPath, serial, bridgePackets;
    int bridgeForm = 16;
    double seconds = 60;
    unsigned long long seed = 20240601;
    int layoutFlag = 1;
    bool plain = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--plain") {
            plain = true;
        } else if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::strtod(argv[++i], nullptr);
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
        } else {
            usage();
            return 2;
        }
    }
    if (out.empty() || !(seconds > 0 && seconds <= 24 * 3600) || (!layoutsPath.empty() && serial.empty()) ||
        (bridgeForm != 16 && bridgeForm != 4)) {
        usage();
        return 2;
    }
    try {
        Synthetic::Plan plan = Synthetic::demoPlan(seconds, seed);
        if (plain)
            plan.events.clear();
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
