#include "tools/GeneratedSource.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

namespace Zuvion {

int writeGeneratedSource(const char* program, const std::string& path,
                         const std::function<GeneratedSource()>& make) {
    try {
        const GeneratedSource source = make();
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << source.text;
        file.close();
        if (!file) {
            std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
            return 1;
        }
        std::fputs(source.report.c_str(), stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    return 0;
}

std::string readGeneratorArgs(int argc, char** argv, std::initializer_list<GeneratorOption> options) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            out = argv[++i];
            continue;
        }
        bool known = false;
        for (const GeneratorOption& option : options) {
            if (arg == option.name && hasValue) {
                *option.value = std::strtoull(argv[++i], nullptr, 10);
                known = true;
                break;
            }
        }
        if (!known)
            return std::string();
    }
    return out;
}

} // namespace Zuvion
