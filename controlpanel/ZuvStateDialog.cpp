#include "controlpanel/ZuvStateDialog.h"

#include "controlpanel/ZuvStatePlotter.h"

#include <QFont>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidgetItem>
#include <QtEndian>

#include <chrono>
#include <cstddef>
#include <cstring>

namespace Zuvion {

namespace {

constexpr int TIME_OFFSET = 312;
static_assert(offsetof(ZuvState, timeFromStart) == TIME_OFFSET, "the record time is at byte 312");

// Steady time since this library was loaded, which is the start of the
// program that links it.
class UptimeClock final : public MillisecondClock {
public:
    int64_t nowMs() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

private:
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

const UptimeClock startOfProgram;

std::vector<ZuvStateDialog::Row> buildRows() {
    using Row = ZuvStateDialog::Row;
    std::vector<Row> rows;
    const auto group = [&rows](const char* label, int parent) {
        rows.push_back({QString::fromLatin1(label), parent, -1, Row::None});
        return static_cast<int>(rows.size()) - 1;
    };
    const auto value = [&rows](const char* label, int parent, int offset, Row::Type type) {
        rows.push_back({QString::fromLatin1(label), parent, offset, type});
    };
    const auto indexed = [&rows](int parent, int count, int firstOffset, Row::Type type) {
        for (int k = 0; k < count; ++k)
            rows.push_back({QStringLiteral("Index %1").arg(k), parent, firstOffset + 4 * k, type});
    };
    constexpr Row::Type F = Row::Float;
    constexpr Row::Type I = Row::Int;

    const int facior = group("Facior", -1);
    value("leftEyelid", facior, 0, F);
    value("rightEyelid", facior, 4, F);
    value("eyeLocX", facior, 8, F);
    value("eyeLocY", facior, 12, F);
    value("upperFaceType", facior, 16, I);
    value("upperFacePower", facior, 20, F);
    value("lowerFaceType", facior, 24, I);
    value("lowerFacePower", facior, 28, F);
    value("enoughTrainingData", facior, 32, I);
    value("isEyeLidActive", facior, 36, I);
    value("isEyeMovementActive", facior, 40, I);
    value("isUpperFaceActive", facior, 44, I);
    value("isLowerFaceActive", facior, 48, I);
    indexed(group("[reserve...]", facior), 15, 52, I);

    const int moodra = group("Moodra", -1);
    value("instGrad", moodra, 112, F);
    value("instScaledGrad", moodra, 116, F);
    value("longTermGrad", moodra, 120, F);
    value("longTermScaledGrad", moodra, 124, F);
    value("band1Grad", moodra, 128, F);
    value("band2Grad", moodra, 132, F);
    value("instSwp", moodra, 136, F);
    value("instScaledSwp", moodra, 140, F);
    value("longTermSwp", moodra, 144, F);
    value("longTermScaledSwp", moodra, 148, F);
    value("band1Swp", moodra, 152, F);
    value("band2Swp", moodra, 156, F);
    value("isExcitementActive", moodra, 160, I);
    value("meditationScore", moodra, 164, F);
    value("isMeditationActive", moodra, 168, I);
    value("frustrationScore1", moodra, 172, F);
    value("frustrationScore2", moodra, 176, F);
    value("isFrustrationActive", moodra, 180, I);
    indexed(group("[reserve...]", moodra), 5, 192, F);

    const int mentrix = group("Mentrix", -1);
    value("actionLabel", mentrix, 212, I);
    value("actionPower", mentrix, 216, F);
    value("levelRating", mentrix, 220, F);
    value("isActive", mentrix, 224, I);
    indexed(group("[reserve...]", mentrix), 5, 292, I);

    const int engine = group("ZuvEngine", -1);
    value("timeFromStart", engine, 312, F);
    value("wirelessSignalStrength", engine, 316, F);
    value("headsetOn", engine, 320, I);
    value("signalQualityLen", engine, 324, I);
    indexed(group("signalQualityData", engine), 40, 328, I);
    indexed(group("[reserve...]", engine), 5, 488, I);
    return rows;
}

// The record is little-endian, whatever the machine.
int32_t intAt(const ZuvState& state, int offset) {
    return qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(&state) + offset);
}

float floatAt(const ZuvState& state, int offset) {
    const quint32 bits = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(&state) + offset);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

const std::vector<ZuvStateDialog::Row>& ZuvStateDialog::stateRows() {
    static const std::vector<Row> rows = buildRows();
    return rows;
}

const MillisecondClock& ZuvStateDialog::uptimeClock() {
    return startOfProgram;
}

QString ZuvStateDialog::fieldText(const ZuvState& state, const Row& row) {
    switch (row.type) {
    case Row::Float:
        return QString::number(static_cast<double>(floatAt(state, row.offset)), 'g', 6);
    case Row::Int:
        return QString::number(intAt(state, row.offset));
    default:
        return QString();
    }
}

ZuvStateDialog::ZuvStateDialog(QWidget* parent, const MillisecondClock& clock)
    : QDialog(parent), clock(clock) {
    ui.setupUi(this);
    resize(size().expandedTo(minimumSizeHint()));

    QTreeWidget* tree = ui.zuvStateTreeWidget;
    for (const Row& row : stateRows()) {
        auto* item = row.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(rows.at(row.parent));
        item->setText(LABEL_COLUMN, row.label);
        if (row.type != Row::None) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(PLOT_COLUMN, Qt::Unchecked);
            QFont bold = item->font(PLOT_COLUMN);
            bold.setWeight(QFont::Bold);
            item->setFont(PLOT_COLUMN, bold);
            item->setTextAlignment(PLOT_COLUMN, Qt::AlignHCenter | Qt::AlignVCenter);
        }
        rows.append(item);
    }
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setExpanded(true);
    for (QTreeWidgetItem* item : qAsConst(rows)) {
        if (item->text(LABEL_COLUMN) == QLatin1String("signalQualityData"))
            item->setExpanded(true);
    }
    for (int column = 0; column < tree->columnCount(); ++column)
        tree->resizeColumnToContents(column);
    // The values come later: room for the widest a field can show, so that
    // none is cut short.
    const int widest = tree->fontMetrics().horizontalAdvance(QStringLiteral("-1.23457e+06")) + 12;
    tree->setColumnWidth(VALUE_COLUMN, qMax(tree->columnWidth(VALUE_COLUMN), widest));
    // Wide enough that the "Plot" boxes show without scrolling sideways:
    // the columns, the tree's scroll bar and frame, and the margins of the
    // group box and of the dialog.
    const int margins = 2 * 9 + 2 * 9 + 2 * tree->frameWidth() + 8;
    const int needed = tree->header()->length() + tree->verticalScrollBar()->sizeHint().width() + margins;
    resize(qMax(width(), needed), height());
}

ZuvStateDialog::~ZuvStateDialog() {
    // Each plot window clears its row's box as it goes: they go while the
    // rows are still there.
    qDeleteAll(findChildren<ZuvStatePlotter*>(QString(), Qt::FindDirectChildrenOnly));
}

QList<ZuvStatePlotter*> ZuvStateDialog::plotters() const {
    QList<ZuvStatePlotter*> open;
    for (ZuvStatePlotter* plotter : findChildren<ZuvStatePlotter*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (plotter->isOpen())
            open.append(plotter);
    }
    return open;
}

void ZuvStateDialog::updateState(const ZuvState* state) {
    if (!state)
        return;
    const int64_t now = clock.nowMs();
    ui.zuvStateQuerySpeed->setText(QString::number(now - lastClock));
    lastClock = now;

    const std::vector<Row>& table = stateRows();
    for (size_t i = 0; i < table.size(); ++i)
        rows.at(static_cast<int>(i))->setText(VALUE_COLUMN, fieldText(*state, table[i]));
    ui.zuvStateTreeWidget->resizeColumnToContents(LABEL_COLUMN);

    lastTime = static_cast<double>(floatAt(*state, TIME_OFFSET));
    emit valueUpdated(lastTime);
}

void ZuvStateDialog::on_zuvStateTreeWidget_itemClicked(QTreeWidgetItem* item, int column) {
    if (column != PLOT_COLUMN || !item)
        return;
    if (item->data(PLOT_COLUMN, Qt::CheckStateRole).isValid() &&
        item->checkState(PLOT_COLUMN) == Qt::Checked) {
        // A click beside a box that is already checked changes nothing: the
        // row keeps the one window it has.
        for (const ZuvStatePlotter* plotter : plotters()) {
            if (plotter->plottedRow() == item)
                return;
        }
        auto* plotter = new ZuvStatePlotter(item, this);
        connect(this, &ZuvStateDialog::valueUpdated, plotter, &ZuvStatePlotter::updateValue);
        plotter->show();
        return;
    }
    // The windows of unchecked rows close on this update.
    emit valueUpdated(lastTime);
}

} // namespace Zuvion
