// What the simulator's window shows a user: the wireless warning whole, the
// head picture clear of the "Sensor Details" box, every log line readable
// whole, and Start drawn as disabled while there is no script to play.

#include "ComposerTestSupport.h"

#include <QTest>

using ZuvTest::ComposerTest;

namespace {

class ComposerLook : public ComposerTest {
protected:
    static double meanGrey(const QImage& image) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        return sum / (image.width() * image.height());
    }
};

TEST_F(ComposerLook, TheWarningIsWholeAndTheHeadClearsTheSensorBox) {
    ui->wirelessSignalCombo->setCurrentIndex(1); // "Bad"
    ASSERT_FALSE(ui->wirelessWarning->isHidden());
    EXPECT_LE(ui->wirelessWarning->sizeHint().width(), ui->wirelessWarning->width()) << "the warning is cut";

    // The first row of the head picture that shows anything lies below the
    // box, with a gap.
    const QImage head = ui->brainMapPixel_label->pixmap(Qt::ReturnByValue).toImage();
    int top = -1;
    for (int y = 0; y < head.height() && top < 0; ++y) {
        for (int x = 0; x < head.width(); ++x) {
            if (qAlpha(head.pixel(x, y)) > 0) {
                top = y;
                break;
            }
        }
    }
    ASSERT_GE(top, 0);
    const QWidget* page = ui->brainMapPixel_label->parentWidget();
    const int headTop = ui->brainMapPixel_label->mapTo(page, QPoint(0, top)).y();
    EXPECT_GE(headTop, ui->sensorDetailsGroupBox->geometry().bottom() + 4);
}

TEST_F(ComposerLook, EveryLogLineShowsWholeOnHover) {
    const QString line =
        "Mentrix training of Rotate Anti-clockwise succeeded: the next training reports enough data.";
    mediator->algUpdateLogDisplay(interactiveEngine(0), line);
    ASSERT_EQ(ui->requestList->count(), 1);
    QListWidgetItem* item = ui->requestList->item(0);
    EXPECT_GT(ui->requestList->fontMetrics().horizontalAdvance(item->text()),
              ui->requestList->viewport()->width());
    EXPECT_EQ(item->toolTip(), "1: " + line);
}

// The style sheet colours every button alike unless a disabled one has
// colours of its own: Start without a script must not look clickable.
TEST_F(ComposerLook, StartLooksDisabledWithoutAScript) {
    ui->tabWidget->setCurrentIndex(Mediator::kScriptTab);
    ASSERT_FALSE(ui->startButton->isEnabled());
    const QImage disabled = ui->startButton->grab().toImage();
    loadScript(dataFile("still.zuv"));
    ASSERT_TRUE(ui->startButton->isEnabled());
    const QImage enabled = ui->startButton->grab().toImage();
    EXPECT_GT(meanGrey(disabled), meanGrey(enabled) + 15) << "a disabled Start is drawn lighter";
}

} // namespace
