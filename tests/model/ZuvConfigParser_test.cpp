#include "model/ZuvConfigParser.h"

#include "foundation/Log.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace Zuvion;

namespace {

// A marker's settings as "name=type:value;..." so that a table can state them.
std::string describe(const ZuvConfigParser::ParameterSettings& settings) {
    std::ostringstream out;
    for (const auto& [name, value] : settings) {
        out << name << "=";
        if (value.type() == ZuvVariant::Type::Int)
            out << "i:" << value.toInt();
        else if (value.type() == ZuvVariant::Type::Float)
            out << "f:" << value.toFloat();
        else
            out << "other";
        out << ";";
    }
    return out.str();
}

ZuvConfigParser parseText(const std::string& text) {
    ZuvConfigParser parser;
    std::istringstream in(text);
    parser.parseStream(in);
    return parser;
}

// Captures the diagnostic log of one test in a file of its own.
class LogCapture {
public:
    explicit LogCapture(int level) : m_file(m_dir.file("log.txt")) {
        logSetFileName(m_file.c_str());
        m_oldFlags = logSetFlags(LOG_FLAG_FLUSH);
        m_oldLevel = logSetLevel(level);
    }
    ~LogCapture() {
        logSetLevel(m_oldLevel);
        logSetFlags(m_oldFlags);
        logClose();
    }
    std::string text() const { return ZuvTest::readFile(m_file); }

private:
    ZuvTest::TempDir m_dir;
    std::string m_file;
    int m_oldFlags = 0;
    int m_oldLevel = LOG_NONE;
};

} // namespace

TEST(ZuvConfigParser, FlagsTakeAnythingButZeroAsOn) {
    struct Case {
        const char* text;
        bool realTime;
    };
    const Case cases[] = {
        {"IsRealTime = 1 ## fast\n", true}, {"isrealtime=1\nisrealtime=0\n", false},
        {"isrealtime=no\n", true},          {"isrealtime\n", false}, // one word only: ignored
        {"## isrealtime = 1\n", false},                              // all comment
        {"isrealtime ## = 1\n", false},                              // the comment leaves one word
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseText(c.text).isRealTime(), c.realTime) << c.text;

    ZuvConfigParser parser = parseText("isOfflineStreamOn=1\r\nisMarkerChannelOn , 7\r\n");
    EXPECT_TRUE(parser.isOfflineStreamOn());
    EXPECT_TRUE(parser.isMarkerChannelOn());
    EXPECT_FALSE(parser.isRealTime());
    parser.clear();
    EXPECT_FALSE(parser.isOfflineStreamOn());
    EXPECT_FALSE(parser.isMarkerChannelOn());
}

TEST(ZuvConfigParser, DataFilesKeepTheirCaseAndALaterLineReplacesTheProfile) {
    ZuvConfigParser parser = parseText("datafile = Rec1.CSV, Alice\n"
                                       "DATAFILE=b.csv\n"
                                       "datafile = Rec1.CSV, Bob ## second thoughts\n");
    const ZuvConfigParser::DataFileMap expected{{"Rec1.CSV", "Bob"}, {"b.csv", ""}};
    EXPECT_EQ(parser.dataFiles(), expected);
}

