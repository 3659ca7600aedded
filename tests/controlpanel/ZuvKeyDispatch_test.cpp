// The main window's ZuvKey part over the recording key layer: its key thread
// from construction to destruction, the evaluation typing through that
// thread, the lookups of the suite panels for the selected user, and the
// key-map menu with real files through the file-dialog stand-in.

#include "PanelFixture.h"

#include "controlpanel/suites/mentrix/MentrixSuiteWidgetNew.h"
#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"
#include "controlpanel/suites/zuvkey/ZuvKeyFile.h"
#include "controlpanel/suites/zuvkey/ZuvMappingModel.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableWidget>

#include <atomic>
#include <memory>

using namespace Zuvion;
using namespace Zuvion::ZuvKey;
using R = KeyRecord;
using Records = std::vector<KeyRecord>;

namespace {

constexpr uint16_t SHIFT = 0x2A;
constexpr uint16_t CTRL = 0x1D;

uint16_t scanOf(char c) {
    return KeyboardEventSimulator::charToScanCode(c).scan;
}

ZuvState smiling(float power) {
    ZuvState state;
    ZS_Init(&state);
    ZS_FaciorSetLowerFaceAction(&state, 128);
    ZS_FaciorSetLowerFaceActionPower(&state, power);
    return state;
}

// A mapping of `player` that fires while a smile is stronger than 0.5.
ZuvMapping smileMapping(const QString& keys, int player = 0) {
    ZuvMapping mapping("smile");
    mapping.keys = keys;
    mapping.playerNum = player;
    ZuvStateCondition strong(ZuvAction::Smile);
    strong.rule.setRule(ZuvActionRule::GreaterThan);
    strong.threshold = 0.5;
    mapping.addCondition(strong);
    return mapping;
}

// The same, keeping its single key pressed while the smile lasts.
ZuvMapping heldSmileMapping(const QString& key, int player = 0) {
    ZuvMapping mapping = smileMapping(key, player);
    mapping.holdKey = true;
    return mapping;
}

// Presses, releases and posted characters only: the waits between them are
// the simulator's business.
Records withoutWaits(const Records& records) {
    Records keys;
    for (const KeyRecord& record : records) {
        if (record.kind != KeyRecord::Sleep)
            keys.push_back(record);
    }
    return keys;
}

class ZuvKeyDispatch : public ZuvTest::PanelFixture {
protected:
    ZuvMappingModel& model() { return *window->zuvKeyModel(); }
    MentrixSuiteWidgetNew& mentrix() { return *window->mentrixSuiteNew(); }

    // Waits until the key thread has made `count` key records (waits not
    // counted) and gives them.
    Records typed(size_t count) {
        EXPECT_TRUE(ZuvTest::runEventsUntil([&] { return withoutWaits(keys->records()).size() >= count; }));
        return withoutWaits(keys->records());
    }

    void plugInHeadset(unsigned user) {
        api.pushUserAdded(user);
        pump();
    }
    // The Facior tab's key fields are filled by hand, so that a rebuild of
    // them shows; the Mentrix rows' key fields get a mark that a clear or a
    // rebuild from the model (which holds no Mentrix mapping here) takes away.
    void clearPanelCalls() {
        for (QLineEdit* field : faciorKeyFields())
            field->setText("stale");
        for (int row = 0; row < MentrixSuiteWidgetNew::ROW_COUNT; ++row)
            mentrixKeys(row)->setText("mark");
    }
    QLineEdit* mentrixKeys(int row) {
        return qobject_cast<QLineEdit*>(mentrix().trainerTableWidget()->cellWidget(row, 4));
    }
    bool mentrixKeysEmptied() {
        for (int row = 0; row < MentrixSuiteWidgetNew::ROW_COUNT; ++row)
            if (!mentrixKeys(row)->text().isEmpty())
                return false;
        return true;
    }
    std::vector<QLineEdit*> faciorKeyFields() {
        return {ui().BlinkLineEdit,   ui().LeftWinkLineEdit, ui().RightWinkLineEdit, ui().RaiseBrowLineEdit,
                ui().HoriEyeLineEdit, ui().SmileLineEdit,    ui().ClenchLineEdit};
    }
    QStringList faciorKeys() {
        QStringList texts;
        for (QLineEdit* field : faciorKeyFields())
            texts << field->text();
        return texts;
    }
    // The fields of a model whose Facior mappings are smiles, the last one
    // typing `keys`.
    static QStringList onlySmile(const QString& keys) { return {"", "", "", "", "", keys, ""}; }
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }

    ZuvTest::TempDir dir;
};

