// zuv_facior_signature: trains the built-in universal facial-expression
// signature on synthetic epochs and writes it as the C++ source that the
// detection compiles in (detection/facior/UniversalSignatureData.cpp).
// What pinning the shipped values moved goes to the standard output.

#include "tools/facior_signature/UniversalSignatureTrainer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace Zuvion;

int main(int argc, char** argv) {
    std::string out;
    unsigned long long seed = FaciorSignature::DEFAULT_SEED;
    unsigned long epochs = FaciorSignature::DEFAULT_EPOCHS_PER_CLASS;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--epochs" && hasValue) {
            epochs = std::strtoul(argv[++i], nullptr, 10);
        } else {
            out.clear();
            break;
        }
    }
    if (out.empty() || epochs < 20 || epochs > 5000) {
        std::fprintf(stderr,
                     "usage: zuv_facior_signature --out FILE [--seed N] [--epochs PER_CLASS (20..5000)]\n");
        return 2;
    }
    try {
        const auto run = FaciorSignature::generateUniversalSignature(seed, static_cast<unsigned>(epochs));
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file << FaciorSignature::universalSignatureSource(run.signature, seed, static_cast<unsigned>(epochs));
        file.close();
        if (!file) {
            std::fprintf(stderr, "zuv_facior_signature: cannot write %s\n", out.c_str());
            return 1;
        }
        std::fputs(run.report.c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zuv_facior_signature: %s\n", e.what());
        return 1;
    }
    return 0;
}
