#include "composer/widgets/ContactQualityIndicator.h"
#include "composer/widgets/ContactQualityOverlay.h"
#include "support/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using Zuvion::Composer::ContactQualityIndicator;
using Zuvion::Composer::ContactQualityOverlay;

namespace {

QImage picture(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The simulator's indicator size: centre (18, 18), radius 16.
class IndicatorTest : public ::testing::Test {
protected:
    IndicatorTest() { indicator.setGeometry(0, 0, 36, 36); }

    void press(const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(&indicator, button, Qt::NoModifier, at);
    }
    void release(const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(&indicator, button, Qt::NoModifier, at);
    }

    ContactQualityIndicator indicator{7};
    QSignalSpy clicks{&indicator, &ContactQualityIndicator::leftMouseBtnClicked};
};

} // namespace

TEST_F(IndicatorTest, ANewIndicatorIsAGreenCircleWithALightGreyTwoPixelOutline) {
    EXPECT_EQ(indicator.id(), 7);
    EXPECT_EQ(indicator.level(), 4);
    EXPECT_FALSE(indicator.isSelected());
    EXPECT_EQ(indicator.outlineColor(), QColor(220, 220, 220));
    EXPECT_EQ(indicator.outlineWidth(), 2);
    const QImage image = picture(indicator);
    EXPECT_EQ(QColor(image.pixel(18, 18)), QColor(0, 255, 0));
    // The outline runs along the circle's left edge, around x = 2.
    const QColor edge(image.pixel(2, 18));
    EXPECT_GT(edge.red(), 150);
    EXPECT_GT(edge.blue(), 150);
}

TEST_F(IndicatorTest, EachLevelHasItsFillAndOthersPaintBlack) {
    const struct {
        int level;
        QColor fill;
    } cases[] = {{1, QColor(255, 0, 0)}, {2, QColor(255, 141, 0)}, {3, QColor(255, 255, 0)},
                 {4, QColor(0, 255, 0)}, {0, QColor(0, 0, 0)},     {5, QColor(0, 0, 0)},
                 {-1, QColor(0, 0, 0)}};
    for (const auto& c : cases) {
        indicator.setLevel(c.level);
        EXPECT_EQ(indicator.levelColor(), c.fill) << c.level;
        EXPECT_EQ(QColor(picture(indicator).pixel(18, 18)), c.fill) << c.level;
    }
}

TEST_F(IndicatorTest, SelectionAndDisablingChangeTheOutline) {
    QSignalSpy selections(&indicator, &ContactQualityIndicator::selectionChanged);
    indicator.setSelected(true);
    indicator.setSelected(true); // equal value: nothing
    EXPECT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.at(0).at(0).toInt(), 7);
    EXPECT_EQ(indicator.outlineColor(), QColor(0, 0, 0));
    EXPECT_LT(QColor(picture(indicator).pixel(2, 18)).red(), 100);
    indicator.setEnabled(false);
    EXPECT_EQ(indicator.outlineWidth(), 1);
    EXPECT_EQ(indicator.outlineColor(), QColor(0, 0, 0));
    indicator.setSelected(false);
    EXPECT_EQ(indicator.outlineColor(), QColor(220, 220, 220));
}

TEST_F(IndicatorTest, HitTestIsStrictlyInsideTheRadius) {
    EXPECT_TRUE(indicator.hitTest(QPoint(18, 18)));
    EXPECT_TRUE(indicator.hitTest(QPoint(33, 18)));  // distance 15
    EXPECT_FALSE(indicator.hitTest(QPoint(34, 18))); // distance 16: on the radius
    EXPECT_FALSE(indicator.hitTest(QPoint(18, 2)));
    EXPECT_TRUE(indicator.hitTest(QPoint(29, 29))); // distance 15.6
    EXPECT_FALSE(indicator.hitTest(QPoint(30, 30)));
    // Only the width sets the circle: a tall indicator keeps radius 16.
    indicator.setGeometry(0, 0, 36, 60);
    EXPECT_TRUE(indicator.hitTest(QPoint(18, 30)));
    EXPECT_FALSE(indicator.hitTest(QPoint(18, 46)));
}

TEST_F(IndicatorTest, AClickCountsOnlyWhenPressAndReleaseAreInside) {
    press({18, 18});
    release({20, 20});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 7);

    press({18, 18});
    release({35, 35}); // released outside
    press({1, 1});
    release({18, 18}); // pressed outside
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_FALSE(indicator.isPressArmed());

    // Another button neither arms nor disarms.
    press({18, 18}, Qt::RightButton);
    EXPECT_FALSE(indicator.isPressArmed());
    press({18, 18});
    release({18, 18}, Qt::RightButton);
    EXPECT_TRUE(indicator.isPressArmed());
    release({18, 18});
    EXPECT_EQ(clicks.count(), 2);

    indicator.setEnabled(false);
    press({18, 18});
    release({18, 18});
    EXPECT_EQ(clicks.count(), 2);
}

