#include "ZmlTestSupport.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include "composer/zml/ZmlScript.h"
#include "composer/zml/ZmlScriptHandler.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>

using namespace Zuvion::Composer;
using ZuvTest::readZml;
using ZuvTest::zmlDocument;
using ZuvTest::zmlSequence;

namespace {

// The tick a time value gives, read as the only key frame of a script with
// one value event at that time; -1 when the script is refused.
long long tickOf(const char* timeValue, QString* error = nullptr) {
    ZmlScript script;
    const auto read = readZml(zmlSequence(QByteArray("<time value=\"") + timeValue +
                                          "\"><mentrix event=\"push\" value=\"1\"/></time>"),
                              script);
    if (error)
        *error = read.error;
    // One frame, at the tick; the length is the last rendered tick plus 2.
    const unsigned tick = script.scriptLength() - 2;
    if (!read.ok || script.keyFrameCount() != 1 || !script.hasKeyFrame(tick))
        return -1;
    return tick;
}

} // namespace

TEST(ZmlScriptHandler, TimeValuesAreSecondsAndTicks) {
    const struct {
        const char* text;
        long long tick;
    } accepted[] = {{"1s", 32},   {"0s31t", 31}, {"1s5", 32},        {"2s3tx", 67},
                    {"2s5t", 69}, {"0s", 0},     {"86400s", 2764800}}; // 24 hours is the latest start
    for (const auto& c : accepted)
        EXPECT_EQ(tickOf(c.text), c.tick) << c.text;

    for (const char* text :
         {"0s32t", "5t", "1st", "xs", "s", "", "86400s1t", "86401s", "4294967296s", "134217728s"}) {
        QString error;
        EXPECT_EQ(tickOf(text, &error), -1) << text;
        EXPECT_TRUE(error.endsWith(": invalid time value format.")) << text << ": " << qPrintable(error);
    }
}

