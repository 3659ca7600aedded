// Key-mapping files: the example file byte for byte, values that survive a
// save and a load, what the reader skips and refuses (with its messages), the
// limits on outside input, and saves that fail without touching the old file.

#include "controlpanel/suites/zuvkey/ZuvKeyFile.h"
#include "support/DebugLines.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/resource.h>

using namespace Zuvion::ZuvKey;
using ZuvTest::DebugLines;
using ZuvTest::readFile;
using ZuvTest::TempDir;
using ZuvTest::writeFile;

namespace {

const char EXAMPLE[] =
    "<ZuvMappingModel mappingName=\"keys.zkm\" >\n"
    "    <ZuvMapping enabled=\"1\" name=\"m\" keys=\"a\" sendOnce=\"1\" sendToFocus=\"1\" "
    "targetApp=\"\" sendHotKeys=\"0\" ctrlKey=\"0\" altKey=\"0\" shiftKey=\"0\" winKey=\"0\" "
    "hotKey=\"0\" holdKey=\"0\" holdTime=\"20\" triggerDelayTime=\"20\" player=\"0\">\n"
    "        <ZuvStateCondition>\n"
    "            <enabled value=\"1\" />\n"
    "            <action value=\"0\" />\n"
    "            <threshold type=\"bool\" value=\"true\" />\n"
    "            <actionRule value=\"0\" />\n"
    "        </ZuvStateCondition>\n"
    "    </ZuvMapping>\n"
    "</ZuvMappingModel>\n";

// The example's mapping.
ZuvMapping exampleMapping() {
    ZuvMapping m("m");
    m.keys = "a";
    m.addCondition(ZuvStateCondition(ZuvAction::Blink));
    return m;
}

// A mapping element with every attribute, holding `children`.
QString mappingElement(const QString& children, const QString& extraAttributes = " player=\"1\"") {
    return "<ZuvMapping enabled=\"1\" name=\"n\" keys=\"k\" sendOnce=\"1\" sendToFocus=\"1\" targetApp=\"\" "
           "sendHotKeys=\"0\" ctrlKey=\"0\" altKey=\"0\" shiftKey=\"0\" winKey=\"0\" hotKey=\"0\" "
           "holdKey=\"0\" "
           "holdTime=\"20\" triggerDelayTime=\"20\"" +
           extraAttributes + ">" + children + "</ZuvMapping>";
}

QString conditionElement(const QString& children) {
    return "<ZuvStateCondition>" + children + "</ZuvStateCondition>";
}

const QString FOUR_CHILDREN = "<enabled value=\"1\"/><action value=\"7\"/>"
                              "<threshold type=\"double\" value=\"0.25\"/><actionRule value=\"2\"/>";

QString modelText(const QString& content) {
    return "<ZuvMappingModel mappingName=\"file\">" + content + "</ZuvMappingModel>";
}

// Runs the body with writes past `bytes` failing (EFBIG) in this process.
template <typename Body> void withFileSizeLimit(rlim_t bytes, Body body) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    body();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
}

} // namespace

TEST(ZuvKeyFiles, TheExampleSavesByteForByteAndLoadsBack) {
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("keys.zkm"));
    ZuvMappingModel model("keys.zkm");
    model.addMapping(exampleMapping());
    DebugLines debug;
    ASSERT_TRUE(saveZuvKeyFile(path, &model));
    EXPECT_EQ(readFile(path.toStdString()), EXAMPLE);
    EXPECT_TRUE(debug.contains("Processing mapping (m) with 1 conditions..."));

    ZuvMappingModel loaded;
    ASSERT_TRUE(loadZuvKeyFile(path, &loaded));
    EXPECT_EQ(loaded.objectName(), "keys.zkm");
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(*loaded.mapping(0), exampleMapping());
    // Loading again without clearing adds the mappings a second time.
    ASSERT_TRUE(loadZuvKeyFile(path, &loaded));
    EXPECT_EQ(loaded.count(), 2);
}

