#include "controlpanel/AdvanceAlgoControlDialog.h"

#include "controlpanel/Centring.h"
#include "controlpanel/Prompts.h"
#include "controlpanel/bridge/ZuvEngineWidget.h"
#include "controlpanel/suites/facior/FaciorSuiteWidget.h"

#include <QDebug>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableWidgetItem>
#include <QTimer>

namespace Zuvion {

namespace {

const char* const MENTRIX_GROUP = "mentrix";
const char* const CHANNEL_KEY = "targetChan";
const char* const RESET_KEY = "resetDatabase";

QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    // Neither selectable nor editable; a check box stays user-checkable.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    return item;
}

QTableWidgetItem* parameterItem(const QString& text, Qt::GlobalColor colour) {
    auto* item = new QTableWidgetItem(text);
    item->setForeground(QColor(colour));
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// A value the engine could take: a double, a float or a decimal int.
bool isNumber(const QString& text) {
    bool ok = false;
    text.toDouble(&ok);
    if (!ok)
        text.toFloat(&ok);
    if (!ok)
        text.toInt(&ok, 10);
    return ok;
}

} // namespace

// The fields in the order of the threshold table.
enum AdvanceAlgoControlDialog::Field : int {
    BLINK_GRAD,
    BLINK_NOISE,
    BLINK_CORR,
    BLINK_WH,
    BLINK_HEIGHT,
    BLINK_T,
    BLINK_WR,
    WINK_NOISE,
    WINK_CORR,
    WINK_RATIO,
    WINK_HT,
    EYE_GRAD,
    EYE_TIME,
    EYE_HEIGHT,
    EYE_NOISE,
    EYE_CORR,
    SMILE_THRESHOLD,
    SMILE_MAX,
    CLENCH_THRESHOLD,
    CLENCH_MAX,
    CLENCH_FFT,
    EYEBROW_NOISE_THRESHOLD,
    EYEBROW_NOISE_MAX
};

AdvanceAlgoControlDialog::AdvanceAlgoControlDialog(ZuvEngineWidget* engineWidget,
                                                   MoodraSuiteWidget* moodraPanel,
                                                   FaciorSuiteWidget* faciorPanel, Prompts& prompts,
                                                   QWidget* parent)
    : QDialog(parent), engineWidget(engineWidget), moodraPanel(moodraPanel), faciorPanel(faciorPanel),
      prompts(prompts) {
    ui.setupUi(this);
    // Wide enough for every field and label at its natural width: squeezed,
    // the fields cut the values they show and the last column's labels sit
    // on the page's edge.
    ensurePolished();
    resize(size().expandedTo(QSize(sizeHint().width(), minimumSizeHint().height())));
    // Its title bar and every field in sight, on any screen it opens on.
    keepOnScreen(this);
    // Enter in a field finishes the edit; the hidden default button keeps it
    // from closing the dialog.
    ui.okButton->setDefault(false);
    ui.okButton->setAutoDefault(false);
    ui.refreshButton->setAutoDefault(false);
    ui.dummyButton->setDefault(true);
    ui.dummyButton->hide();
    buildThresholds();
    channelNames = QString::fromLatin1(CHANNELS).split(QLatin1Char(','));
    fillChannelTable();
    ui.advanceConfigTabWidget->setCurrentIndex(0);
    showAccess(engineWidget->hasAlgorithmParameterAccess());
}

// Each field's setter and getter, named after the panel's pair.
#define ZUV_THRESHOLD(index, field, Name, name)                                                              \
    thresholds[index] = {ui.field, [](FaciorSuiteWidget& panel, float value) { panel.set##Name(value); },    \
                         [](FaciorSuiteWidget& panel) { return panel.name(); }}

void AdvanceAlgoControlDialog::buildThresholds() {
    ZUV_THRESHOLD(BLINK_GRAD, blinkGradThreshold, BlinkGradient, blinkGradient);
    ZUV_THRESHOLD(BLINK_NOISE, blinkNoise, BlinkNoise, blinkNoise);
    ZUV_THRESHOLD(BLINK_CORR, blinkCorr, BlinkCorr, blinkCorr);
    ZUV_THRESHOLD(BLINK_WH, blinkWh, BlinkWh, blinkWh);
    ZUV_THRESHOLD(BLINK_HEIGHT, blinkHeightThreshold, BlinkHeight, blinkHeight);
    ZUV_THRESHOLD(BLINK_T, blinkTth, BlinkT, blinkT);
    ZUV_THRESHOLD(BLINK_WR, blinkWr, BlinkWr, blinkWr);
    ZUV_THRESHOLD(WINK_NOISE, winkNoiseThreshold, WinkNoise, winkNoise);
    ZUV_THRESHOLD(WINK_CORR, winkCorr, WinkCorr, winkCorr);
    ZUV_THRESHOLD(WINK_RATIO, winkRatio, WinkRatio, winkRatio);
    ZUV_THRESHOLD(WINK_HT, winkHt, WinkHt, winkHt);
    ZUV_THRESHOLD(EYE_GRAD, eyeMoveGrad, HoriEyeGradient, horiEyeGradient);
    ZUV_THRESHOLD(EYE_TIME, eyeMoveTimeTh, HoriEyeTime, horiEyeTime);
    ZUV_THRESHOLD(EYE_HEIGHT, eyeMoveHeight, HoriEyeHeight, horiEyeHeight);
    ZUV_THRESHOLD(EYE_NOISE, eyeMoveNoiseTh, HoriEyeNoise, horiEyeNoise);
    ZUV_THRESHOLD(EYE_CORR, eyeMoveCorrTh, HoriEyeCorr, horiEyeCorr);
    ZUV_THRESHOLD(SMILE_THRESHOLD, smileThreshold, SmileThreshold, smileThreshold);
    ZUV_THRESHOLD(SMILE_MAX, smileMax, SmileMax, smileMax);
    ZUV_THRESHOLD(CLENCH_THRESHOLD, clenchThreshold, ClenchThreshold, clenchThreshold);
    ZUV_THRESHOLD(CLENCH_MAX, clenchMax, ClenchMax, clenchMax);
    ZUV_THRESHOLD(CLENCH_FFT, clenchFFTTh, ClenchFft, clenchFft);
    ZUV_THRESHOLD(EYEBROW_NOISE_THRESHOLD, eyebrowNoiseThreshold, EyebrowNoiseThreshold,
                  eyebrowNoiseThreshold);
    ZUV_THRESHOLD(EYEBROW_NOISE_MAX, eyebrowNoiseMax, EyebrowNoiseMax, eyebrowNoiseMax);
}

#undef ZUV_THRESHOLD

void AdvanceAlgoControlDialog::refreshAndShow() {
    refreshAll();
    show();
}

void AdvanceAlgoControlDialog::on_refreshButton_clicked() {
    refreshAll();
}

void AdvanceAlgoControlDialog::showAccess(bool reachable) {
    ui.noAccessLabel->setVisible(!reachable);
    for (QWidget* page : {ui.faciorTab, ui.mentrixTab, ui.advancedTab})
        page->setEnabled(reachable);
    ui.refreshButton->setEnabled(reachable);
    if (reachable)
        return;
    for (const Threshold& threshold : thresholds) {
        const QSignalBlocker quiet(threshold.field);
        threshold.field->clear();
    }
    QTableWidget* table = ui.mentrix_channelSelection_tableWidget;
    for (int row = 0; row < table->rowCount(); ++row)
        table->item(row, 1)->setCheckState(Qt::Unchecked);
}

void AdvanceAlgoControlDialog::refreshAll() {
    // Without access every read would fail and show as 0 or unchecked: the
    // controls stay empty and disabled, and the notice says why.
    const bool reachable = engineWidget->hasAlgorithmParameterAccess();
    showAccess(reachable);
    if (!reachable)
        return;
    for (const Threshold& threshold : thresholds)
        threshold.field->blockSignals(true);
    for (size_t i = 0; i < thresholds.size(); ++i) {
        const Threshold& threshold = thresholds[i];
        threshold.field->setText(QString::number(static_cast<double>(threshold.get(*faciorPanel)), 'g', 6));
        lastValues[i] = threshold.field->text().toFloat();
    }
    refreshChannelSelection();
    refresh_algoParam_tableWidget_items();
    for (const Threshold& threshold : thresholds)
        threshold.field->blockSignals(false);
}

// ---- Facior thresholds ----

void AdvanceAlgoControlDialog::thresholdEdited(int field) {
    const size_t index = static_cast<size_t>(field);
    // Text that is no number counts as 0.
    const float value = thresholds[index].field->text().toFloat();
    if (value == lastValues[index])
        return;
    thresholds[index].set(*faciorPanel, value);
    lastValues[index] = value;
}

void AdvanceAlgoControlDialog::on_blinkGradThreshold_editingFinished() {
    thresholdEdited(BLINK_GRAD);
}
void AdvanceAlgoControlDialog::on_blinkNoise_editingFinished() {
    thresholdEdited(BLINK_NOISE);
}
void AdvanceAlgoControlDialog::on_blinkCorr_editingFinished() {
    thresholdEdited(BLINK_CORR);
}
void AdvanceAlgoControlDialog::on_blinkWh_editingFinished() {
    thresholdEdited(BLINK_WH);
}
void AdvanceAlgoControlDialog::on_blinkHeightThreshold_editingFinished() {
    thresholdEdited(BLINK_HEIGHT);
}
void AdvanceAlgoControlDialog::on_blinkTth_editingFinished() {
    thresholdEdited(BLINK_T);
}
void AdvanceAlgoControlDialog::on_blinkWr_editingFinished() {
    thresholdEdited(BLINK_WR);
}
void AdvanceAlgoControlDialog::on_winkNoiseThreshold_editingFinished() {
    thresholdEdited(WINK_NOISE);
}
void AdvanceAlgoControlDialog::on_winkCorr_editingFinished() {
    thresholdEdited(WINK_CORR);
}
void AdvanceAlgoControlDialog::on_winkRatio_editingFinished() {
    thresholdEdited(WINK_RATIO);
}
void AdvanceAlgoControlDialog::on_winkHt_editingFinished() {
    thresholdEdited(WINK_HT);
}
void AdvanceAlgoControlDialog::on_eyeMoveGrad_editingFinished() {
    thresholdEdited(EYE_GRAD);
}
void AdvanceAlgoControlDialog::on_eyeMoveTimeTh_editingFinished() {
    thresholdEdited(EYE_TIME);
}
void AdvanceAlgoControlDialog::on_eyeMoveHeight_editingFinished() {
    thresholdEdited(EYE_HEIGHT);
}
void AdvanceAlgoControlDialog::on_eyeMoveNoiseTh_editingFinished() {
    thresholdEdited(EYE_NOISE);
}
void AdvanceAlgoControlDialog::on_eyeMoveCorrTh_editingFinished() {
    thresholdEdited(EYE_CORR);
}
void AdvanceAlgoControlDialog::on_smileThreshold_editingFinished() {
    thresholdEdited(SMILE_THRESHOLD);
}
void AdvanceAlgoControlDialog::on_smileMax_editingFinished() {
    thresholdEdited(SMILE_MAX);
}
void AdvanceAlgoControlDialog::on_clenchThreshold_editingFinished() {
    thresholdEdited(CLENCH_THRESHOLD);
}
void AdvanceAlgoControlDialog::on_clenchMax_editingFinished() {
    thresholdEdited(CLENCH_MAX);
}
void AdvanceAlgoControlDialog::on_clenchFFTTh_editingFinished() {
    thresholdEdited(CLENCH_FFT);
}
void AdvanceAlgoControlDialog::on_eyebrowNoiseThreshold_editingFinished() {
    thresholdEdited(EYEBROW_NOISE_THRESHOLD);
}
void AdvanceAlgoControlDialog::on_eyebrowNoiseMax_editingFinished() {
    thresholdEdited(EYEBROW_NOISE_MAX);
}

// ---- Mentrix channel selection ----

void AdvanceAlgoControlDialog::fillChannelTable() {
    QTableWidget* table = ui.mentrix_channelSelection_tableWidget;
    table->setRowCount(channelNames.size());
    for (int row = 0; row < channelNames.size(); ++row) {
        QTableWidgetItem* name = fixedItem(channelNames[row]);
        name->setForeground(QColor(Qt::blue));
        name->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, 0, name);
        QTableWidgetItem* enabled = fixedItem(QString());
        enabled->setCheckState(Qt::Unchecked);
        table->setItem(row, 1, enabled);
    }
    table->resizeRowsToContents();
    table->resizeColumnToContents(1);
}

void AdvanceAlgoControlDialog::refreshChannelSelection() {
    std::vector<bool> marked(static_cast<size_t>(channelNames.size()), false);
    QString selection;
    engineWidget->accessAlgorithmParameter(MENTRIX_GROUP, CHANNEL_KEY, selection);
    if (selection == QLatin1String("all")) {
        std::fill(marked.begin(), marked.end(), true);
    } else {
        // Each part is a pattern for a whole name, in any case; one that is
        // no valid pattern matches nothing.
        for (const QString& part : selection.split(QLatin1Char(','))) {
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(part),
                                             QRegularExpression::CaseInsensitiveOption);
            if (!pattern.isValid())
                continue;
            for (int i = 0; i < channelNames.size(); ++i) {
                if (pattern.match(channelNames[i]).hasMatch()) {
                    marked[static_cast<size_t>(i)] = true;
                    break;
                }
            }
        }
    }
    QTableWidget* table = ui.mentrix_channelSelection_tableWidget;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QTableWidgetItem* box = table->item(row, 1))
            box->setCheckState(marked[static_cast<size_t>(row)] ? Qt::Checked : Qt::Unchecked);
    }
}

