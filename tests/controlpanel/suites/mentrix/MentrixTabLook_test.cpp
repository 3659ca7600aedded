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
    ZuvTest::saveScreenshot(pageFree, "strip_page_free");
    for (int page : {ZuvionControlPanel::HEADSET_SETUP_PAGE, ZuvionControlPanel::FACIOR_PAGE,
                     ZuvionControlPanel::MOODRA_PAGE, ZuvionControlPanel::MOUSE_PAGE}) {
        SCOPED_TRACE(page);
        turnTo(page);
        turnTo(ZuvionControlPanel::MENTRIX_PAGE);
        const QImage after = screenOf(strip);
        ZuvTest::saveScreenshot(after, QString("strip_after_page_%1").arg(page));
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
    // The list's window is painted once the X server has shown it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(choose->view()->window(), 20000));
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

// The training board shows its whole picture, rounded frame and all: the
// picture is larger than the board, whose right and bottom edges were cut.
TEST_F(MentrixTabLook, TheTrainingBoardShowsItsPictureWhole) {
    showPage();
    click(ui().TrainMtxNeutralPushButton);
    settle();
    QWidget* board = ui().mentrixTrainingBoardWidget;
    ASSERT_TRUE(board->isVisible());
    const QImage shown = screenOf(board);
    const QImage picture(":/./Resources/mentrixTrainingBoard.png");
    const QColor inside = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // The picture's frame line stands out from its inside.
    ASSERT_GT(ZuvTest::contrastRatio(picture.pixelColor(picture.width() - 1, picture.height() / 2),
                                     picture.pixelColor(picture.width() / 2, picture.height() / 2)),
              1.3);
    // On the screen, the last columns and rows of the board show that line.
    const auto framed = [&](QPoint first, QPoint step) {
        double most = 1.0;
        for (int i = 0; i < 3; ++i)
            most = std::max(most, ZuvTest::contrastRatio(inside, shown.pixelColor(first + step * i)));
        return most;
    };
    ZuvTest::saveScreenshot(shown, "mentrix_training_board");
    EXPECT_GT(framed({shown.width() - 1, shown.height() / 2}, {-1, 0}), 1.3) << "right edge";
    EXPECT_GT(framed({shown.width() / 2, shown.height() - 1}, {0, -1}), 1.3) << "bottom edge";
}

// On the dark board the status and action texts, a mapped key and the
// auto-move box stand out, and a row that cannot be used looks different
// from one that can.
TEST_F(MentrixTabLook, TheBoardsTextsFieldsAndUnusableRowsStandOut) {
    ZuvKey::ZuvMapping* keys = window->findOrCreateMapping(0, ZuvKey::ZuvAction::Push);
    ASSERT_NE(keys, nullptr);
    keys->keys = "p";
    engineHas(MTX_PUSH, MTX_NEUTRAL | MTX_PUSH);
    showPage();
    sendState(0, mentrixState(MTX_NEUTRAL, 0.0f));
    settle();
    keepScreenshot("mentrix_board_look");
    EXPECT_GE(textContrast(screenOf(ui().ActionDetectionStatusLabel)), READABLE) << "Active";
    EXPECT_GE(textContrast(screenOf(ui().CurrentActionLabel)), READABLE) << "Current Action: Neutral";

    // The key field is a box of its own (its colour against the board in
    // its left margin), and its key reads in it.
    QLineEdit* mapped = keysOf(0);
    ASSERT_EQ(mapped->text(), "p");
    const QImage field = screenOf(mapped);
    const QPoint middle(mapped->width() / 2, mapped->height() / 2);
    EXPECT_GE(
        ZuvTest::contrastRatio(field.pixelColor(1, middle.y()), field.pixelColor(middle + QPoint(6, 0))),
        3.0);
    EXPECT_GE(textContrast(screenOf(mapped, mapped->rect().adjusted(8, 4, -4, -4))), READABLE);

    // Rows 0 and 1 can be used (an action, then the choice); rows 2 and 3
    // cannot, and their buttons, list and field look it.
    ASSERT_TRUE(button(1, ROW_TRAIN_ROLE)->isEnabled());
    ASSERT_FALSE(button(2, ROW_TRAIN_ROLE)->isEnabled());
    EXPECT_FALSE(button(2, ROW_CLEAR_ROLE)->isEnabled()) << "no action, nothing to reset";
    for (int column : {1, 2, 4, 5}) { // the list, TRAIN, the key field, KEY
        SCOPED_TRACE(column);
        QWidget* usable = trainer().trainerTableWidget()->cellWidget(1, column);
        QWidget* unusable = trainer().trainerTableWidget()->cellWidget(2, column);
        EXPECT_GT(ZuvTest::differingShare(screenOf(usable), screenOf(unusable), 40), 0.02);
    }

    // The auto-move box shows its box while unchecked.
    click(button(0, ROW_TRAIN_ROLE));
    settle();
    QCheckBox* autoMove = ui().mentrix_cubeAutoMoveCheckBoxNew;
    ASSERT_TRUE(autoMove->isVisible());
    ASSERT_FALSE(autoMove->isChecked());
    QStyleOptionButton option;
    option.initFrom(autoMove);
    const QRect box = autoMove->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, autoMove);
    const QImage shown = screenOf(autoMove);
    const QColor board = shown.pixelColor(box.right() + 2, box.center().y());
    EXPECT_GE(ZuvTest::contrastRatio(board, shown.pixelColor(box.center())), 3.0) << "no box to see";
}

// The progress bar's figure reads on the board, the bar is full once the
// engine says the training is done, and a rejected training says so.
TEST_F(MentrixTabLook, TrainingShowsItsProgressToTheEndAndARejectionIsTold) {
    engineHas(MTX_PUSH, MTX_NEUTRAL);
    showPage();
    click(button(0, ROW_TRAIN_ROLE));
    click(ui().mentrixGoTrainingButton);
    trainingEvent(ZE_MENTRIX_TRAINING_STARTED);
    settle();
    QProgressBar* bar = ui().mentrixTrainingProgressBarNew;
    ASSERT_EQ(bar->value(), 0);
    EXPECT_GE(textContrast(screenOf(bar)), READABLE) << "the 0 % on the board";

    clock.advanceMs(7950); // the last tick before the engine's end
    ASSERT_TRUE(ZuvTest::runEventsUntil([&] { return bar->value() == 99; }));
    prompts.answers = {QMessageBox::No};
    trainingEvent(ZE_MENTRIX_TRAINING_SUCCEEDED);
    EXPECT_EQ(bar->value(), 100);

    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    trainingEvent(ZE_MENTRIX_TRAINING_REJECTED);
    EXPECT_EQ(window->statusBar()->currentMessage(), "Training on Push rejected: its data was not kept.");
}

} // namespace
