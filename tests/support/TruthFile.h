#pragma once
// What a synthetic recording's truth file (written beside it by the
// generator) says, for tests that judge a detection against it.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ZuvTest {

// A contact-loss event of a truth file: seconds from the first sample, and
// the electrode's channel type (-1 for all).
struct Loss {
    double start, end;
    int channel;
};

inline std::vector<Loss> contactLosses(const std::string& truthPath) {
    std::ifstream in(truthPath);
    std::vector<Loss> losses;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("event:contactLoss,", 0) != 0)
            continue;
        std::map<std::string, double> fields;
        std::istringstream items(line.substr(line.find(',') + 1));
        std::string item;
        while (std::getline(items, item, ','))
            fields[item.substr(0, item.find(':'))] = std::stod(item.substr(item.find(':') + 1));
        losses.push_back(
            {fields["start"], fields["start"] + fields["duration"], static_cast<int>(fields["channel"])});
    }
    return losses;
}

} // namespace ZuvTest