// Each refusal stops the read at the end of the offending start tag, with
// the reader's position around the message.
TEST(ZmlScriptHandler, RefusalsNameTheirCauseLineAndColumn) {
    const QByteArray head = "<ZML version=\"1\" language=\"en_US\">";
    const QByteArray block = head + "<sequence><time value=\"1s\">\n";
    const QByteArray blockEnd = "</time></sequence></ZML>";
    const QByteArray g15 = "G,G,G,G,G,G,G,G,G,G,G,G,G,G,G";
    const struct {
        QByteArray document;
        const char* error;
    } cases[] = {
        {head + "\n<foo/></ZML>", "line 2, column 5: Unrecognized ZML tag."},
        {head + "\n<time value=\"1s\"/></ZML>", "line 2, column 17: 'time' tag unexpected."},
        {"<ZML language=\"en_US\"/>", "line 1, column 22: missing 'version' attribute."},
        {"<ZML version=\"1\"/>", "line 1, column 17: missing 'language' attribute."},
        {"<ZML version=\"1\" language=\"de_DE\"/>",
         "line 1, column 34: Unsupported language encoding. Expected 'en_US'."},
        {head + "<ze_status>\n<request value=\"OK\"/></ze_status></ZML>",
         "line 2, column 20: Invalid 'type' attribute value."},
        {head + "<ze_status>\n<request type=\"mentrix_training\" value=\"ok\"/></ze_status></ZML>",
         "line 2, column 44: Invalid 'value' attribute."},
        {head + "<sequence>\n<time value=\"0s32t\"></time></sequence></ZML>",
         "line 2, column 20: invalid time value format."},
        {block + "<mentrix event=\"push\" value=\"1\"/><mentrix event=\"pull\" value=\"1\"/>" + blockEnd,
         "line 2, column 65: duplicate 'mentrix' tag."},
        {block + "<moodra event=\"meditation\" value=\"1\"/><moodra event=\"Meditation\" value=\"0\"/>" +
             blockEnd,
         "line 2, column 75: duplicate 'moodra' tag - only one 'meditation' event permitted per <time> "
         "block."},
        {block + "<facior_eye event=\"look_up\" value=\"1\"/>" + blockEnd,
         "line 2, column 38: unrecognized 'event' attribute value."},
        {block + "<mentrix value=\"1\"/>" + blockEnd, "line 2, column 19: missing 'event' attribute."},
        {block + "<mentrix event=\"push\"/>" + blockEnd,
         "line 2, column 22: missing 'value' or 'shape' attribute."},
        {block + "<mentrix event=\"push\" value=\"0.5\" scale_width=\"2\"/>" + blockEnd,
         "line 2, column 50: shape attributes are not permitted with 'value' attribute."},
        {block + "<mentrix event=\"push\" value=\"high\"/>" + blockEnd,
         "line 2, column 35: invalid 'value' attribute - expected a float."},
        {block + "<mentrix event=\"push\" value=\"1.5\"/>" + blockEnd,
         "line 2, column 34: invalid 'value' attribute - must be between 0 and 1."},
        {block + "<mentrix event=\"push\" value=\"nan\"/>" + blockEnd,
         "line 2, column 34: invalid 'value' attribute - must be between 0 and 1."},
        {block + "<mentrix event=\"push\" shape=\"normal\" scale_width=\"wide\"/>" + blockEnd,
         "line 2, column 56: invalid attribute - expected a float."},
        {block + "<mentrix event=\"push\" shape=\"normal\" scale_height=\"inf\"/>" + blockEnd,
         "line 2, column 56: invalid attribute - expected a float."},
        {block + "<mentrix event=\"push\" shape=\"square\"/>" + blockEnd,
         "line 2, column 37: invalid 'shape' attribute value."},
        {block + "<mentrix event=\"push\" shape=\"normal\" scale_width=\"7201\"/>" + blockEnd,
         "line 2, column 56: shape too long - at most 230400 ticks permitted."},
        {block + "<signal_quality value=\"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\"/>" + blockEnd,
         "line 2, column 58: improperly formatted 'value' attribute."},
        {block + "<signal_quality value=\"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1.5,1,1,1\"/>" + blockEnd,
         "line 2, column 62: value out of range."},
        {block + "<signal_quality value=\"1,1,1,1,1,1,1,1,1,1,1,,1,1,1,1,1,1\"/>" + blockEnd,
         "line 2, column 59: value out of range."},
        {block + "<signal_quality value=\"1,0.5,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\"/>" + blockEnd,
         "line 2, column 62: the first two signal quality readings must be the same."},
        {block + "<contact_quality value=\"G,G,G,G,G,G,G,G,G,G,G,G,G,G,G,X,G,G\"/>" + blockEnd,
         "line 2, column 61: unrecognized Contact Quality value."},
        {block + "<contact_quality value=\"G,G,G,G,G,G,G,G,G,G,G,G,G,G,G,,G,G\"/>" + blockEnd,
         "line 2, column 60: unrecognized Contact Quality value."},
        {block + "<contact_quality value=\"G,NS," + g15 + ",G\"/>" + blockEnd,
         "line 2, column 62: the first two contact quality values (corresponding to the reference sensors) "
         "must "
         "be the same."},
        {block + "<contact_quality value=\"F,F," + g15 + ",G\"/>" + blockEnd,
         "line 2, column 61: the first two contact quality values (corresponding to the reference sensors) "
         "are "
         "limited to 'G', 'VB', and 'NS'."},
        {head + "<config>\n<autoreset group=\"facior_eye\" event=\"look_up\" value=\"1\"/></config></ZML>",
         "line 2, column 56: Illegal group and/or event attribute value."},
        {head + "<config>\n<autoreset group=\"facior_eye\" event=\"blink\" value=\"yes\"/></config></ZML>",
         "line 2, column 56: Improperly formatted autoreset value.  Expected integer."},
        // The start tag matches without regard to case, the end tag exactly.
        {head + "<sequence>\n<Time value=\"1s\"></Time></sequence></ZML>",
         "line 2, column 24: Unrecognized ZML tag."},
        // Malformed XML carries the reader's own message.
        {head + "<sequence>\n<time value=\"1s\"></sequence></ZML>", "line 2, column 28: tag mismatch"},
        // No entity may ever be declared: the declaration is refused before
        // its subset is read.
        {"<!DOCTYPE ZML [<!ENTITY a \"aaaaaaaa\">]>\n" + head + "</ZML>",
         "line 1, column 16: document type declarations are not permitted."},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE ZML SYSTEM \"file:///etc/passwd\">" + head + "</ZML>",
         "line 2, column 42: document type declarations are not permitted."},
    };
    for (const auto& c : cases) {
        ZmlScript script;
        const auto read = readZml(c.document, script);
        EXPECT_FALSE(read.ok) << c.document.constData();
        EXPECT_EQ(read.error.toStdString(), std::string("ZML parse error on ") + c.error)
            << c.document.constData();
    }
}

