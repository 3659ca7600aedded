#pragma once
// The real data folders: QStandardPaths (GenericDataLocation for the shared
// folder, AppDataLocation for the program's own) and the working directory.

#include "platform/AppPaths.h"

namespace Zuvion {

class StandardAppPaths final : public AppPaths {
public:
    bool commonDataFolder(std::string& out) override;
    bool userDataFolder(std::string& out) override;
    bool currentFolder(std::string& out) override;
    MakeResult makePrivateFolder(const std::string& path) override;
    std::size_t maxPathLength() const override;
};

} // namespace Zuvion