namespace {

class OverlayTest : public ::testing::Test {
protected:
    OverlayTest() {
        overlay.setGeometry(0, 0, 200, 100);
        for (int id : {0, 1, 3})
            overlay.addIndicator(id, 40 * id, 10, 36, 36, true);
    }
    ContactQualityIndicator* at(int id) const { return overlay.indicator(id); }
    int selected() const {
        int id = -99;
        return overlay.selectedId(id) ? id : -1;
    }

    ContactQualityOverlay overlay;
    QSignalSpy changes{&overlay, &ContactQualityOverlay::selectionChanged};
};

} // namespace

TEST_F(OverlayTest, ClickingSelectsOneIndicatorAtATime) {
    QTest::mouseClick(at(1), Qt::LeftButton, Qt::NoModifier, QPoint(18, 18));
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(at(1)->isSelected());
    EXPECT_EQ(changes.count(), 1);

    QTest::mouseClick(at(1), Qt::LeftButton, Qt::NoModifier, QPoint(18, 18)); // again: nothing
    EXPECT_EQ(changes.count(), 1);

    EXPECT_TRUE(overlay.select(3));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(at(1)->isSelected());
    EXPECT_TRUE(at(3)->isSelected());
    EXPECT_FALSE(overlay.select(2)); // no such id
    EXPECT_EQ(selected(), 3);
}

TEST_F(OverlayTest, ClearingAndClickingBesideLeaveNoSelection) {
    overlay.clearSelection(); // nothing selected: no signal
    EXPECT_EQ(changes.count(), 0);
    overlay.select(0);
    overlay.clearSelection();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(selected(), -1);
    EXPECT_FALSE(at(0)->isSelected());

    overlay.select(3);
    QTest::mouseClick(&overlay, Qt::LeftButton, Qt::NoModifier, QPoint(190, 90));
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(OverlayTest, AnIndicatorSelectedFromOutsideBecomesTheSelection) {
    at(0)->setSelected(true);
    EXPECT_EQ(selected(), 0);
    at(1)->setSelected(true);
    EXPECT_EQ(selected(), 1);
    EXPECT_FALSE(at(0)->isSelected());
    at(1)->setSelected(false);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(OverlayTest, RemovingOrReplacingIndicatorsDeletesTheOldWidget) {
    overlay.select(1);
    const int before = changes.count();
    QPointer<ContactQualityIndicator> removed = at(1);
    EXPECT_TRUE(overlay.removeIndicator(1));
    EXPECT_TRUE(removed.isNull());
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(changes.count(), before);
    EXPECT_FALSE(overlay.removeIndicator(1));
    EXPECT_EQ(overlay.indicator(1), nullptr);

    QPointer<ContactQualityIndicator> old = at(3);
    ContactQualityIndicator* replacement = overlay.addIndicator(3, QRect(5, 5, 20, 20), false);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(at(3), replacement);
    EXPECT_EQ(replacement->geometry(), QRect(5, 5, 20, 20));
    EXPECT_TRUE(replacement->isHidden());
    EXPECT_EQ(overlay.ids(), QList<int>({0, 3}));
}

TEST_F(OverlayTest, DisablingTheOverlayDisablesEveryIndicator) {
    overlay.setEnabled(false);
    for (int id : overlay.ids()) {
        EXPECT_FALSE(at(id)->isEnabled());
        EXPECT_EQ(at(id)->outlineWidth(), 1);
    }
    QTest::mouseClick(at(0), Qt::LeftButton, Qt::NoModifier, QPoint(18, 18));
    EXPECT_EQ(selected(), -1);
    overlay.setEnabled(true);
    for (int id : overlay.ids())
        EXPECT_EQ(at(id)->outlineWidth(), 2);
    QTest::mouseClick(at(0), Qt::LeftButton, Qt::NoModifier, QPoint(18, 18));
    EXPECT_EQ(selected(), 0);
}

TEST_F(OverlayTest, SetAllLevelsRepaintsEveryIndicatorWithoutASignal) {
    overlay.select(0);
    const int before = changes.count();
    overlay.setAllLevels(1);
    for (int id : overlay.ids()) {
        EXPECT_EQ(at(id)->level(), 1);
        EXPECT_EQ(QColor(picture(*at(id)).pixel(18, 18)), QColor(255, 0, 0));
    }
    EXPECT_EQ(changes.count(), before);
}
