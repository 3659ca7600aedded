// The key-simulation dialog driven through its widgets on the virtual X
// server: filled from a mapping, keys captured in the hot-key field, the hold
// option, the rule choices per action, what Apply and Cancel hand back, and
// the opener the suite tabs use, answered here without a modal loop.

#include "controlpanel/suites/zuvkey/dialog/KeySimulationConfigureDialog.h"
#include "controlpanel/suites/zuvkey/dialog/KeySimulationDialogOpener.h"
#include "support/DebugLines.h"
#include "support/GuiApplication.h"
#include "support/Screenshots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace Zuvion::ZuvKey;

namespace {

// What getSettings hands back.
struct Settings {
    bool sendHotKeys = false;
    QString keys = "unset";
    bool ctrlKey = true, altKey = true, shiftKey = true, winKey = true;
    int hotKey = -1;
    bool holdKey = true;
    unsigned holdTime = 99, triggerDelayTime = 99;
};

class DialogTest : public ::testing::Test {
protected:
    template <typename T> T* widget(const char* name) {
        T* found = dialog->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A click on a button's label, near its left end: a radio button or check
    // box reacts only there, not across the whole width its layout gives it.
    static void click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(8, button->height() / 2));
    }

    void show() {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 20000));
    }

    ZuvStateCondition read(Settings& s) {
        return dialog->getSettings(s.sendHotKeys, s.keys, s.ctrlKey, s.altKey, s.shiftKey, s.winKey, s.hotKey,
                                   s.holdKey, s.holdTime, s.triggerDelayTime);
    }

    // Opens on a mapping's values, as the opener does.
    void fill(const ZuvMapping& m) {
        dialog->setSettings(m.sendHotKeys, m.keys, m.ctrlKey, m.altKey, m.shiftKey, m.winKey, m.hotKey,
                            m.holdKey, m.holdTime, m.triggerDelayTime, m.condition(0));
    }

    static ZuvMapping ctrlAltDelete() {
        ZuvMapping m;
        m.sendHotKeys = true;
        m.ctrlKey = m.altKey = true;
        m.hotKey = Qt::Key_Delete;
        m.holdTime = 40;
        m.triggerDelayTime = 60;
        m.addCondition(ZuvStateCondition(ZuvAction::Push));
        return m;
    }

    ZuvTest::GuiApplication app;
    std::unique_ptr<KeySimulationConfigureDialog> dialog = std::make_unique<KeySimulationConfigureDialog>();
};

} // namespace

TEST_F(DialogTest, TheFormAsBuilt) {
    EXPECT_EQ(dialog->windowTitle(), "KeySimulationConfigureDialog");
    EXPECT_EQ(dialog->size(), QSize(390, 258));
    EXPECT_EQ(widget<QRadioButton>("sendKeystrokes")->text(), "Send specific keystroke(s)");
    EXPECT_TRUE(widget<QRadioButton>("sendHotkeys")->isChecked());
    EXPECT_FALSE(widget<QRadioButton>("sendKeystrokes")->isChecked());
    EXPECT_EQ(widget<QLineEdit>("keystrokes_lineEdit")->maxLength(), 50);
    EXPECT_EQ(widget<QLineEdit>("hotKey_lineEdit")->maxLength(), 50);
    EXPECT_EQ(widget<QSpinBox>("holdTime_spinBox")->maximum(), 1000);
    EXPECT_EQ(widget<QSpinBox>("triggerDelayTime_spinBox")->suffix(), " ms");
    auto* limit = widget<QDoubleSpinBox>("limitSpinBox");
    EXPECT_DOUBLE_EQ(limit->minimum(), 0.1);
    EXPECT_DOUBLE_EQ(limit->maximum(), 1.0);
    EXPECT_EQ(limit->decimals(), 2);
    EXPECT_EQ(widget<QPushButton>("okButton")->text(), "Apply");
    EXPECT_EQ(widget<QPushButton>("cancelButton")->text(), "Cancel");
    EXPECT_EQ(widget<QLabel>("triggerLabel")->text(), "Trigger type:");
}

TEST_F(DialogTest, OpensOnAHotKeyMapping) {
    fill(ctrlAltDelete());
    show();
    EXPECT_TRUE(widget<QRadioButton>("sendHotkeys")->isChecked());
    EXPECT_TRUE(widget<QCheckBox>("ctrl_checkBox")->isChecked());
    EXPECT_TRUE(widget<QCheckBox>("alt_checkBox")->isChecked());
    EXPECT_FALSE(widget<QCheckBox>("shift_checkBox")->isChecked());
    EXPECT_FALSE(widget<QCheckBox>("win_checkBox")->isChecked());
    EXPECT_EQ(widget<QLineEdit>("hotKey_lineEdit")->text(), "Delete");
    EXPECT_FALSE(widget<QCheckBox>("holdKey_checkBox")->isEnabled());
    EXPECT_EQ(widget<QSpinBox>("holdTime_spinBox")->value(), 40);
    EXPECT_EQ(widget<QSpinBox>("triggerDelayTime_spinBox")->value(), 60);
    // A Push condition with its default rule, Equal.
    EXPECT_EQ(widget<QComboBox>("triggerComboBox")->currentText(), "is equal to");
    EXPECT_TRUE(widget<QDoubleSpinBox>("limitSpinBox")->isEnabled());

    // The picture a user sees, kept with the screenshots for a look.
    const QImage shot = dialog->grab().toImage();
    ASSERT_TRUE(shot.save(ZuvTest::screenshotPath("KeySimulationConfigureDialog-hotkey")));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20); // text, frames and fields, not a blank window
}

