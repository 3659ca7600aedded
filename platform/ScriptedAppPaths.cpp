#include "platform/ScriptedAppPaths.h"

#include "platform/StandardAppPaths.h"

namespace Zuvion {

bool ScriptedAppPaths::answer(const char* call, const std::string& folder, std::string& out) {
    calls.emplace_back(call);
    if (folder.empty())
        return false;
    out = folder;
    return true;
}

bool ScriptedAppPaths::commonDataFolder(std::string& out) {
    return answer("common", common, out);
}

bool ScriptedAppPaths::userDataFolder(std::string& out) {
    return answer("user", user, out);
}

bool ScriptedAppPaths::currentFolder(std::string& out) {
    return answer("current", current, out);
}

AppPaths::MakeResult ScriptedAppPaths::makePrivateFolder(const std::string& path) {
    calls.push_back("make " + path);
    if (failingFolders.count(path) != 0)
        return MakeResult::Failed;
    return StandardAppPaths().makePrivateFolder(path);
}

} // namespace Zuvion