TEST_F(ZuvKeyDispatch, TheKeyThreadRunsFromConstructionAndLetsGoOfHeldKeysWhenTheWindowGoes) {
    KeyboardEventSimulator* simulator = window->keyboardSimulator();
    ASSERT_NE(simulator, nullptr);
    EXPECT_TRUE(simulator->isRunning());
    EXPECT_EQ(model().count(), 0);
    EXPECT_TRUE(model().objectName().isEmpty());
    auto finished = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(simulator, &QThread::finished, [finished] { *finished = true; });

    model().addMapping(heldSmileMapping("a"));
    ZuvState strong = smiling(0.9f);
    ASSERT_TRUE(window->processMappings(0, &strong));
    EXPECT_EQ(typed(1), (Records{R::press(scanOf('a'))}));

    window.reset();
    EXPECT_TRUE(*finished);
    EXPECT_EQ(withoutWaits(keys->records()), (Records{R::press(scanOf('a')), R::release(scanOf('a'))}));
}

TEST_F(ZuvKeyDispatch, MappingsTypeThroughTheKeyThreadInModelOrder) {
    ZuvMapping text = smileMapping("ab");
    ZuvMapping hot = smileMapping("");
    hot.sendHotKeys = true;
    hot.ctrlKey = true;
    hot.hotKey = Qt::Key_F5;
    ZuvMapping posted = smileMapping("xy");
    posted.sendToFocus = false;
    posted.appTitle = "Target";
    ZuvMapping otherPlayer = smileMapping("z", 1);
    const WindowRef target = keys->addWindow("Target");
    for (const ZuvMapping* mapping : {&text, &hot, &posted, &otherPlayer})
        model().addMapping(*mapping);

    ZuvState strong = smiling(0.9f);
    ASSERT_TRUE(window->processMappings(0, &strong));
    // The posted characters go out during the call; the queued jobs follow
    // on the key thread, the string before the combination.
    const Records expected = {R::post(target, 'x'),
                              R::post(target, 'y'),
                              R::press(scanOf('a')),
                              R::release(scanOf('a')),
                              R::press(scanOf('b')),
                              R::release(scanOf('b')),
                              R::press(CTRL),
                              R::press(KeyboardEventSimulator::qtKeyToScanCode(Qt::Key_F5)),
                              R::release(KeyboardEventSimulator::qtKeyToScanCode(Qt::Key_F5)),
                              R::release(CTRL)};
    EXPECT_EQ(typed(expected.size()), expected);

    // Send-once: while the smile lasts nothing more is typed, although the
    // mappings still hold; a state without it re-arms them.
    keys->takeRecords();
    EXPECT_TRUE(window->processMappings(0, &strong));
    ZuvTest::runEventsFor(50);
    EXPECT_TRUE(withoutWaits(keys->takeRecords()).empty());
    ZuvState weak = smiling(0.1f);
    EXPECT_FALSE(window->processMappings(0, &weak));
    EXPECT_TRUE(window->processMappings(0, &strong));
    EXPECT_EQ(withoutWaits(keys->takeRecords()), (Records{R::post(target, 'x'), R::post(target, 'y')}));
}

TEST_F(ZuvKeyDispatch, AStateOfAnotherUserResetsAPlayersMappingAndLetsGoOfItsKey) {
    model().addMapping(heldSmileMapping("A", 1));
    ZuvState strong = smiling(0.9f);

    ASSERT_TRUE(window->processMappings(1, &strong));
    EXPECT_TRUE(model().mapping(0)->wasSent());
    EXPECT_EQ(typed(2), (Records{R::press(SHIFT), R::press(scanOf('a'))}));

    EXPECT_FALSE(window->processMappings(0, &strong));
    EXPECT_FALSE(model().mapping(0)->wasSent());
    EXPECT_EQ(typed(4),
              (Records{R::press(SHIFT), R::press(scanOf('a')), R::release(SHIFT), R::release(scanOf('a'))}));
    EXPECT_EQ(window->triggeredActions(1, &strong), QList<int>{ZuvAction::Smile});
    EXPECT_TRUE(window->triggeredActions(0, &strong).isEmpty());
}

TEST_F(ZuvKeyDispatch, PanelLookupsServeTheSelectedUserOnly) {
    plugInHeadset(0);
    plugInHeadset(1);
    ASSERT_EQ(window->selectedHeadset(), 1);

    ZuvMapping* made = window->findOrCreateMapping(1, ZuvAction::Blink);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(model().count(), 1);
    EXPECT_EQ(made->playerNum, 1);
    EXPECT_TRUE(made->isForAction(ZuvAction::Blink));
    EXPECT_EQ(window->findOrCreateMapping(1, ZuvAction::Blink), made);
    EXPECT_EQ(model().count(), 1);
    made->keys = "b";
    EXPECT_EQ(window->mappedKeysForAction(1, ZuvAction::Blink), "b");

    EXPECT_EQ(window->findOrCreateMapping(0, ZuvAction::Blink), nullptr);
    EXPECT_EQ(window->mappedKeysForAction(0, ZuvAction::Blink), "");
    EXPECT_EQ(model().count(), 1);
}

