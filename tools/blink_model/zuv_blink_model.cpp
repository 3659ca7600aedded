// zuv_blink_model: fits the built-in blink model's coefficients on synthetic
// eye recordings and writes them as the C++ source that the detection
// compiles in (detection/facior/BlinkModelData.cpp). What the fit reached
// goes to the standard output.

#include "tools/GeneratedSource.h"
#include "tools/blink_model/BlinkModelFit.h"

#include <cstdio>
#include <string>

using namespace Zuvion;

int main(int argc, char** argv) {
    unsigned long long seed = BlinkModelFit::DEFAULT_SEED;
    const std::string out = readGeneratorArgs(argc, argv, {{"--seed", &seed}});
    if (out.empty()) {
        std::fprintf(stderr, "usage: zuv_blink_model --out FILE [--seed N]\n");
        return 2;
    }
    return writeGeneratedSource("zuv_blink_model", out, [&] {
        const BlinkModelFit::FitRun run = BlinkModelFit::fitBlinkModel(seed);
        return GeneratedSource{BlinkModelFit::blinkModelSource(run.coefficients, seed), run.report};
    });
}
