#pragma once
// Reader of the engine's optional configuration file "zdk.cfg": recorded data
// files to play instead of a receiver, playback speed, marker control and the
// parameter settings and training commands bound to marker values. The parser
// only collects; the engine assembly and the marker-control detection act.

#include "foundation/ZuvVariant.h"

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace Zuvion {

class ZuvConfigParser {
public:
    // Data-file name as written (so that it opens on a case-sensitive file
    // system) -> profile name, empty when the line names none.
    using DataFileMap = std::map<std::string, std::string>;
    // Full parameter name ("mentrix-trainingControl") -> value.
    using ParameterSettings = std::map<std::string, ZuvVariant>;
    using MarkerTable = std::map<int, ParameterSettings>;

    // Longest line the file format allows; longer lines are skipped.
    static constexpr std::size_t MAX_LINE_LENGTH = 1023;
    // Far beyond any session script: a marker line that would add a marker
    // value beyond MAX_MARKERS, or a setting beyond MAX_MARKER_SETTINGS for
    // all markers together, is refused (one warning per parse), so that a huge
    // file cannot fill the memory of the engine.
    static constexpr std::size_t MAX_MARKERS = 4096;
    static constexpr std::size_t MAX_MARKER_SETTINGS = 16384;

    ZuvConfigParser();
    virtual ~ZuvConfigParser();

    // Reads the file; a file that cannot be opened leaves isConfigFound false.
    virtual void parse(const std::string& fileName);
    virtual void clear();

    virtual bool isConfigFound() const { return m_isConfigFound; }
    virtual bool isOfflineStreamOn() const { return m_isOfflineStreamOn; }
    virtual bool isRealTime() const { return m_isRealTime; }
    virtual bool isMarkerChannelOn() const { return m_isMarkerChannelOn; }
    virtual DataFileMap& dataFiles() { return m_dataFiles; }
    virtual MarkerTable& markerTable() { return m_markerTable; }

    // The words of a "marker" line after its key.
    virtual bool parseMarkerTag(const std::vector<std::string>& words);
    virtual bool parseMentrixCommand(const std::string& command, const std::vector<std::string>& arguments,
                                     ParameterSettings& settings);
    virtual bool parseFaciorCommand(const std::string& command, const std::vector<std::string>& arguments,
                                    ParameterSettings& settings);
    virtual bool parseMoodraCommand(const std::string& command, const std::vector<std::string>& arguments,
                                    ParameterSettings& settings);
    virtual bool parseParameterTags(const std::vector<std::string>& words, ParameterSettings& settings);

    // Reads configuration lines from an open stream (parse() uses it on the
    // file; the fuzz target and the tests on text in memory).
    void parseStream(std::istream& in);

private:
    void parseLine(const std::string& line, int lineNumber);
    // Enters the marker's settings, replacing those of an earlier line of
    // the same value; false when the table's bounds refuse them.
    bool storeMarker(int marker, ParameterSettings settings);

    DataFileMap m_dataFiles;
    bool m_isConfigFound = false;
    bool m_isOfflineStreamOn = false;
    bool m_isRealTime = false;
    bool m_isMarkerChannelOn = false;
    MarkerTable m_markerTable;
    std::size_t m_markerSettings = 0; // settings of all markers in m_markerTable
    bool m_markerTableFullTold = false;
    std::map<std::string, int> m_mentrixActions;
    std::map<std::string, int> m_faciorExpressions;
    std::map<std::string, int> m_signatureTypes;
};

} // namespace Zuvion