TEST(ZmlScriptHandler, NamesAreExactExceptMoodraEventsShapesAndContactCodes) {
    const QByteArray accepted[] = {
        zmlSequence("<time value=\"0s\"><moodra event=\"Meditation\" value=\"0.5\"/></time>"),
        zmlSequence("<time value=\"0s\"><facior_lowerface event=\"smile\" shape=\"Normal\"/></time>"),
        zmlSequence(
            "<time value=\"0s\"><contact_quality value=\"g,G,G,G,G,G,G,G,G,G,G,G,G,G,G,G,G,G\"/></time>"),
        zmlSequence(
            "<time value=\"0s\"><contact_quality value=\"VB,vb,F,P,NS,G,G,G,G,G,G,G,G,G,G,G,G,G\"/></time>"),
        // Two Moodra elements with different events in one block.
        zmlSequence("<time value=\"0s\"><moodra event=\"meditation\" value=\"0.5\"/>"
                    "<moodra event=\"frustration\" value=\"0.5\"/></time>"),
        // Containers repeat in any order; a block without events is fine.
        zmlDocument("<sequence/><config/><ze_status/><sequence><time value=\"1s\"/></sequence><config/>"),
    };
    for (const QByteArray& document : accepted) {
        ZmlScript script;
        const auto read = readZml(document, script);
        EXPECT_TRUE(read.ok) << document.constData() << "\n" << qPrintable(read.error);
    }
    ZmlScript script;
    EXPECT_TRUE(
        readZml(zmlSequence("<time value=\"0s\"><mentrix event=\"NEUTRAL\" value=\"1\"/></time>"), script)
            .error.endsWith("unrecognized 'event' attribute value."));
}

TEST(ZmlScriptHandler, AutoresetAndTrainingOutcomesFillTheScript) {
    ZmlScript script;
    const auto read = readZml(zmlDocument("<config>"
                                          "<autoreset group=\"facior_eye\" event=\"blink\" value=\"2\"/>"
                                          "<autoreset group=\"facior_eye\" event=\"wink_left\" value=\"1\"/>"
                                          "<autoreset group=\"facior_eye\" event=\"look_right\" value=\"1\"/>"
                                          "</config><ze_status>"
                                          "<request type=\"mentrix_training\" value=\"OK\"/>"
                                          "<request type=\"facior_training\" value=\"NOT_ENOUGH_DATA\"/>"
                                          "<request type=\"mentrix_training\" value=\"NOT_ENOUGH_DATA\"/>"
                                          "</ze_status><config>"
                                          "<autoreset group=\"facior_eye\" event=\"wink_left\" value=\"0\"/>"
                                          "</config>"),
                              script);
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    const QHash<QString, bool> expected{
        {"facior_eye_blink", true}, {"facior_eye_wink_left", false}, {"facior_eye_look_right", true}};
    EXPECT_EQ(script.autoresetTable(), expected);
    EXPECT_EQ(script.mentrixTrainingResults(), QVector<int>({0, 1}));
    EXPECT_EQ(script.faciorTrainingResults(), QVector<int>({1}));
}