TEST(ZuvConfigParser, MarkerLines) {
    struct Case {
        const char* line;
        const char* settings; // empty: refused, the table stays empty
    };
    const Case cases[] = {
        {"marker=3,mentrix-setactions,push,lift", "mentrix-activeActions=i:10;mentrix-rebuildSignature=i:1;"},
        {"marker = 3, MENTRIX-SetActions, Push", "mentrix-activeActions=i:2;mentrix-rebuildSignature=i:1;"},
        {"marker=3,mentrix-setactions,push,push", ""},
        {"marker=3,mentrix-setactions,neutral", ""},
        {"marker=3,mentrix-setactions,push,lift,drop,left,right", ""},
        {"marker=3,mentrix-setactions", ""},
        {"marker=3,mentrix-setactions,push,bogus", ""},
        {"marker=5,mentrix-starttraining,neutral", "mentrix-trainingAction=i:1;mentrix-trainingControl=i:1;"},
        {"marker=5,mentrix-starttraining", ""},
        {"marker=5,mentrix-accepttraining", "mentrix-trainingControl=i:2;"},
        {"marker=5,mentrix-rejecttraining", "mentrix-trainingControl=i:3;"},
        {"marker=5,mentrix-accepttraining,push", ""},
        {"marker=5,mentrix-erasetraining,disappear",
         "mentrix-trainingAction=i:8192;mentrix-trainingControl=i:4;"},
        {"marker=5,mentrix-resettraining", "mentrix-trainingControl=i:5;"},
        {"marker=5,mentrix-jump", ""},
        {"marker=4,facior-setsignaturetype,trained", "ntfacior-useUniversalSig=i:0;"},
        {"marker=4,facior-setsignaturetype,Universal", "ntfacior-useUniversalSig=i:1;"},
        {"marker=4,facior-setsignaturetype,other", ""},
        {"marker=4,facior-starttraining,smirkright",
         "ntfacior-trainingControl=i:1;ntfacior-trainingExpression=i:2048;"},
        {"marker=4,facior-erasetraining,push", ""},
        {"marker=4,facior-resettraining", "ntfacior-trainingControl=i:5;"},
        {"marker=4,moodra-anything", ""},
        {"marker=7,@mentrix-activationThreshold,0.4", "mentrix-activationThreshold=f:0.4;"},
        {"marker=7,@a-b,1,@c-d,2.5", "a-b=f:1;c-d=f:2.5;"},
        {"marker=7,@a-b,1,@a-b,2", ""}, // the name comes twice
        {"marker=7,@a-b,1,c-d,2", ""},  // the second tag lacks its tag character
        {"marker=7,@a-b,1,@c-d", ""},   // odd number of words
        {"marker=7,@a-b,x", ""},        // a number that does not convert
        {"marker=7,@ab,1", ""},         // a tag without a hyphen has one piece
        {"marker=7,mentrix-push-lift", ""},
        {"marker=x,mentrix-accepttraining", ""},
        {"marker=7", ""},
    };
    for (const Case& c : cases) {
        ZuvConfigParser parser = parseText(std::string(c.line) + "\n");
        std::string got;
        for (const auto& [marker, settings] : parser.markerTable())
            got += std::to_string(marker) + ":" + describe(settings);
        if (*c.settings) {
            ASSERT_EQ(parser.markerTable().size(), 1u) << c.line;
            EXPECT_EQ(describe(parser.markerTable().begin()->second), c.settings) << c.line;
        } else {
            EXPECT_TRUE(parser.markerTable().empty()) << c.line << " gave " << got;
        }
    }
}

TEST(ZuvConfigParser, ASecondLineForAMarkerReplacesItsSettingsAndARefusedOneKeepsThem) {
    ZuvConfigParser parser = parseText("marker=3,mentrix-setactions,push,lift\n"
                                       "marker=3,@mentrix-activationThreshold,2\n"
                                       "marker=3,mentrix-setactions,push,push\n"
                                       "marker=9,facior-accepttraining\n");
    ASSERT_EQ(parser.markerTable().size(), 2u);
    EXPECT_EQ(describe(parser.markerTable()[3]), "mentrix-activationThreshold=f:2;");
    EXPECT_EQ(describe(parser.markerTable()[9]), "ntfacior-trainingControl=i:2;");
}

TEST(ZuvConfigParser, TheMarkerTableIsBoundedAndSaysSoOnce) {
    LogCapture log(LOG_WARNING);
    // More marker values than the table takes, each line well within the
    // line limit; a huge file must not make a huge table.
    std::string text;
    const std::size_t lines = ZuvConfigParser::MAX_MARKERS + 500;
    for (std::size_t i = 1; i <= lines; ++i)
        text += "marker=" + std::to_string(i) + ",@mentrix-activationThreshold,2\n";
    // A marker already held may still be replaced when the table is full.
    text += "marker=1,mentrix-accepttraining\n";
    ZuvConfigParser parser = parseText(text);
    EXPECT_EQ(parser.markerTable().size(), ZuvConfigParser::MAX_MARKERS);
    EXPECT_EQ(parser.markerTable().count(int(ZuvConfigParser::MAX_MARKERS)), 1u);
    EXPECT_EQ(parser.markerTable().count(int(ZuvConfigParser::MAX_MARKERS) + 1), 0u);
    EXPECT_EQ(describe(parser.markerTable()[1]), "mentrix-trainingControl=i:2;");

    // The settings of all markers together are bounded too: long lines of
    // many settings stop well before the memory does.
    std::string many;
    for (int marker = 1; marker <= 200; ++marker) {
        many += "marker=" + std::to_string(marker);
        for (int setting = 0; setting < 100; ++setting)
            many += ",@s-" + std::to_string(setting) + ",1";
        many += "\n";
    }
    ZuvConfigParser wide = parseText(many);
    std::size_t settings = 0;
    for (const auto& entry : wide.markerTable())
        settings += entry.second.size();
    EXPECT_LE(settings, ZuvConfigParser::MAX_MARKER_SETTINGS);
    EXPECT_EQ(wide.markerTable().size(), ZuvConfigParser::MAX_MARKER_SETTINGS / 100);

    const std::string lines2 = log.text();
    std::size_t told = 0;
    for (std::size_t at = lines2.find("marker table is full"); at != std::string::npos;
         at = lines2.find("marker table is full", at + 1))
        ++told;
    EXPECT_EQ(told, 2u) << "once for each of the two files: " << lines2;
}

