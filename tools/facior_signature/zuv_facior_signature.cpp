// zuv_facior_signature: trains the built-in universal facial-expression
// signature on synthetic epochs and writes it as the C++ source that the
// detection compiles in (detection/facior/UniversalSignatureData.cpp).
// What pinning the shipped values moved goes to the standard output.

#include "tools/GeneratedSource.h"
#include "tools/facior_signature/UniversalSignatureTrainer.h"

#include <cstdio>
#include <string>

using namespace Zuvion;

int main(int argc, char** argv) {
    unsigned long long seed = FaciorSignature::DEFAULT_SEED;
    unsigned long long epochs = FaciorSignature::DEFAULT_EPOCHS_PER_CLASS;
    const std::string out = readGeneratorArgs(argc, argv, {{"--seed", &seed}, {"--epochs", &epochs}});
    if (out.empty() || epochs < 20 || epochs > 5000) {
        std::fprintf(stderr,
                     "usage: zuv_facior_signature --out FILE [--seed N] [--epochs PER_CLASS (20..5000)]\n");
        return 2;
    }
    return writeGeneratedSource("zuv_facior_signature", out, [&] {
        const auto run = FaciorSignature::generateUniversalSignature(seed, static_cast<unsigned>(epochs));
        return GeneratedSource{
            FaciorSignature::universalSignatureSource(run.signature, seed, static_cast<unsigned>(epochs)),
            run.report};
    });
}
