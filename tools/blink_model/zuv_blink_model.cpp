// zuv_blink_model: fits the built-in blink model's coefficients on synthetic
// eye recordings and writes them as the C++ source that the detection
// compiles in (detection/facior/BlinkModelData.cpp). What the fit reached
// goes to the standard output.

#include "tools/GeneratedSource.h"
#include "tools/blink_model/BlinkModelFit.h"

#include <cstdio>
#include <cstdlib>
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
    return writeGeneratedSource("zuv_blink_model", out, [&] {
        const BlinkModelFit::FitRun run = BlinkModelFit::fitBlinkModel(seed);
        return GeneratedSource{BlinkModelFit::blinkModelSource(run.coefficients, seed), run.report};
    });
}
