// What the visible Mentrix tab shows on the X server, judged as a user reads
// it: the strip under the cube keeps no other page's pixels, the trainer
// rows' lists show their current entry and every action name whole and stay
// on the window, the board's texts, key fields and check box stand out from
// the dark board, unusable rows look it, and a training's end and rejection
// are told. Pictures are compared with tolerance, never pixel for pixel.

#include "MentrixTabFixture.h"

#include "controlpanel/suites/mentrix/ActionComboWidget.h"
#include "controlpanel/suites/mentrix/MentrixRowButtons.h"
#include "support/AppLook.h"
#include "support/EventLoop.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>

using namespace Zuvion;
using ZuvTest::MentrixTabFixture;
using ZuvTest::screenOf;
using ZuvTest::textContrast;

namespace {

// Text a user must read: the WCAG ratio for normal text.
constexpr double READABLE = 4.5;

class MentrixTabLook : public MentrixTabFixture {
protected:
    // The window on the screen's corner with the Mentrix page up, painted.
    void showPage(int page = ZuvionControlPanel::MENTRIX_PAGE) {
        ui().algorithmTabWidget->setCurrentIndex(page);
        window->move(0, 0);
        showActive();
        settle();
    }
    void turnTo(int page) {
        ui().algorithmTabWidget->setCurrentIndex(page);
        settle();
    }
    // Lets the widgets and the cube's view paint.
    static void settle() { QTest::qWait(300); }
    ActionComboWidget* combo(int row) { return trainer().rowCombo(row); }
    MentrixButtonWidget* button(int row, int role) { return trainer().rowButton(row, role); }
    QLineEdit* keysOf(int row) {
        return qobject_cast<QLineEdit*>(trainer().trainerTableWidget()->cellWidget(row, 4));
    }
    static void click(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
};

// Every other page, shown before the Mentrix page, leaves nothing in the
// strip under the cube: it looks as when the Mentrix page is the first one
// shown at that spot.
TEST_F(MentrixTabLook, TheStripUnderTheCubeKeepsNoPixelsOfThePageBefore) {
    showPage();
    QLabel* strip = ui().zuvion_label_2;
    const QImage pageFree = screenOf(strip);
    ZuvTest::saveScreenshot(pageFree, ZUV_SCREENSHOT_DIR, "strip_page_free");
    for (int page : {ZuvionControlPanel::HEADSET_SETUP_PAGE, ZuvionControlPanel::FACIOR_PAGE,
                     ZuvionControlPanel::MOODRA_PAGE, ZuvionControlPanel::MOUSE_PAGE}) {
        SCOPED_TRACE(page);
        turnTo(page);
        turnTo(ZuvionControlPanel::MENTRIX_PAGE);
        const QImage after = screenOf(strip);
        ZuvTest::saveScreenshot(after, ZUV_SCREENSHOT_DIR, QString("strip_after_page_%1").arg(page));
        EXPECT_LT(ZuvTest::differingShare(pageFree, after, 40), 0.02);
    }
}

// The current entry of a row's list reads on the closed box and in the open
// list ("CHOOSE ACTION" was white on white); the fourteen actions scroll in
// a list that ends on the window, each name whole.
TEST_F(MentrixTabLook, TheRowListsShowTheirCurrentEntryAndEveryNameWhole) {
    engineHas(MTX_PUSH | MTX_ROTATE_COUNTER_CLOCKWISE, MTX_NEUTRAL | MTX_PUSH);
    showPage();
    ActionComboWidget* choose = combo(2);
    ASSERT_EQ(choose->currentText(), "CHOOSE ACTION");
    EXPECT_GE(textContrast(ZuvTest::currentTextOnScreen(choose)), READABLE);

    choose->showPopup();
    settle();
    QAbstractItemView* list = choose->view();
    ASSERT_TRUE(list->isVisible());
    keepScreenshot("mentrix_row_list_open");
    EXPECT_GE(textContrast(ZuvTest::currentEntryOnScreen(choose)), READABLE);
    const QRect onScreen(list->mapToGlobal(QPoint(0, 0)), list->size());
    EXPECT_TRUE(window->frameGeometry().contains(onScreen)) << "the list runs past the window";
    for (int entry = 0; entry < choose->count(); ++entry) {
        SCOPED_TRACE(choose->itemText(entry).toStdString());
        EXPECT_GE(list->viewport()->width(), list->sizeHintForIndex(list->model()->index(entry, 0)).width());
    }
    choose->hidePopup();

    // The longest name fits the closed box beside its trained mark.
    ActionComboWidget* anticlockwise = combo(1);
    ASSERT_EQ(anticlockwise->currentText(), "Rotate Anti-clockwise");
    EXPECT_LE(anticlockwise->sizeHint().width(), anticlockwise->width());
    const QTableWidget* table = trainer().trainerTableWidget();
    int columns = 0;
    for (int column = 0; column < table->columnCount(); ++column)
        columns += table->columnWidth(column);
    EXPECT_LE(columns, table->width()) << "the rows run off the table";
}

} // namespace
