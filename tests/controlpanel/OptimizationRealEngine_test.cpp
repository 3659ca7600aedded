// The optimization dialog over the real engine API: what the user switches
// in the dialog is the engine's own setting afterwards.

#include "DialogDriving.h"
#include "controlpanel/AlgoManagementDialog.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZeEngineApi.h"
#include "foundation/MillisecondClock.h"
#include "support/RecordingPrompts.h"
#include "support/SharedGuiApplication.h"
#include "support/TempDir.h"
#include "tools/SyntheticRecording.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

using namespace Zuvion;

namespace {

struct EngineSetting {
    bool enabled = false;
    int masks[3] = {0, 0, 0};
};

EngineSetting engineSetting() {
    EngineSetting setting;
    OptimizationParamHandle param = ZE_OptimizationParamCreate();
    EXPECT_EQ(ZE_OptimizationGetParam(param), ZE_SUCCESS);
    for (int suite = 0; suite < 3; ++suite)
        ZE_OptimizationParamGetVitalBits(param, suite, &setting.masks[suite]);
    ZE_OptimizationParamFree(param);
    EXPECT_EQ(ZE_OptimizationIsEnabled(&setting.enabled), ZE_SUCCESS);
    return setting;
}

class OptimizationRealEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Synthetic::writeRecording(Synthetic::generate(Synthetic::demoPlan(5)), dir.file("short.csv"));
        ZuvTest::writeFile(dir.file("zdk.cfg"), "isofflinestreamon 1\nisrealtime 1\ndatafile short.csv\n");
        window =
            std::make_unique<ZuvionControlPanel>(ControlPanelServices{api, prompts, files, processClock()});
        window->show();
        ASSERT_TRUE(api.hasEngineInstance());
    }
    void TearDown() override {
        if (window)
            window->close();
        window.reset();
    }

    QApplication& app = ZuvTest::sharedGuiApplication();
    ZuvTest::TempDir dir;
    ZuvTest::ScopedWorkingDir cwd{dir.path()};
    ZeEngineApi api;
    ZuvTest::RecordingPrompts prompts;
    ZuvTest::ScriptedFileChooser files;
    std::unique_ptr<ZuvionControlPanel> window;
};

TEST_F(OptimizationRealEngineTest, EnableThenUncheckingSmileLeavesTheEnginesFaciorMaskWithoutIt) {
    ASSERT_FALSE(engineSetting().enabled);
    bool worked = false;
    ZuvTest::whenModal([&](QDialog* opened) {
        auto* dialog = qobject_cast<AlgoManagementDialog*>(opened);
        ASSERT_NE(dialog, nullptr);
        QTreeWidget* tree = dialog->form().optmization_treeWidget;
        QTest::mouseClick(dialog->form().optimizationEnable_pushButton, Qt::LeftButton);
        const QList<QTreeWidgetItem*> smile =
            tree->findItems("FCR_SMILE", Qt::MatchExactly | Qt::MatchRecursive, 1);
        ASSERT_EQ(smile.size(), 1);
        ZuvTest::clickTreeCheckBox(tree, smile.first());
        worked = smile.first()->checkState(0) == Qt::Unchecked;
        QTest::mouseClick(dialog->form().okButton, Qt::LeftButton);
    });
    window->form().actionManage_Algorithm->trigger();
    ASSERT_TRUE(worked);

    const EngineSetting setting = engineSetting();
    EXPECT_TRUE(setting.enabled);
    EXPECT_EQ(setting.masks[0] & 128, 0) << "smile is no longer vital";
    EXPECT_EQ(setting.masks[0], 4094 & ~128) << "every other Facior detection is";
    EXPECT_EQ(setting.masks[1], 15);
    EXPECT_EQ(setting.masks[2], 16382);

    // Opened again, the dialog shows the engine's setting.
    ZuvTest::whenModal([&](QDialog* opened) {
        auto* dialog = qobject_cast<AlgoManagementDialog*>(opened);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->form().optimizationEnable_pushButton->text(), "Disable");
        const QList<QTreeWidgetItem*> smile = dialog->form().optmization_treeWidget->findItems(
            "FCR_SMILE", Qt::MatchExactly | Qt::MatchRecursive, 1);
        EXPECT_EQ(smile.first()->checkState(0), Qt::Unchecked);
        EXPECT_EQ(smile.first()->parent()->checkState(0), Qt::PartiallyChecked);
        dialog->accept();
    });
    window->form().actionManage_Algorithm->trigger();
}

} // namespace