TEST(ZmlScriptHandler, FailedReadKeepsWhatWasBuiltBeforeTheError) {
    ZmlScript script;
    const auto read =
        readZml(zmlDocument("<config><autoreset group=\"facior_eye\" event=\"blink\" value=\"1\"/></config>"
                            "<sequence><time value=\"0s\"><mentrix event=\"push\" shape=\"triangle\"/></time>"
                            "<time value=\"2s\"><mentrix event=\"lift\" value=\"2\"/></time></sequence>"),
                script);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.startsWith("ZML parse error on line 1, column "));
    EXPECT_EQ(script.keyFrameCount(), 32u);
    EXPECT_EQ(script.scriptLength(), 33u);
    EXPECT_TRUE(script.autoresetTable().value("facior_eye_blink"));
}

TEST(ZmlScriptHandler, FilesThatCannotBeReadOrAreTooLargeAreRefusedBeforeParsing) {
    ZuvTest::TempDir dir;
    ZmlScript script;

    const QString missing = QString::fromStdString(dir.file("missing.zuv"));
    QFile absent(missing);
    ZmlScriptHandler noFile(&absent);
    EXPECT_FALSE(noFile.parse(&script));
    EXPECT_EQ(noFile.errorString(), QString("The file %1 could not be opened.").arg(missing));

    // A sparse file: its size alone refuses it, nothing is read.
    const std::string huge = dir.file("huge.zuv");
    ZuvTest::writeFile(huge, "<ZML version=\"1\" language=\"en_US\"/>");
    std::filesystem::resize_file(huge, ZmlScriptHandler::kMaxFileBytes + 1);
    QFile large(QString::fromStdString(huge));
    ZmlScriptHandler tooLarge(&large);
    EXPECT_FALSE(tooLarge.parse(&script));
    EXPECT_EQ(tooLarge.errorString(),
              QString("The file %1 is too large for a ZML script (more than 16777216 bytes).")
                  .arg(QString::fromStdString(huge)));

    // A FIFO (or a device) in place of the script would hold the GUI thread
    // in the open until a writer came: it is refused at once.
    const std::string fifo = dir.file("script.zuv");
    ZuvTest::makeFifo(fifo);
    QFile pipe(QString::fromStdString(fifo));
    ZmlScriptHandler fromPipe(&pipe);
    bool parsed = true;
    EXPECT_TRUE(ZuvTest::finishesWithoutAWriter(fifo, [&] { parsed = fromPipe.parse(&script); }));
    EXPECT_FALSE(parsed);
    EXPECT_EQ(fromPipe.errorString(),
              QString("The file %1 could not be opened.").arg(QString::fromStdString(fifo)));

    // A null script reads nothing and leaves the error text alone.
    ZmlScriptHandler noScript(&large);
    EXPECT_FALSE(noScript.parse(nullptr));
    EXPECT_TRUE(noScript.errorString().isEmpty());
}

// Hostile scripts cost bounded time and memory: rendering more ticks than
// the budget, or rewriting too many frames through overlapping blocks, is
// refused before anything is allocated.
TEST(ZmlScriptHandler, RenderAndRewriteBudgetsRefuseCostlyScripts) {
    // A block of the longest permitted shape fits; a second one does not.
    QByteArray blocks =
        "<time value=\"0s\"><mentrix event=\"push\" shape=\"normal\" scale_width=\"7200\"/></time>";
    ZmlScript script;
    auto read = readZml(zmlSequence(blocks), script);
    ASSERT_TRUE(read.ok) << qPrintable(read.error);
    EXPECT_EQ(script.keyFrameCount(), 230400u);
    read = readZml(zmlSequence(blocks + "<time value=\"1s\"><mentrix event=\"pull\" value=\"1\"/></time>"),
                   script);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.error.endsWith(": script too long - at most 230400 ticks can be rendered."))
        << qPrintable(read.error);

    // One long stretch, then overlapping value events at its start: each one
    // rewrites every later frame.
    ZmlScript overlapped;
    QByteArray document =
        "<time value=\"0s\"><mentrix event=\"push\" shape=\"normal\" scale_width=\"3600\"/></time>";
    for (int i = 0; i < 25; ++i)
        document += "<time value=\"0s\"><facior_eye event=\"blink\" value=\"1\"/></time>";
    read = readZml(zmlSequence(document), overlapped);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(
        read.error.endsWith(": too many overlapping blocks - at most 2304000 key frames can be rewritten."))
        << qPrintable(read.error);
}
