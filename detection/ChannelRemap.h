#pragma once
// "channelRemap.cfg": lets a user point the channels that detections ask for
// at other channels of the headset, one pair a line, for example
//   F3=AF3        (also "F3,AF3" or "F3 AF3")
// makes every detection that asks for F3 read the AF3 row instead. Words are
// separated by white space, ',' and '='; a line with fewer than two words is
// skipped, words after the second are ignored, and a later line for the same
// requested channel wins. Names are looked up case-insensitively in the
// channel-name table of the configuration files.
//
// The file is outside input. What the reader does with a bad file:
// - a line over 255 characters is skipped with a warning;
// - a pair in which a word is no channel name (anything the table does not
//   know, other than the name UNUSED itself) is skipped with a warning;
// - a file over 64 KiB is refused whole, with a warning: no redirection;
// - a missing file is normal (no redirection, no message); one that cannot
//   be read gives no redirection and a warning.
// Nothing throws out of the reader. A file that was taken is logged at level
// 1 with its path.
//
// A requested channel that the file does not list keeps its own type.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zuvion {

inline constexpr const char* CHANNEL_REMAP_FILE = "channelRemap.cfg";
inline constexpr std::size_t CHANNEL_REMAP_MAX_LINE = 255;
inline constexpr std::uint64_t CHANNEL_REMAP_MAX_BYTES = 64 * 1024;

struct ChannelRemap {
    // Requested channel type -> the type read in its place.
    std::map<int, int> targets;

    // The type to look for in place of the requested one.
    int target(int requested) const {
        const auto it = targets.find(requested);
        return it == targets.end() ? requested : it->second;
    }
};

// The file at path, by the rules above.
ChannelRemap readChannelRemapFile(const std::string& path);
// CHANNEL_REMAP_FILE in the folder ("." is the working directory).
ChannelRemap loadChannelRemap(const std::string& folder);

// For each requested channel, in order, the index of the first entry of the
// device's channel list that carries its target type. Empty when a target is
// not in the list; then *missing (when given) is the first such requested
// type.
std::vector<int> mapChannelRows(const std::vector<int>& requested, const std::vector<int>& channels,
                                const ChannelRemap& remap, int* missing = nullptr);

} // namespace Zuvion
