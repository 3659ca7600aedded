#include "model/ZuvConfigParser.h"

#include "foundation/Log.h"
#include "foundation/RegularFile.h"
#include "foundation/StringUtils.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <filesystem>
#include <istream>
#include <limits>

namespace Zuvion {

namespace {

const char TAG_CHARACTER = '@';
const char* const COMMENT_WORD = "##";

// A number beyond the float range becomes an infinity of its sign; a plain
// conversion of such a double is undefined.
float toFloat(double value) {
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < std::numeric_limits<float>::lowest())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

std::string toLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The number of arguments a training command takes, or -1 for an unknown one.
struct CommandShape {
    const char* name;
    int arguments;
    int control;
};

const CommandShape* findCommand(const CommandShape* table, std::size_t count, const std::string& command) {
    for (std::size_t i = 0; i < count; ++i) {
        if (command == table[i].name)
            return &table[i];
    }
    return nullptr;
}

const CommandShape TRAINING_COMMANDS[] = {
    {"starttraining", 1, 1}, {"accepttraining", 0, 2}, {"rejecttraining", 0, 3},
    {"erasetraining", 1, 4}, {"resettraining", 0, 5},
};

} // namespace

ZuvConfigParser::ZuvConfigParser()
    : m_mentrixActions{{"neutral", 1},
                       {"push", 2},
                       {"pull", 4},
                       {"lift", 8},
                       {"drop", 16},
                       {"left", 32},
                       {"right", 64},
                       {"rotateleft", 128},
                       {"rotateright", 256},
                       {"rotateclockwise", 512},
                       {"rotatecounterclockwise", 1024},
                       {"rotateforward", 2048},
                       {"rotatereverse", 4096},
                       {"disappear", 8192}},
      m_faciorExpressions{{"neutral", 1},  {"blink", 2},    {"winkleft", 4},     {"winkright", 8},
                          {"horieye", 16}, {"eyebrow", 32}, {"furrow", 64},      {"smile", 128},
                          {"clench", 256}, {"laugh", 512},  {"smirkleft", 1024}, {"smirkright", 2048}},
      m_signatureTypes{{"universal", 0}, {"trained", 1}} {}

ZuvConfigParser::~ZuvConfigParser() = default;

void ZuvConfigParser::clear() {
    m_isConfigFound = false;
    m_isOfflineStreamOn = false;
    m_isRealTime = false;
    m_isMarkerChannelOn = false;
    m_markerTable.clear();
    m_markerSettings = 0;
    m_markerTableFullTold = false;
    m_dataFiles.clear();
}

void ZuvConfigParser::parse(const std::string& fileName) {
    RegularFileBuf file;
    if (!file.open(fileName)) {
        m_isConfigFound = false;
        return;
    }
    std::istream in(&file);
    if (logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "ZuvEngine configuration file found...");
    if (logThreshold <= LOG_INFO) {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
        logMessage(LOG_INFO, "ZuvConfigParser::parse() : reading [%s]", ec ? fileName.c_str() : full.c_str());
    }
    parseStream(in);
    m_isConfigFound = true;
}

void ZuvConfigParser::parseStream(std::istream& in) {
    m_markerTableFullTold = false;
    int lineNumber = 0;
    std::string line;
    bool tooLong = false;
    while (readBoundedLine(in, line, MAX_LINE_LENGTH, tooLong)) {
        ++lineNumber;
        if (tooLong) {
            if (logThreshold <= LOG_WARNING)
                logMessage(LOG_WARNING,
                           "ZuvConfigParser::parse() : line %d is longer than %d characters, skipped",
                           lineNumber, static_cast<int>(MAX_LINE_LENGTH));
            continue;
        }
        parseLine(line, lineNumber);
    }
}

void ZuvConfigParser::parseLine(const std::string& line, int lineNumber) {
    std::vector<std::string> words;
    splitString(line, words, ",=");
    const auto comment = std::find(words.begin(), words.end(), COMMENT_WORD);
    words.erase(comment, words.end());
    if (words.size() < 2)
        return;

    const std::string key = toLower(words.front());
    words.erase(words.begin());
    const std::string value = toLower(words.front());

    bool taken = true;
    if (key == "isofflinestreamon") {
        m_isOfflineStreamOn = value != "0";
    } else if (key == "isrealtime") {
        m_isRealTime = value != "0";
    } else if (key == "ismarkerchannelon") {
        m_isMarkerChannelOn = value != "0";
    } else if (key == "datafile") {
        const std::string& fileName = words[0];
        const std::string profile = words.size() > 1 ? words[1] : std::string();
        m_dataFiles[fileName] = profile;
        if (logThreshold <= LOG_INFO)
            logMessage(LOG_INFO, "ZuvConfigParser::parse() : data file [%s] profile [%s]", fileName.c_str(),
                       profile.c_str());
    } else if (key == "marker") {
        taken = parseMarkerTag(words);
        if (!taken && logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s %d",
                       "ZuvConfigParser::parse() : wrong arguments for MARKER tag at line", lineNumber);
    } else {
        taken = false;
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "ZuvConfigParser::parse() : Unknown configure tag \"%s\" at line %d",
                       key.c_str(), lineNumber);
    }
    if (taken && logThreshold <= LOG_DEBUG)
        logMessage(LOG_DEBUG, "%s [%s=%s]", "ZuvConfigParser::parse() : parsed ", key.c_str(), value.c_str());
}