TEST_F(DialogTest, TheHotKeyFieldCapturesKeys) {
    fill(ctrlAltDelete());
    show();
    auto* field = widget<QLineEdit>("hotKey_lineEdit");
    Settings s;
    QTest::keyClick(field, Qt::Key_F5);
    EXPECT_EQ(field->text(), "F5");
    read(s);
    EXPECT_EQ(s.hotKey, Qt::Key_F5);

    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->text(), "X"); // the key's name, not typed text
    read(s);
    EXPECT_EQ(s.hotKey, Qt::Key_X);

    ZuvTest::DebugLines debug;
    QTest::keyClick(field, Qt::Key_Shift);
    EXPECT_EQ(field->text(), "[Unknown]");
    read(s);
    EXPECT_EQ(s.hotKey, 0);
    EXPECT_TRUE(debug.contains(QString("Unknown key [%1] pressed").arg(Qt::Key_Shift)));

    // Tab is captured too instead of moving the focus on.
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(field->text(), "Tab");
}

TEST_F(DialogTest, HoldIsOfferedForASingleKeyOnly) {
    show();
    click(widget<QRadioButton>("sendKeystrokes"));
    auto* keys = widget<QLineEdit>("keystrokes_lineEdit");
    auto* hold = widget<QCheckBox>("holdKey_checkBox");
    EXPECT_FALSE(hold->isEnabled());
    QTest::keyClicks(keys, "a");
    ASSERT_TRUE(hold->isEnabled());
    QTest::mouseClick(hold, Qt::LeftButton);
    EXPECT_TRUE(hold->isChecked());
    QTest::keyClicks(keys, "b");
    EXPECT_FALSE(hold->isEnabled());
    EXPECT_FALSE(hold->isChecked());
    QTest::keyClick(keys, Qt::Key_Backspace);
    EXPECT_TRUE(hold->isEnabled());
    EXPECT_FALSE(hold->isChecked());
    QTest::keyClick(keys, Qt::Key_Backspace);
    EXPECT_FALSE(hold->isEnabled());
}

TEST_F(DialogTest, AKeyStringMappingOpensOnItsKeys) {
    struct Case {
        QString keys;
        bool holdKey;
        bool holdEnabled, holdChecked;
    };
    const Case cases[] = {{"q", true, true, true}, {"q", false, true, false}, {"ab", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.toStdString() + (c.holdKey ? " held" : ""));
        dialog = std::make_unique<KeySimulationConfigureDialog>();
        ZuvMapping m;
        m.keys = c.keys;
        m.holdKey = c.holdKey;
        ZuvStateCondition smile(ZuvAction::Smile);
        smile.rule.setRule(ZuvActionRule::LessThan);
        smile.threshold = 0.7;
        m.addCondition(smile);
        fill(m);
        EXPECT_TRUE(widget<QRadioButton>("sendKeystrokes")->isChecked());
        EXPECT_EQ(widget<QLineEdit>("keystrokes_lineEdit")->text(), c.keys);
        EXPECT_EQ(widget<QCheckBox>("holdKey_checkBox")->isEnabled(), c.holdEnabled);
        EXPECT_EQ(widget<QCheckBox>("holdKey_checkBox")->isChecked(), c.holdChecked);
        EXPECT_EQ(widget<QComboBox>("triggerComboBox")->currentIndex(), ZuvActionRule::LessThan);
        EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>("limitSpinBox")->value(), 0.7);
    }
}

TEST_F(DialogTest, RuleChoicesFollowTheAction) {
    auto* combo = widget<QComboBox>("triggerComboBox");
    auto* limit = widget<QDoubleSpinBox>("limitSpinBox");
    const Smile smile;
    dialog->setAction(&smile);
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(3), "is less than");
    EXPECT_EQ(combo->currentText(), "is greater than");
    EXPECT_TRUE(limit->isEnabled());
    EXPECT_TRUE(widget<QLabel>("limitLabel")->isEnabled());

    const Blink blink;
    dialog->setAction(&blink);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "occurs");
    EXPECT_EQ(combo->itemText(1), "does not occur");
    EXPECT_FALSE(limit->isEnabled());

    dialog->setAction(nullptr);
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(limit->isEnabled());
}