TEST(ZuvKeyFiles, IndentationFollowsTheLevel) {
    ZuvMappingModel model("x");
    model.addMapping(exampleMapping());
    const QStringList lines = writeZuvKeyText(&model, 1).split('\n');
    ASSERT_EQ(lines.size(), 11); // ten lines and the empty rest after the final line feed
    EXPECT_TRUE(lines[0].startsWith("    <ZuvMappingModel"));
    EXPECT_TRUE(lines[1].startsWith("        <ZuvMapping "));
    EXPECT_TRUE(lines[3].startsWith("                <enabled"));
    EXPECT_TRUE(lines[7].startsWith("            </ZuvStateCondition>"));
    EXPECT_EQ(lines[9], "    </ZuvMappingModel>");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(writeZuvKeyText(nullptr, 0), "");
    EXPECT_EQ(writeZuvStateCondition(nullptr, 0), "");
}

TEST(ZuvKeyFiles, ValuesSurviveASaveAndALoad) {
    ZuvMapping a("quote \" amp & less < greater > %1 %2");
    a.keys = "\"&<é";
    a.appTitle = "Editor – «draft» %1";
    a.enabled = false;
    a.playerNum = 2;
    a.sendOnce = false;
    a.sendToFocus = false;
    a.sendHotKeys = true;
    a.ctrlKey = a.altKey = a.shiftKey = a.winKey = true;
    a.hotKey = Qt::Key_PageDown;
    a.holdKey = true;
    a.holdTime = 0;
    a.triggerDelayTime = 1000;
    ZuvStateCondition push(ZuvAction::Push);
    push.rule.setRule(ZuvActionRule::LessThan);
    push.threshold = 0.125;
    push.enabled = false;
    a.addCondition(push);
    ZuvStateCondition blink(ZuvAction::Blink);
    blink.threshold = false;
    blink.rule.setRule(ZuvActionRule::NotEqual);
    a.addCondition(blink);
    ZuvMapping b("tab\tline\nreturn\r");
    b.keys = "x\ty";
    ZuvStateCondition unknown(ZuvAction::Blink);
    unknown.setAction(45);
    unknown.threshold = QVariant();
    unknown.rule.setRule(9);
    b.addCondition(unknown);

    ZuvMappingModel model("name with \"quotes\" & %1");
    model.addMapping(a);
    model.addMapping(b);
    TempDir dir;
    const QString path = QString::fromStdString(dir.file("values.zkm"));
    ASSERT_TRUE(saveZuvKeyFile(path, &model));
    const std::string bytes = readFile(path.toStdString());
    EXPECT_NE(bytes.find("keys=\"&quot;&amp;&lt;\xc3\xa9\""), std::string::npos); // UTF-8 on disk

    ZuvMappingModel loaded;
    ASSERT_TRUE(loadZuvKeyFile(path, &loaded));
    EXPECT_EQ(loaded.objectName(), model.objectName());
    ASSERT_EQ(loaded.count(), 2);
    EXPECT_EQ(*loaded.mapping(0), a);
    EXPECT_EQ(*loaded.mapping(1), b);
    EXPECT_EQ(loaded.mapping(1)->condition(0)->rule.rule(), 9);
    EXPECT_EQ(loaded.mapping(1)->condition(0)->action()->actionType(), ZuvAction::UnknownAction);
}

TEST(ZuvKeyFiles, ThresholdsAreWrittenWithFifteenDigits) {
    struct Case {
        QVariant threshold;
        const char* line;
    };
    const Case cases[] = {
        {0.1 + 0.2, "<threshold type=\"double\" value=\"0.3\" />"},
        {1e-7, "<threshold type=\"double\" value=\"1e-07\" />"},
        {0.7, "<threshold type=\"double\" value=\"0.7\" />"},
        {1.0 / 3.0, "<threshold type=\"double\" value=\"0.333333333333333\" />"},
        {true, "<threshold type=\"bool\" value=\"true\" />"},
        {false, "<threshold type=\"bool\" value=\"false\" />"},
        {QVariant(), "<threshold type=\"\" value=\"\" />"},
    };
    for (const Case& c : cases) {
        ZuvStateCondition condition(ZuvAction::Smile);
        condition.threshold = c.threshold;
        EXPECT_EQ(writeZuvStateCondition(&condition, 0).split('\n').value(3).trimmed(), c.line);
    }
}