bool ZuvConfigParser::parseMarkerTag(const std::vector<std::string>& words) {
    if (words.size() < 2)
        return false;
    try {
        const int marker = parseTo<int>(words[0]);
        std::vector<std::string> pieces;
        splitString(words[1], pieces, "-");
        if (pieces.size() != 2)
            return false;
        const std::string suite = toLower(pieces[0]);
        const std::string command = toLower(pieces[1]);
        std::vector<std::string> arguments;
        for (std::size_t i = 2; i < words.size(); ++i)
            arguments.push_back(toLower(words[i]));

        ParameterSettings settings;
        bool taken = false;
        if (suite == "mentrix")
            taken = parseMentrixCommand(command, arguments, settings);
        else if (suite == "facior")
            taken = parseFaciorCommand(command, arguments, settings);
        else if (suite == "moodra")
            taken = parseMoodraCommand(command, arguments, settings);
        else
            taken = parseParameterTags(std::vector<std::string>(words.begin() + 1, words.end()), settings);
        if (taken)
            taken = storeMarker(marker, std::move(settings));
        return taken;
    } catch (const StringConvertionException& e) {
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s %s", "ZuvConfigParser::parseMarkerTag() : exception :", e.what());
        return false;
    }
}

bool ZuvConfigParser::storeMarker(int marker, ParameterSettings settings) {
    const auto earlier = m_markerTable.find(marker);
    const std::size_t replaced = earlier == m_markerTable.end() ? 0 : earlier->second.size();
    const bool newMarker = earlier == m_markerTable.end();
    if ((newMarker && m_markerTable.size() >= MAX_MARKERS) ||
        m_markerSettings - replaced + settings.size() > MAX_MARKER_SETTINGS) {
        if (!m_markerTableFullTold && logThreshold <= LOG_WARNING)
            logMessage(LOG_WARNING,
                       "ZuvConfigParser::parse() : the marker table is full (%zu markers, %zu settings at "
                       "most); further markers are ignored",
                       MAX_MARKERS, MAX_MARKER_SETTINGS);
        m_markerTableFullTold = true;
        return false;
    }
    m_markerSettings = m_markerSettings - replaced + settings.size();
    m_markerTable[marker] = std::move(settings);
    return true;
}

bool ZuvConfigParser::parseMentrixCommand(const std::string& command,
                                          const std::vector<std::string>& arguments,
                                          ParameterSettings& settings) {
    settings.clear();
    if (command == "setactions") {
        if (arguments.empty() || arguments.size() > 4)
            return false;
        unsigned bits = 0;
        for (const std::string& name : arguments) {
            const auto found = m_mentrixActions.find(name);
            if (found == m_mentrixActions.end() || found->second == 1)
                break;
            bits |= static_cast<unsigned>(found->second);
        }
        // Equal counts mean every action was known, none neutral, none repeated.
        if (std::bitset<32>(bits).count() != arguments.size())
            return false;
        settings["mentrix-activeActions"] = ZuvVariant(static_cast<int>(bits));
        settings["mentrix-rebuildSignature"] = ZuvVariant(1);
        return true;
    }
    const CommandShape* shape = findCommand(TRAINING_COMMANDS, std::size(TRAINING_COMMANDS), command);
    if (!shape || arguments.size() != static_cast<std::size_t>(shape->arguments))
        return false;
    if (shape->arguments == 1) {
        const auto found = m_mentrixActions.find(arguments[0]);
        if (found == m_mentrixActions.end())
            return false;
        settings["mentrix-trainingAction"] = ZuvVariant(found->second);
    }
    settings["mentrix-trainingControl"] = ZuvVariant(shape->control);
    return true;
}

bool ZuvConfigParser::parseFaciorCommand(const std::string& command,
                                         const std::vector<std::string>& arguments,
                                         ParameterSettings& settings) {
    settings.clear();
    if (command == "setsignaturetype") {
        if (arguments.size() != 1)
            return false;
        const auto found = m_signatureTypes.find(arguments[0]);
        if (found == m_signatureTypes.end())
            return false;
        settings["ntfacior-useUniversalSig"] = ZuvVariant(found->second == 0 ? 1 : 0);
        return true;
    }
    const CommandShape* shape = findCommand(TRAINING_COMMANDS, std::size(TRAINING_COMMANDS), command);
    if (!shape || arguments.size() != static_cast<std::size_t>(shape->arguments))
        return false;
    if (shape->arguments == 1) {
        const auto found = m_faciorExpressions.find(arguments[0]);
        if (found == m_faciorExpressions.end())
            return false;
        settings["ntfacior-trainingExpression"] = ZuvVariant(found->second);
    }
    settings["ntfacior-trainingControl"] = ZuvVariant(shape->control);
    return true;
}

bool ZuvConfigParser::parseMoodraCommand(const std::string&, const std::vector<std::string>&,
                                         ParameterSettings& settings) {
    settings.clear();
    return false;
}

bool ZuvConfigParser::parseParameterTags(const std::vector<std::string>& words, ParameterSettings& settings) {
    settings.clear();
    if (words.size() < 2 || words.size() % 2 != 0)
        return false;
    try {
        std::size_t pairs = 0;
        for (std::size_t i = 0; i + 1 < words.size(); i += 2, ++pairs) {
            const std::string& tag = words[i];
            if (tag.empty() || tag[0] != TAG_CHARACTER)
                break;
            settings[tag.substr(1)] = ZuvVariant(toFloat(parseTo<double>(words[i + 1])));
        }
        // Equal counts mean every pair was taken and no name came twice.
        if (pairs * 2 == words.size() && settings.size() == pairs)
            return true;
    } catch (const StringConvertionException& e) {
        if (logThreshold <= LOG_DEBUG)
            logMessage(LOG_DEBUG, "%s %s", "ZuvConfigParser::parseParameterTags() : exception :", e.what());
    }
    settings.clear();
    return false;
}

} // namespace Zuvion