TEST_F(DialogTest, ApplyWithHotKeysHandsBackNoKeyString) {
    ZuvMapping m = ctrlAltDelete();
    m.condition(0)->threshold = 0.3;
    fill(m);
    show();
    // Type a key string and hold it, then go back to hot keys.
    click(widget<QRadioButton>("sendKeystrokes"));
    QTest::keyClicks(widget<QLineEdit>("keystrokes_lineEdit"), "a");
    click(widget<QCheckBox>("holdKey_checkBox"));
    click(widget<QRadioButton>("sendHotkeys"));
    auto* combo = widget<QComboBox>("triggerComboBox");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    auto* limit = widget<QDoubleSpinBox>("limitSpinBox");
    limit->setFocus();
    QTest::keyClick(limit, Qt::Key_Up);
    QTest::mouseClick(widget<QPushButton>("okButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());

    Settings s;
    const ZuvStateCondition condition = read(s);
    EXPECT_TRUE(s.sendHotKeys);
    EXPECT_EQ(s.keys, "");
    EXPECT_FALSE(s.holdKey);
    EXPECT_TRUE(s.ctrlKey && s.altKey);
    EXPECT_FALSE(s.shiftKey || s.winKey);
    EXPECT_EQ(s.hotKey, Qt::Key_Delete);
    EXPECT_EQ(s.holdTime, 40u);
    EXPECT_EQ(s.triggerDelayTime, 60u);
    EXPECT_TRUE(condition.isAction(ZuvAction::Push));
    EXPECT_EQ(condition.rule.rule(), ZuvActionRule::GreaterThan);
    ASSERT_EQ(condition.threshold.userType(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(condition.threshold.toDouble(), 0.4);
}

TEST_F(DialogTest, ABinaryConditionComesBackWithThresholdTrue) {
    ZuvMapping m;
    m.keys = "b";
    m.addCondition(ZuvStateCondition(ZuvAction::Blink));
    fill(m);
    show();
    auto* combo = widget<QComboBox>("triggerComboBox");
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    Settings s;
    const ZuvStateCondition condition = read(s);
    EXPECT_FALSE(s.sendHotKeys);
    EXPECT_EQ(s.keys, "b");
    EXPECT_FALSE(s.ctrlKey || s.altKey || s.shiftKey || s.winKey);
    EXPECT_EQ(s.hotKey, 0);
    EXPECT_EQ(condition.rule.rule(), ZuvActionRule::NotEqual);
    EXPECT_EQ(condition.threshold, QVariant(true));
}

TEST_F(DialogTest, CancelGivesZero) {
    show();
    QTest::mouseClick(widget<QPushButton>("cancelButton"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(DialogTest, TheOpenerCopiesBackOnlyWhatWasApplied) {
    ZuvMapping m;
    m.keys = "k";
    m.playerNum = 1;
    ZuvStateCondition smile(ZuvAction::Smile);
    smile.threshold = 0.5;
    m.addCondition(smile);
    m.addCondition(ZuvStateCondition(ZuvAction::Blink));
    const ZuvMapping before = m;

    const KeySimulationDialogOpener cancelling([](KeySimulationConfigureDialog& d) {
        d.show();
        QTest::keyClicks(d.findChild<QLineEdit*>("keystrokes_lineEdit"), "zz");
        QTest::mouseClick(d.findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(cancelling.open(m), QDialog::Rejected);
    EXPECT_EQ(m, before);

    const KeySimulationDialogOpener applying([](KeySimulationConfigureDialog& d) {
        d.show();
        auto* keys = d.findChild<QLineEdit*>("keystrokes_lineEdit");
        keys->clear();
        QTest::keyClicks(keys, "x");
        click(d.findChild<QCheckBox*>("holdKey_checkBox"));
        auto* hold = d.findChild<QSpinBox*>("holdTime_spinBox");
        hold->selectAll();
        QTest::keyClicks(hold, "250");
        QTest::mouseClick(d.findChild<QPushButton*>("okButton"), Qt::LeftButton);
        return d.result();
    });
    EXPECT_EQ(applying.open(m), QDialog::Accepted);
    EXPECT_EQ(m.keys, "x");
    EXPECT_TRUE(m.holdKey);
    EXPECT_EQ(m.holdTime, 250u);
    EXPECT_EQ(m.playerNum, 1);
    ASSERT_EQ(m.conditions.size(), 2);
    EXPECT_TRUE(m.condition(0)->isAction(ZuvAction::Smile));
    EXPECT_EQ(m.condition(0)->rule.rule(), ZuvActionRule::Equal);
    EXPECT_DOUBLE_EQ(m.condition(0)->threshold.toDouble(), 0.5);
    EXPECT_EQ(*m.condition(1), *before.condition(1));
}
