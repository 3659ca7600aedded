#include "foundation/Log.h"

#include "foundation/ZuvThread.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Zuvion {

std::atomic<int> logThreshold{LOG_NONE};

namespace {

const char LEVEL_LETTERS[] = "DIWEN";

struct LogState {
    ZuvMutex mutex;
    FILE* stream = nullptr;                   // guarded by mutex
    bool openTried = false;                   // guarded by mutex
    char fileName[LOG_MAX_NAME + 1] = {};     // guarded by mutex
    int flags = LOG_FLAG_FLUSH | LOG_FLAG_APPEND; // guarded by mutex

    LogState() {
        std::strncpy(fileName, LOG_STARTUP_FILE, LOG_MAX_NAME);
    }
    // Closes the log at process exit, before the mutex goes.
    ~LogState() {
        if (stream && stream != stdout)
            std::fclose(stream);
        else if (stream)
            std::fflush(stream);
        stream = nullptr;
    }
};

// Constructed on first use, so that logging from static initialisers of
// other translation units is safe.
LogState& state() {
    static LogState s;
    return s;
}

char levelLetter(int level) {
    return (level >= 0 && level <= LOG_NONE) ? LEVEL_LETTERS[level] : '?';
}

// Called with the mutex held.
bool logOpen(LogState& s) {
    if (s.stream)
        return true;
    if (s.openTried)
        return false;
    if (s.flags & LOG_FLAG_STDOUT) {
        s.stream = stdout;
    } else {
        if (s.fileName[0] == '\0')
            std::strncpy(s.fileName, LOG_DEFAULT_FILE, LOG_MAX_NAME);
        s.openTried = true;
        s.stream = std::fopen(s.fileName, (s.flags & LOG_FLAG_APPEND) ? "a" : "w");
        if (!s.stream)
            return false;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64] = {};
    asctime_r(&local, when);
    std::fprintf(s.stream, "----- Log message started at: %24.24s -----\n", when);
    return true;
}

void writePrefix(FILE* stream, int level) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::fprintf(stream, "%2d:%02d:%02d.%02d %c ", local.tm_hour, local.tm_min, local.tm_sec,
                 static_cast<int>(millis / 10), levelLetter(level));
}

// Open LogQuietScopes of this thread.
thread_local int quietScopes = 0;

void writeBody(LogState& s, int level, bool prefix, const char* format, va_list args) {
    if (level < logThreshold.load(std::memory_order_relaxed) || !format)
        return;
    if (quietScopes > 0 && level < LOG_ERROR)
        return;
    if (!logOpen(s))
        return;
    if (prefix)
        writePrefix(s.stream, level);
    std::vfprintf(s.stream, format, args);
    const size_t n = std::strlen(format);
    if (prefix && (n == 0 || format[n - 1] != '\n'))
        std::fputc('\n', s.stream);
    if (s.flags & LOG_FLAG_FLUSH)
        std::fflush(s.stream);
}

} // namespace

LogQuietScope::LogQuietScope() {
    ++quietScopes;
}

LogQuietScope::~LogQuietScope() {
    --quietScopes;
}

void logMessage(int level, const char* format, ...) {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    va_list args;
    va_start(args, format);
    writeBody(s, level, true, format, args);
    va_end(args);
}

void logWrite(int level, const char* format, ...) {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    va_list args;
    va_start(args, format);
    writeBody(s, level, false, format, args);
    va_end(args);
}

void logException(const std::exception& e, const char* context) {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    if (logThreshold <= LOG_ERROR)
        logMessage(LOG_ERROR, "%s - C++ exception: %s", context ? context : "", e.what());
    logFlush();
}

void logUnknownException(const char* context) {
    if (logThreshold <= LOG_ERROR)
        logMessage(LOG_ERROR, "Unknown exception caught in %s", context ? context : "");
}

void logHexDump(int level, const void* bytes, int length, int perLine) {
    LogState& s = state();
    {
        ZuvMutexLocker locker(&s.mutex);
        if (level < logThreshold || !bytes || length <= 0 || perLine <= 0 || !logOpen(s))
            return;
    }
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    for (int start = 0; start < length; start += perLine) {
        for (int i = 0; i < perLine; ++i) {
            if (start + i < length)
                logWrite(level, "%02x ", data[start + i]);
            else
                logWrite(level, "   ");
        }
        logWrite(level, "  ");
        for (int i = 0; i < perLine && start + i < length; ++i) {
            const unsigned char c = data[start + i];
            logWrite(level, "%c", (c >= 0x20 && c < 0x7f) ? c : '.');
        }
        logWrite(level, "\n");
    }
}

void logFlush() {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    if (s.stream)
        std::fflush(s.stream);
}

int logSetLevel(int level) {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    return logThreshold.exchange(level);
}

int logSetFlags(int flags) {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    const int previous = s.flags;
    s.flags = flags;
    return previous;
}

int logGetFlags() {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    return s.flags;
}

void logSetFileName(const char* name) {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    logClose();
    std::strncpy(s.fileName, name ? name : "", LOG_MAX_NAME);
    s.fileName[LOG_MAX_NAME] = '\0';
}

const char* logFileName() {
    static thread_local char copy[LOG_MAX_NAME + 1];
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    std::memcpy(copy, s.fileName, sizeof copy);
    return copy;
}

void logClose() {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    if (s.stream && s.stream != stdout)
        std::fclose(s.stream);
    else if (s.stream)
        std::fflush(s.stream);
    s.stream = nullptr;
    s.openTried = false;
}

void logRemoveFile() {
    LogState& s = state();
    ZuvMutexLocker locker(&s.mutex);
    logClose();
    if (s.fileName[0] != '\0')
        std::remove(s.fileName);
}

} // namespace Zuvion
