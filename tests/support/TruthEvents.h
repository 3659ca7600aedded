#pragma once
// The events of a synthetic recording's truth file ("event:<kind>,start:..,
// duration:..,amplitude:..[,channel:..]" lines), for tests that judge what
// the engine made of the recording.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ZuvTest {

struct TruthEvent {
    double start = 0; // seconds from the first sample
    double end = 0;
    int channel = -1; // the electrode (ChannelType); -1 for all or none
};

// The events of one kind ("contactLoss", "blink" ...) in file order.
inline std::vector<TruthEvent> truthEvents(const std::string& truthPath, const std::string& kind) {
    std::ifstream in(truthPath);
    std::vector<TruthEvent> events;
    std::string line;
    const std::string prefix = "event:" + kind + ",";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::map<std::string, double> fields{{"channel", -1}};
        std::istringstream items(line.substr(prefix.size()));
        std::string item;
        while (std::getline(items, item, ','))
            fields[item.substr(0, item.find(':'))] = std::stod(item.substr(item.find(':') + 1));
        events.push_back(
            {fields["start"], fields["start"] + fields["duration"], static_cast<int>(fields["channel"])});
    }
    return events;
}

} // namespace ZuvTest
