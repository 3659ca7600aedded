#include "tools/GeneratedSource.h"

#include <cstdio>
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

} // namespace Zuvion