TEST(ZuvKeyFiles, TheReaderSkipsWhatItCannotUse) {
    struct Case {
        const char* what;
        QString content;
        QList<int> conditionsPerMapping;
        const char* message; // a debug line the reader writes, or null
    };
    const QString commentAmongFour =
        "<enabled value=\"1\"/><!-- note --><action value=\"7\"/><actionRule value=\"2\"/>";
    const Case cases[] = {
        {"a condition of four children", mappingElement(conditionElement(FOUR_CHILDREN)), {1}, nullptr},
        {"three children",
         mappingElement(conditionElement(FOUR_CHILDREN.section("/>", 0, 2) + "/>")),
         {0},
         "Error parsing node (ZuvStateCondition): not enough attributes, skipping..."},
        {"five children",
         mappingElement(conditionElement(FOUR_CHILDREN + "<enabled value=\"0\"/>")),
         {0},
         "Error parsing node (ZuvStateCondition): not enough attributes, skipping..."},
        {"a comment among the children",
         mappingElement(conditionElement(commentAmongFour)),
         {0},
         "Error parsing attribute (#comment), skipping..."},
        {"an unknown child",
         mappingElement(conditionElement("<colour value=\"1\"/>" + FOUR_CHILDREN.mid(20))),
         {0},
         "Unknown attribute (colour), skipping..."},
        {"a failed condition among good ones",
         mappingElement(conditionElement(FOUR_CHILDREN) + "<Other/>" + conditionElement(FOUR_CHILDREN)),
         {2},
         "Error parsing node (Other), skipping..."},
        {"a mapping without one attribute",
         mappingElement("") +
             QString(mappingElement(conditionElement(FOUR_CHILDREN))).remove(" winKey=\"0\"") +
             mappingElement(""),
         {0, 0},
         "Error parsing node (ZuvMapping), skipping..."},
        {"an unknown node", "<Note/>text" + mappingElement(""), {0}, "Unknown node (Note), skipping..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuvMappingModel model;
        DebugLines debug;
        ASSERT_TRUE(parseZuvKeyText(modelText(c.content), &model));
        EXPECT_EQ(model.objectName(), "file");
        QList<int> counts;
        for (int i = 0; i < model.count(); ++i)
            counts << model.mapping(i)->conditions.size();
        EXPECT_EQ(counts, c.conditionsPerMapping);
        if (c.message) {
            EXPECT_TRUE(debug.contains(c.message)) << debug.lines().join('\n').toStdString();
        }
    }
}

TEST(ZuvKeyFiles, TheReaderTakesValuesAsTheFileFormatSays) {
    const QString children =
        "<actionRule value=\"3\"/><action value=\"40\"/><threshold type=\"int\" value=\"4\"/>"
        "<action value=\"18\"/>";
    const QString content = mappingElement(conditionElement(children), "") +
                            QString(mappingElement(""))
                                .replace("enabled=\"1\"", "enabled=\"true\"")
                                .replace("hotKey=\"0\"", "hotKey=\"x\"") +
                            QString(mappingElement(""))
                                .replace("holdTime=\"20\"", "holdTime=\"-5\"")
                                .replace("sendOnce=\"1\"", "sendOnce=\"2\"");
    ZuvMappingModel model;
    ASSERT_TRUE(parseZuvKeyText(modelText(content), &model));
    ASSERT_EQ(model.count(), 3);
    const ZuvMapping& first = *model.mapping(0);
    EXPECT_EQ(first.playerNum, 0); // no "player"
    ASSERT_EQ(first.conditions.size(), 1);
    // Children in any order, each applied in turn: the last action wins and
    // keeps the threshold, which another type leaves invalid.
    EXPECT_TRUE(first.condition(0)->isAction(ZuvAction::Push));
    EXPECT_EQ(first.condition(0)->rule.rule(), ZuvActionRule::LessThan);
    EXPECT_FALSE(first.condition(0)->threshold.isValid());
    EXPECT_TRUE(first.condition(0)->enabled); // no child said otherwise
    EXPECT_FALSE(model.mapping(1)->enabled);  // "true" is not 1
    EXPECT_EQ(model.mapping(1)->hotKey, 0);
    EXPECT_EQ(model.mapping(2)->holdTime, 0u);
    EXPECT_FALSE(model.mapping(2)->sendOnce);
}

// A key map may ask for no longer hold or delay than the key dialog offers:
// one that asks for days (the unsigned maximum is 49.7 days of hold) would
// keep the key thread from typing until the program ends.
TEST(ZuvKeyFiles, HoldAndDelayTimesAreBoundedToWhatTheDialogOffers) {
    const QString content = QString(mappingElement(""))
                                .replace("holdTime=\"20\"", "holdTime=\"4294967295\"")
                                .replace("triggerDelayTime=\"20\"", "triggerDelayTime=\"86400000\"") +
                            QString(mappingElement(""))
                                .replace("holdTime=\"20\"", "holdTime=\"1000\"")
                                .replace("triggerDelayTime=\"20\"", "triggerDelayTime=\"999\"");
    ZuvMappingModel model;
    ASSERT_TRUE(parseZuvKeyText(modelText(content), &model));
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.mapping(0)->holdTime, ZuvMapping::MAX_KEY_TIME_MS);
    EXPECT_EQ(model.mapping(0)->triggerDelayTime, ZuvMapping::MAX_KEY_TIME_MS);
    EXPECT_EQ(model.mapping(1)->holdTime, 1000u);
    EXPECT_EQ(model.mapping(1)->triggerDelayTime, 999u);
}

