#include "detection/ChannelRemap.h"

#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "input/ChannelTypes.h"
#include "input/LineReader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Zuvion {

namespace {

constexpr const char* WHO = "ChannelRemap";
// A bad file could hold thousands of bad lines, read again for every
// detection of every new user: a few are told, the rest counted.
constexpr int MAX_LINE_WARNINGS = 5;

// The file's words as they may appear in the log: printable, one line.
std::string printable(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](unsigned char c) { return !std::isprint(c); }, '?');
    return text;
}

bool isUnusedName(std::string word) {
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return word == "UNUSED";
}

// The channel type of a word, or -1 when the word names no channel (the
// table answers UNUSED for every name it does not know).
int channelOf(const std::string& word) {
    const int type = channelTypeFromName(word);
    return type == UNUSED && !isUnusedName(word) ? -1 : type;
}

class LineWarnings {
public:
    explicit LineWarnings(const std::string& path) : m_path(printable(path)) {}
    ~LineWarnings() {
        if (m_skipped > MAX_LINE_WARNINGS)
            logMessage(LOG_WARNING, "%s: %s: %d more lines skipped", WHO, m_path.c_str(),
                       m_skipped - MAX_LINE_WARNINGS);
    }
    LineWarnings(const LineWarnings&) = delete;
    LineWarnings& operator=(const LineWarnings&) = delete;

    void skipped(int line, const std::string& why) {
        if (++m_skipped <= MAX_LINE_WARNINGS)
            logMessage(LOG_WARNING, "%s: %s line %d: %s; the line is skipped", WHO, m_path.c_str(), line,
                       why.c_str());
    }

private:
    std::string m_path;
    int m_skipped = 0;
};

// Reads the lines of the file; false (with a warning) when it cannot be read
// or holds more than CHANNEL_REMAP_MAX_BYTES.
bool readLines(const std::string& path, std::vector<std::string>& lines) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > CHANNEL_REMAP_MAX_BYTES) {
        logMessage(LOG_WARNING, "%s: %s holds %llu bytes, more than %llu; no channel is redirected", WHO,
                   printable(path).c_str(), static_cast<unsigned long long>(size),
                   static_cast<unsigned long long>(CHANNEL_REMAP_MAX_BYTES));
        return false;
    }
    LineReader reader;
    std::string reason;
    if (!reader.open(path, &reason)) {
        logMessage(LOG_WARNING, "%s: cannot read %s (%s); no channel is redirected", WHO,
                   printable(path).c_str(), reason.c_str());
        return false;
    }
    // The size is counted again while reading, for a file that grows after
    // the check above; one line is read whole up to the limit, so that its
    // length is known.
    std::uint64_t consumed = 0;
    std::string line;
    bool tooLong = false;
    while (reader.readLine(line, CHANNEL_REMAP_MAX_BYTES, tooLong)) {
        consumed += line.size() + 1;
        if (tooLong || consumed > CHANNEL_REMAP_MAX_BYTES + 1) {
            logMessage(LOG_WARNING, "%s: %s holds more than %llu bytes; no channel is redirected", WHO,
                       printable(path).c_str(), static_cast<unsigned long long>(CHANNEL_REMAP_MAX_BYTES));
            return false;
        }
        lines.push_back(line);
    }
    if (reader.failed()) {
        logMessage(LOG_WARNING, "%s: reading %s failed; no channel is redirected", WHO,
                   printable(path).c_str());
        return false;
    }
    return true;
}

ChannelRemap parseLines(const std::vector<std::string>& lines, const std::string& path) {
    ChannelRemap remap;
    LineWarnings warnings(path);
    std::vector<std::string> words;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = static_cast<int>(i + 1);
        if (lines[i].size() > CHANNEL_REMAP_MAX_LINE) {
            warnings.skipped(lineNumber,
                             "it is longer than " + std::to_string(CHANNEL_REMAP_MAX_LINE) + " characters");
            continue;
        }
        splitString(lines[i], words, ",=");
        if (words.size() < 2)
            continue;
        const int requested = channelOf(words[0]);
        const int replacement = channelOf(words[1]);
        if (requested < 0 || replacement < 0) {
            warnings.skipped(lineNumber,
                             "[" + printable(requested < 0 ? words[0] : words[1]) + "] is no channel name");
            continue;
        }
        remap.targets[requested] = replacement;
    }
    return remap;
}

} // namespace

ChannelRemap readChannelRemapFile(const std::string& path) {
    try {
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            return ChannelRemap();
        std::vector<std::string> lines;
        if (!readLines(path, lines))
            return ChannelRemap();
        ChannelRemap remap = parseLines(lines, path);
        if (logThreshold <= LOG_INFO) {
            const auto absolute = std::filesystem::absolute(path, error);
            logMessage(LOG_INFO, "%s: applied %s (%zu channels redirected)", WHO,
                       printable(error ? path : absolute.string()).c_str(), remap.targets.size());
        }
        return remap;
    } catch (const std::exception& e) {
        // Out of memory, or a path the file system refuses: no redirection.
        logMessage(LOG_WARNING, "%s: %s not read (%s); no channel is redirected", WHO,
                   printable(path).c_str(), e.what());
        return ChannelRemap();
    }
}

ChannelRemap loadChannelRemap(const std::string& folder) {
    try {
        return readChannelRemapFile((std::filesystem::path(folder) / CHANNEL_REMAP_FILE).string());
    } catch (const std::exception& e) {
        logMessage(LOG_WARNING, "%s: %s not read (%s); no channel is redirected", WHO, CHANNEL_REMAP_FILE,
                   e.what());
        return ChannelRemap();
    }
}

std::vector<int> mapChannelRows(const std::vector<int>& requested, const std::vector<int>& channels,
                                const ChannelRemap& remap, int* missing) {
    std::vector<int> rows;
    rows.reserve(requested.size());
    for (const int type : requested) {
        const int target = remap.target(type);
        const auto found = std::find(channels.begin(), channels.end(), target);
        if (found == channels.end()) {
            if (missing)
                *missing = type;
            return {};
        }
        rows.push_back(static_cast<int>(found - channels.begin()));
    }
    return rows;
}

} // namespace Zuvion
