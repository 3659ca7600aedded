#pragma once
// Runs a test body with the diagnostic log at level 0 writing into a file of
// a fresh folder, and answers what was written. The log is switched off again
// afterwards. And how often a text occurs in what was written.

#include "foundation/Log.h"
#include "support/TempDir.h"

#include <string>

namespace ZuvTest {

template <typename Body> std::string logged(Body body) {
    TempDir dir;
    const std::string file = dir.file("log.txt");
    Zuvion::logSetFileName(file.c_str());
    Zuvion::logSetFlags(Zuvion::LOG_FLAG_FLUSH | Zuvion::LOG_FLAG_APPEND);
    Zuvion::logSetLevel(Zuvion::LOG_DEBUG);
    body();
    Zuvion::logClose();
    Zuvion::logSetLevel(Zuvion::LOG_NONE);
    return readFile(file);
}

// How often the text occurs in a log.
inline int count(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size()))
        ++n;
    return n;
}

} // namespace ZuvTest