TEST(ZuvConfigParser, LongLinesAreSkippedAndReadingGoesOn) {
    LogCapture log(LOG_WARNING);
    const std::string longest(ZuvConfigParser::MAX_LINE_LENGTH - 12, ' ');
    const std::string tooLong(ZuvConfigParser::MAX_LINE_LENGTH + 1, 'x');
    // A line of exactly the limit (with a CR) is read; one character more is skipped.
    const std::string text = "isrealtime=1" + longest + "\r\n" + tooLong + "\nisofflinestreamon=1\n" +
                             "datafile=" + std::string(5000, 'y') + "\nismarkerchannelon=1";
    ASSERT_EQ(std::string("isrealtime=1" + longest).size(), ZuvConfigParser::MAX_LINE_LENGTH);
    ZuvConfigParser parser = parseText(text);
    EXPECT_TRUE(parser.isRealTime());
    EXPECT_TRUE(parser.isOfflineStreamOn());
    EXPECT_TRUE(parser.isMarkerChannelOn());
    EXPECT_TRUE(parser.dataFiles().empty());
    const std::string lines = log.text();
    EXPECT_NE(lines.find(" W ZuvConfigParser::parse() : line 2 is longer than 1023 characters, skipped"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("line 4 is longer"), std::string::npos) << lines;
}

TEST(ZuvConfigParser, CrlfReadsLikeLf) {
    const std::string lf = "isrealtime=1\ndatafile=a.csv,Al\nmarker=3,mentrix-setactions,push\n"
                           "marker=7,@x-y,0.5\n";
    std::string crlf;
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ZuvConfigParser a = parseText(lf);
    ZuvConfigParser b = parseText(crlf);
    EXPECT_EQ(a.dataFiles(), b.dataFiles());
    EXPECT_EQ(b.dataFiles().begin()->second, "Al");
    EXPECT_EQ(describe(a.markerTable()[3]), describe(b.markerTable()[3]));
    EXPECT_EQ(describe(b.markerTable()[7]), "x-y=f:0.5;");
    EXPECT_TRUE(b.isRealTime());
}

TEST(ZuvConfigParser, FileFoundOrNotAndWhatIsLogged) {
    ZuvTest::TempDir dir;
    ZuvConfigParser missing;
    missing.parse(dir.file("zdk.cfg"));
    EXPECT_FALSE(missing.isConfigFound());
    // Neither a folder nor a FIFO is a configuration file; the FIFO must not
    // keep the engine waiting for a writer.
    missing.parse(dir.path().string());
    EXPECT_FALSE(missing.isConfigFound());
    ZuvTest::makeFifo(dir.file("fifo.cfg"));
    EXPECT_TRUE(
        ZuvTest::finishesWithoutAWriter(dir.file("fifo.cfg"), [&] { missing.parse(dir.file("fifo.cfg")); }));
    EXPECT_FALSE(missing.isConfigFound());

    ZuvTest::writeFile(dir.file("zdk.cfg"), "isrealtime=1\nbogus=2\nmarker=x,mentrix-accepttraining\n"
                                            "datafile=Rec.csv,Alice\n");
    LogCapture log(LOG_DEBUG);
    ZuvConfigParser parser;
    parser.parse(dir.file("zdk.cfg"));
    EXPECT_TRUE(parser.isConfigFound());
    EXPECT_TRUE(parser.isRealTime());
    const std::string lines = log.text();
    for (const std::string& expected : {
             std::string(" D ZuvEngine configuration file found..."),
             " I ZuvConfigParser::parse() : reading [" + dir.file("zdk.cfg") + "]",
             std::string(" D ZuvConfigParser::parse() : parsed  [isrealtime=1]"),
             std::string(" D ZuvConfigParser::parse() : Unknown configure tag \"bogus\" at line 2"),
             std::string(
                 " D ZuvConfigParser::parseMarkerTag() : exception : StringConvertion -> parseTo(): Fail "
                 "to convert x"),
             std::string(" D ZuvConfigParser::parse() : wrong arguments for MARKER tag at line 3"),
             std::string(" I ZuvConfigParser::parse() : data file [Rec.csv] profile [Alice]"),
         })
        EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\nin\n" << lines;
}
