#pragma once
// The stand-in for the data folders that tests drive: each folder is a path
// the test gives or an empty text for "not known"; making a folder fails on
// cue for the paths the test names and otherwise makes it for real (so that
// files can be written there). Every call is recorded by name, in order.

#include "platform/AppPaths.h"

#include <set>
#include <string>
#include <vector>

namespace Zuvion {

class ScriptedAppPaths final : public AppPaths {
public:
    // Empty: the folder is not known.
    std::string common;
    std::string user;
    std::string current;
    // Making these paths fails.
    std::set<std::string> failingFolders;
    std::size_t pathLimit = 4096;

    // "common", "user", "current" and "make <path>", oldest first.
    std::vector<std::string> calls;

    bool commonDataFolder(std::string& out) override;
    bool userDataFolder(std::string& out) override;
    bool currentFolder(std::string& out) override;
    MakeResult makePrivateFolder(const std::string& path) override;
    std::size_t maxPathLength() const override { return pathLimit; }

private:
    bool answer(const char* call, const std::string& folder, std::string& out);
};

} // namespace Zuvion
