#pragma once
// The process-wide diagnostic log: time-stamped lines from every thread into
// one file (or the standard output), off until a threshold below 4 is set.

#include <atomic>
#include <exception>

namespace Zuvion {

enum LogLevel : int { LOG_DEBUG = 0, LOG_INFO = 1, LOG_WARNING = 2, LOG_ERROR = 3, LOG_NONE = 4 };

enum LogFlags : int {
    LOG_FLAG_FLUSH = 1,  // flush after every message
    LOG_FLAG_STDOUT = 2, // write to the standard output instead of the file
    LOG_FLAG_APPEND = 4, // open the file with mode "a" instead of "w"
};

// Messages below this level are dropped. Callers test it before building a
// message; a stale read only lets one message more or less through.
extern std::atomic<int> logThreshold;

// Name used when the file name is empty.
inline constexpr const char* LOG_DEFAULT_FILE = "zdk_log.txt";
// Start-up file name (the working directory).
inline constexpr const char* LOG_STARTUP_FILE = "zdk_internal_log.txt";
inline constexpr int LOG_MAX_NAME = 259;

void logMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logWrite(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void logException(const std::exception& e, const char* context);
// For what is thrown without deriving from std::exception.
void logUnknownException(const char* context);
void logHexDump(int level, const void* bytes, int length, int perLine);
void logFlush();
int logSetLevel(int level);
int logSetFlags(int flags);
int logGetFlags();
void logSetFileName(const char* name);
// The current file name (a copy, for diagnostics and tests).
const char* logFileName();
void logClose();
void logRemoveFile();

// While one lives, the calling thread's lines below LOG_ERROR are dropped:
// for a step that is tried again and again (opening a receiver that keeps
// refusing) and whose failure has been said once already. Scopes nest; other
// threads log as before.
class LogQuietScope {
public:
    LogQuietScope();
    ~LogQuietScope();
    LogQuietScope(const LogQuietScope&) = delete;
    LogQuietScope& operator=(const LogQuietScope&) = delete;
};

} // namespace Zuvion
