#pragma once
// The common end of the commands that generate committed source files: the
// generated text goes to the named file, what the run reached to the
// standard output, and any failure to the standard error under the
// program's name.

#include <functional>
#include <initializer_list>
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

// A numeric option of a generator's command line ("--seed") and where its
// value goes; the value keeps its default when the option is not given.
struct GeneratorOption {
    const char* name;
    unsigned long long* value;
};

// Reads "--out FILE" and the given numeric options, each followed by its
// value; answers the output path, or an empty one (the caller prints its
// usage) on any other word, an option without its value, or no --out.
std::string readGeneratorArgs(int argc, char** argv, std::initializer_list<GeneratorOption> options);

} // namespace Zuvion
