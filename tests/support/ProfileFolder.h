#pragma once
// The control panel's profile folder ("Zuvion") inside a test's data folder:
// the path of a user's ".zvu" file, its contents, and saved profiles made by
// hand.

#include "support/TempDir.h"

#include <filesystem>
#include <string>

namespace ZuvTest {

class ProfileFolder {
public:
    explicit ProfileFolder(const std::filesystem::path& dataFolder) : m_path(dataFolder / "Zuvion") {}

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / (name + ".zvu")).string(); }
    bool has(const std::string& name) const { return std::filesystem::exists(file(name)); }
    std::string contents(const std::string& name) const { return readFile(file(name)); }
    void save(const std::string& name, const std::string& bytes) const {
        std::filesystem::create_directories(m_path);
        writeFile(file(name), bytes);
    }

private:
    std::filesystem::path m_path;
};

} // namespace ZuvTest