TEST_F(ZuvKeyDispatch, AKeyMapSurvivesSavingClearingAndLoading) {
    model().addMapping(smileMapping("ab"));
    model().addMapping(smileMapping("z", 1));
    const QList<ZuvMapping> before = model().mappings();

    files.names.push_back(path("keys.zkm"));
    ui().actionSave_Key_Map->trigger();
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_TRUE(files.requests[0].save);
    EXPECT_EQ(files.requests[0].caption, "Save key mapping as");
    EXPECT_EQ(files.requests[0].directory, QDir::homePath());
    EXPECT_EQ(files.requests[0].filter, "ZuvKey Mapping (*.zkm)");
    EXPECT_TRUE(QFileInfo::exists(path("keys.zkm")));
    EXPECT_EQ(model().objectName(), "keys.zkm");
    EXPECT_EQ(window->lastFileDirectory(), QString::fromStdString(dir.path().string()));
    EXPECT_TRUE(prompts.boxes.empty());

    clearPanelCalls();
    ui().actionClear_All_ZuvKeys->trigger();
    EXPECT_EQ(model().count(), 0);
    EXPECT_EQ(faciorKeys(), onlySmile(""));
    EXPECT_TRUE(mentrixKeysEmptied());

    model().setObjectName("other");
    clearPanelCalls();
    files.names.push_back(path("keys.zkm"));
    ui().actionLoad_Key_Map->trigger();
    ASSERT_EQ(files.requests.size(), 2u);
    EXPECT_FALSE(files.requests[1].save);
    EXPECT_EQ(files.requests[1].caption, "Load ZuvKey Mapping");
    EXPECT_EQ(files.requests[1].directory, QString::fromStdString(dir.path().string()));
    EXPECT_EQ(files.requests[1].filter, "ZuvKey Mapping (*.zkm)");
    EXPECT_EQ(model().mappings(), before);
    EXPECT_EQ(model().objectName(), "keys.zkm");
    // Cleared by the window, then by the model's signal, then rebuilt.
    EXPECT_EQ(faciorKeys(), onlySmile("z")) << "the second smile mapping shows";
    EXPECT_TRUE(mentrixKeysEmptied());
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(ZuvKeyDispatch, AFileThatCannotBeReadKeepsTheMappingsAndSaysSo) {
    model().addMapping(smileMapping("ab"));
    model().setObjectName("mine.zkm");
    const QList<ZuvMapping> before = model().mappings();
    ZuvTest::writeFile(dir.file("broken.zkm"), "<ZuvMappingModel mappingName=\"x\"><ZuvMapping");

    const QString cases[] = {path("broken.zkm"), path("missing.zkm")};
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        clearPanelCalls();
        prompts.boxes.clear();
        files.names.push_back(file);
        ui().actionLoad_Key_Map->trigger();
        EXPECT_EQ(model().mappings(), before);
        EXPECT_EQ(model().objectName(), "mine.zkm");
        ASSERT_EQ(prompts.boxes.size(), 1u);
        EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(prompts.boxes[0].title, "Load ZuvKey Mapping");
        EXPECT_TRUE(prompts.boxes[0].text.contains(file));
        EXPECT_EQ(faciorKeys(), onlySmile("ab"));
        EXPECT_TRUE(mentrixKeysEmptied());
    }
}

TEST_F(ZuvKeyDispatch, ACancelledLoadStillRebuildsTheKeyFields) {
    model().addMapping(smileMapping("ab"));
    clearPanelCalls();
    ui().actionLoad_Key_Map->trigger(); // no name queued: cancelled
    EXPECT_EQ(model().count(), 1);
    EXPECT_EQ(faciorKeys(), onlySmile("ab"));
    EXPECT_TRUE(mentrixKeysEmptied());
    EXPECT_EQ(window->lastFileDirectory(), QDir::homePath());
}

TEST_F(ZuvKeyDispatch, AFailedSaveWarnsAndKeepsTheModelsName) {
    model().addMapping(smileMapping("ab"));
    model().setObjectName("mine.zkm");
    const QString target = path("no-such-folder/keys.zkm");
    files.names.push_back(target);
    ui().actionSave_Key_Map->trigger();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(prompts.boxes[0].text.contains(target));
    EXPECT_EQ(model().objectName(), "mine.zkm");
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ZuvKeyDispatch, ClearingAllKeysLetsGoOfAHeldKey) {
    model().addMapping(heldSmileMapping("q"));
    ZuvState strong = smiling(0.9f);
    ASSERT_TRUE(window->processMappings(0, &strong));
    EXPECT_EQ(typed(1), (Records{R::press(scanOf('q'))}));

    ui().actionClear_All_ZuvKeys->trigger();
    EXPECT_EQ(model().count(), 0);
    EXPECT_EQ(withoutWaits(keys->records()), (Records{R::press(scanOf('q')), R::release(scanOf('q'))}));
    EXPECT_FALSE(window->processMappings(0, &strong));
}

} // namespace