TEST(ZuvKeyFiles, RefusedTextsLoadNothing) {
    struct Case {
        const char* what;
        QString text;
        const char* message; // the start of the debug line
    };
    QString deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const Case cases[] = {
        {"another root",
         "<ZuvMappingModelX mappingName=\"other\">" + mappingElement("") + "</ZuvMappingModelX>",
         "class type miss match : (ZuvMappingModelX) in XML vs (ZuvMappingModel) in QObject"},
        {"malformed text", modelText(mappingElement("")).chopped(3), "Error analysing text : "},
        {"an empty text", "", "Error analysing text : "},
        {"a document type declaration",
         "<!DOCTYPE ZuvMappingModel [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
             modelText(mappingElement("")).replace("name=\"n\"", "name=\"&b;\""),
         "Error analysing text : document type declarations are not accepted, at line 1"},
        {"elements nested 100000 deep", modelText(deep), "Error analysing text : elements nested more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuvMappingModel model("before");
        DebugLines debug;
        EXPECT_FALSE(parseZuvKeyText(c.text, &model));
        EXPECT_EQ(model.count(), 0);
        EXPECT_EQ(model.objectName(), "before");
        ASSERT_FALSE(debug.lines().isEmpty());
        EXPECT_TRUE(debug.lines().last().startsWith(c.message)) << debug.lines().last().toStdString();
    }
    EXPECT_FALSE(parseZuvKeyText(modelText(""), nullptr));
}

TEST(ZuvKeyFiles, AtMostAThousandMappingsOfThirtyTwoConditions) {
    QString conditions;
    for (int i = 0; i < MAX_FILE_CONDITIONS + 1; ++i)
        conditions += conditionElement(FOUR_CHILDREN);
    QString mappings = mappingElement(conditions);
    for (int i = 1; i < MAX_FILE_MAPPINGS + 5; ++i)
        mappings += mappingElement("");
    ZuvMappingModel model;
    DebugLines debug;
    ASSERT_TRUE(parseZuvKeyText(modelText(mappings), &model));
    EXPECT_EQ(model.count(), MAX_FILE_MAPPINGS);
    EXPECT_EQ(model.mapping(0)->conditions.size(), MAX_FILE_CONDITIONS);
    EXPECT_TRUE(debug.contains("More than 1000 mappings, skipping the rest..."));
    EXPECT_TRUE(debug.contains("Mapping has more than 32 conditions, skipping the rest..."));
}

TEST(ZuvKeyFiles, LoadingAnswersWhatTheReadGave) {
    TempDir dir;
    const QString good = QString::fromStdString(dir.file("good.zkm"));
    const QString other = QString::fromStdString(dir.file("other.zkm"));
    const QString large = QString::fromStdString(dir.file("large.zkm"));
    writeFile(good.toStdString(), modelText(mappingElement("")).toStdString());
    writeFile(other.toStdString(), "<Profile/>");
    // A valid file padded beyond the limit with a comment.
    writeFile(large.toStdString(), modelText(mappingElement("")).toStdString() + "<!--" +
                                       std::string(static_cast<std::size_t>(MAX_ZKM_FILE_SIZE), ' ') + "-->");
    ZuvMappingModel model;
    DebugLines debug;
    EXPECT_TRUE(loadZuvKeyFile(good, &model));
    EXPECT_FALSE(loadZuvKeyFile(other, &model));
    EXPECT_FALSE(loadZuvKeyFile(large, &model));
    EXPECT_TRUE(debug.lines().last().startsWith("The key mapping file "))
        << debug.lines().last().toStdString();
    EXPECT_FALSE(loadZuvKeyFile(QString::fromStdString(dir.file("missing.zkm")), &model));
    EXPECT_FALSE(loadZuvKeyFile(QString::fromStdString(dir.path().string()), &model));
    EXPECT_FALSE(loadZuvKeyFile(good, nullptr));
    EXPECT_EQ(model.count(), 1);
}

TEST(ZuvKeyFiles, TextThatIsNotUtf8IsReadAsLatin1) {
    TempDir dir;
    const std::string path = dir.file("latin1.zkm");
    ZuvMappingModel model;
    // "é" as UTF-8, then as a lone Latin-1 byte.
    writeFile(path, modelText(mappingElement("")).replace("keys=\"k\"", "keys=\"\xc3\xa9\"").toStdString());
    ASSERT_TRUE(loadZuvKeyFile(QString::fromStdString(path), &model));
    std::string latin1 = modelText(mappingElement("")).toStdString();
    latin1.replace(latin1.find("keys=\"k\""), 8, "keys=\"\xe9\"");
    writeFile(path, latin1);
    ASSERT_TRUE(loadZuvKeyFile(QString::fromStdString(path), &model));
    ASSERT_EQ(model.count(), 2);
    EXPECT_EQ(model.mapping(0)->keys, QString::fromUtf8("é"));
    EXPECT_EQ(model.mapping(1)->keys, QString::fromUtf8("é"));
}

TEST(ZuvKeyFiles, AFailedSaveLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.file("keys.zkm");
    writeFile(path, EXAMPLE);
    ZuvMappingModel model("bigger");
    for (int i = 0; i < 20; ++i)
        model.addMapping(exampleMapping());
    withFileSizeLimit(512, [&] { EXPECT_FALSE(saveZuvKeyFile(QString::fromStdString(path), &model)); });
    EXPECT_EQ(readFile(path), EXAMPLE);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
    EXPECT_FALSE(saveZuvKeyFile(QString::fromStdString(dir.file("no/such/folder.zkm")), &model));
    EXPECT_FALSE(saveZuvKeyFile(QString::fromStdString(path), nullptr));
}