void AdvanceAlgoControlDialog::applyChannelSelection() {
    QTableWidget* table = ui.mentrix_channelSelection_tableWidget;
    QStringList checked;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* box = table->item(row, 1);
        if (box && box->checkState() == Qt::Checked)
            checked.append(table->item(row, 0)->text());
    }
    QString value =
        checked.size() == table->rowCount() ? QStringLiteral("all") : checked.join(QLatin1Char(','));
    engineWidget->accessAlgorithmParameter(MENTRIX_GROUP, CHANNEL_KEY, value);
}

void AdvanceAlgoControlDialog::on_mentrix_applyChanges_pushButton_clicked() {
    if (resetRunning)
        return;
    if (prompts.warning(this, tr("Apply Changes"),
                        tr("All saved training data will be deleted! Are you sure to apply the changes?"),
                        QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    applyChannelSelection();
    QString reset = QStringLiteral("1");
    engineWidget->accessAlgorithmParameter(MENTRIX_GROUP, RESET_KEY, reset);

    // Wait for the reset in the event loop, so that the dialog stays live,
    // and give up after a bounded time.
    QPointer<AdvanceAlgoControlDialog> alive(this);
    resetRunning = true;
    for (int read = 0; read < RESET_READS; ++read) {
        // Each read passes an empty text: the "1" of the last one would ask
        // for another reset.
        QString state;
        engineWidget->accessAlgorithmParameter(MENTRIX_GROUP, RESET_KEY, state);
        if (state != QLatin1String("1"))
            break;
        QEventLoop pause;
        QTimer::singleShot(RESET_READ_INTERVAL_MS, &pause, &QEventLoop::quit);
        pause.exec();
        if (!alive)
            return;
    }
    resetRunning = false;
}

// ---- Free parameter table ----

void AdvanceAlgoControlDialog::on_addParam_pushButton_clicked() {
    QTableWidget* table = ui.algoParam_tableWidget;
    QTableWidgetItem* algorithm = parameterItem(tr("Algorithm name"), Qt::black);
    QTableWidgetItem* parameter = parameterItem(tr("parameter name"), Qt::blue);
    QTableWidgetItem* value = parameterItem(tr("value"), Qt::red);
    const int row = table->rowCount();
    table->insertRow(row);
    {
        const QSignalBlocker blocked(table);
        table->setItem(row, 0, algorithm);
        table->setItem(row, 1, parameter);
        table->setItem(row, 2, value);
    }
    table->resizeRowsToContents();
}

void AdvanceAlgoControlDialog::on_removeParam_pushButton_clicked() {
    const int row = ui.algoParam_tableWidget->currentRow();
    if (row >= 0)
        ui.algoParam_tableWidget->removeRow(row);
}

bool AdvanceAlgoControlDialog::rowComplete(int row) const {
    QTableWidget* table = ui.algoParam_tableWidget;
    return table->item(row, 0) && table->item(row, 1) && table->item(row, 2);
}

void AdvanceAlgoControlDialog::paintRow(int row, const QColor& colour) {
    for (int column = 0; column < 3; ++column)
        ui.algoParam_tableWidget->item(row, column)->setBackground(colour);
}

void AdvanceAlgoControlDialog::on_algoParam_tableWidget_itemChanged(QTableWidgetItem* item) {
    QTableWidget* table = ui.algoParam_tableWidget;
    if (!item || item->column() != 2 || !rowComplete(item->row()))
        return;
    const int row = item->row();
    const QString group = table->item(row, 0)->text();
    const QString key = table->item(row, 1)->text();
    QString value = item->text();
    qDebug().noquote()
        << QStringLiteral("Parameter changed at row %1: '%2','%3','%4'").arg(row).arg(group, key, value);
    const QSignalBlocker blocked(table);
    const bool written = isNumber(value) && engineWidget->accessAlgorithmParameter(group, key, value);
    if (!written)
        qDebug("Error in setting new parameter...");
    paintRow(row, written ? QColor(Qt::white) : QColor(Qt::yellow));
}

void AdvanceAlgoControlDialog::refresh_algoParam_tableWidget_items() {
    QTableWidget* table = ui.algoParam_tableWidget;
    const QSignalBlocker blocked(table);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!rowComplete(row))
            continue;
        QString value;
        if (engineWidget->accessAlgorithmParameter(table->item(row, 0)->text(), table->item(row, 1)->text(),
                                                   value)) {
            table->item(row, 2)->setText(value);
            paintRow(row, Qt::white);
        } else {
            qDebug("Error in refreshing parameter...");
            paintRow(row, Qt::yellow);
        }
    }
}

} // namespace Zuvion
