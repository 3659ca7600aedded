// The Mentrix wait dialog: its form, shown centred over a window without
// blocking, and deaf to Escape and to close requests, so that only its
// controller can take it down.

#include "controlpanel/suites/mentrix/MentrixWaitDialog.h"
#include "support/Screenshots.h"
#include "support/SharedGuiApplication.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Zuvion;

TEST(MentrixWaitDialog, IsSetUpModalAndHidden) {
    ZuvTest::sharedGuiApplication();
    MentrixWaitDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("mentrixInTrainingWaitDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Mentrix In Training..."));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_GE(dialog.width(), 400);
    EXPECT_GE(dialog.height(), 58);
    EXPECT_TRUE(dialog.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    const InTrainingWaitDialogForm& form = dialog.form();
    ASSERT_NE(form.gridLayout, nullptr);
    EXPECT_EQ(form.gridLayout->objectName(), QStringLiteral("gridLayout"));
    EXPECT_EQ(form.gridLayout->spacing(), 6);
    EXPECT_EQ(form.gridLayout->contentsMargins(), QMargins(9, 9, 9, 9));
    EXPECT_EQ(form.gridLayout->itemAtPosition(0, 0)->widget(), form.label);
    EXPECT_EQ(form.gridLayout->itemAtPosition(1, 0)->widget(), form.progressBar);
    EXPECT_EQ(form.label->objectName(), QStringLiteral("label"));
    EXPECT_TRUE(form.label->text().contains(
        QStringLiteral("Updating current profile with training data, please wait...")));
    EXPECT_TRUE(form.label->text().contains(QStringLiteral("color:#0000ff")));
    EXPECT_TRUE(form.label->text().contains(QStringLiteral("font-weight:600")));
    EXPECT_EQ(form.progressBar->objectName(), QStringLiteral("progressBar"));
    EXPECT_EQ(form.progressBar->minimum(), 0);
    EXPECT_EQ(form.progressBar->maximum(), 0); // busy
    EXPECT_FALSE(form.progressBar->isTextVisible());
    EXPECT_EQ(form.progressBar->orientation(), Qt::Horizontal);

    // A dialog that has a name keeps it.
    QDialog named;
    named.setObjectName(QStringLiteral("mine"));
    InTrainingWaitDialogForm other;
    other.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("mine"));
}

TEST(MentrixWaitDialog, ShowsCentredWithoutBlockingAndOnlyItsOwnerHidesIt) {
    ZuvTest::sharedGuiApplication();
    QWidget window;
    window.setGeometry(100, 80, 700, 500);
    MentrixWaitDialog dialog;
    dialog.showCentredOn(&window); // returns at once: no modal loop
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 20000));
    const QPoint off = dialog.frameGeometry().center() - window.frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 2) << "centred over the window";
    ZuvTest::saveScreenshot(dialog.grab().toImage(), "mentrix_wait_dialog");
    EXPECT_GT(ZuvTest::distinctColours(dialog.grab().toImage()), 8);

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    dialog.hide();
    EXPECT_FALSE(dialog.isVisible());
}
