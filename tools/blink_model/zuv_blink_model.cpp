// zuv_blink_model: fits the built-in blink model's coefficients on synthetic
// eye recordings and writes them as the C++ source that the detection
// compiles in (detection/facior/BlinkModelData.cpp). What the fit reached
// goes to the standard output.

#include "tools/blink_model/BlinkModelFit.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Zuvion;

int main(int argc, char** argv) {
    std::string out;
    unsigned long long seed = BlinkModelFit::DEFAULT_SEED;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: zuv_blink_model --out FILE [--seed N]\n");
        return 2;
    }
    try {
        const BlinkModelFit::FitRun run = BlinkModelFit::fitBlinkModel(seed);
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file << BlinkModelFit::blinkModelSource(run.coefficients, seed);
        file.close();
        if (!file) {
            std::fprintf(stderr, "zuv_blink_model: cannot write %s\n", out.c_str());
            return 1;
        }
        std::fputs(run.report.c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zuv_blink_model: %s\n", e.what());
        return 1;
    }
    return 0;
}
