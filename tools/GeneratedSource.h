#pragma once
// The common end of the commands that generate committed source files: the
// generated text goes to the named file, what the run reached to the
// standard output, and any failure to the standard error under the
// program's name.

#include <functional>
#include <string>

namespace Zuvion {

struct GeneratedSource {
    std::string text;   // the file's content
    std::string report; // for the person running the generator
};

// Runs make and writes its result; answers the exit code: 0, or 1 when make
// throws or the file cannot be written.
int writeGeneratedSource(const char* program, const std::string& path,
                         const std::function<GeneratedSource()>& make);

} // namespace Zuvion
