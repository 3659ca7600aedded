#include "platform/StandardAppPaths.h"

#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <sys/stat.h>

namespace Zuvion {

namespace {

bool answer(const QString& folder, std::string& out) {
    if (folder.isEmpty())
        return false;
    out = folder.toStdString();
    return true;
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace

bool StandardAppPaths::commonDataFolder(std::string& out) {
    return answer(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), out);
}

bool StandardAppPaths::userDataFolder(std::string& out) {
    return answer(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), out);
}

bool StandardAppPaths::currentFolder(std::string& out) {
    std::error_code ec;
    const std::filesystem::path current = std::filesystem::current_path(ec);
    if (ec || current.empty())
        return false;
    out = current.string();
    return true;
}

AppPaths::MakeResult StandardAppPaths::makePrivateFolder(const std::string& path) {
    if (path.empty())
        return MakeResult::Failed;
    if (isDirectory(path))
        return MakeResult::Exists;
    // The missing folders above first, from the top down; each is new and
    // private to its owner.
    const std::filesystem::path target = std::filesystem::path(path).lexically_normal();
    std::filesystem::path made;
    for (const std::filesystem::path& part : target) {
        made /= part;
        if (part.empty() || isDirectory(made.string()))
            continue;
        if (::mkdir(made.c_str(), S_IRWXU) != 0 && !(errno == EEXIST && isDirectory(made.string())))
            return MakeResult::Failed;
    }
    return isDirectory(path) ? MakeResult::Made : MakeResult::Failed;
}

std::size_t StandardAppPaths::maxPathLength() const {
    return PATH_MAX;
}

AppPaths& systemAppPaths() {
    static StandardAppPaths paths;
    return paths;
}

} // namespace Zuvion
