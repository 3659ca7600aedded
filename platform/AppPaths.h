#pragma once
// The data folders of the desktop, as the control panel needs them to keep
// its users' profiles: the data folder shared by the user's programs, the
// program's own data folder, the working directory, and the making of a
// private folder. The choice among them (the order of the fallbacks) lives
// above this interface, so it runs the same on the real folders and on the
// stand-in that tests drive.
//
// Threads: call from one thread at a time.

#include <cstddef>
#include <string>

namespace Zuvion {

class AppPaths {
public:
    enum class MakeResult {
        Made,   // the folder did not exist and now does
        Exists, // a folder was already there
        Failed, // anything else: no permission, a file in the way, no space
    };

    virtual ~AppPaths() = default;

    // Each answers false, leaving `out` alone, when the folder is not known.
    // The data folder shared by the user's programs ($XDG_DATA_HOME).
    virtual bool commonDataFolder(std::string& out) = 0;
    // The running program's own data folder.
    virtual bool userDataFolder(std::string& out) = 0;
    virtual bool currentFolder(std::string& out) = 0;

    // Makes the folder and any missing folders above it, readable and
    // writable by the owner only; folders that exist keep their mode.
    virtual MakeResult makePrivateFolder(const std::string& path) = 0;
    // The longest path the system takes, in bytes, its terminating zero
    // included.
    virtual std::size_t maxPathLength() const = 0;
};

// The real folders: Qt's standard locations, which follow the XDG base
// directories, and the process's working directory.
AppPaths& systemAppPaths();

} // namespace Zuvion
