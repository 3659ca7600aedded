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
    const auto value = [&rows](const char* label, int parent, std::size_t offset, Row::Type type) {
        rows.push_back({QString::fromLatin1(label), parent, static_cast<int>(offset), type});
    };
    const auto indexed = [&rows](int parent, int count, std::size_t firstOffset, Row::Type type) {
        for (int k = 0; k < count; ++k)
            rows.push_back(
                {QStringLiteral("Index %1").arg(k), parent, static_cast<int>(firstOffset) + 4 * k, type});
    };
    constexpr Row::Type F = Row::Float;
    constexpr Row::Type I = Row::Int;

    // A field's row: its name in the record and where it lies there.
#define FIELD(name, parent, type) value(#name, parent, offsetof(ZuvState, name), type)
    const int facior = group("Facior", -1);
    FIELD(leftEyelid, facior, F);
    FIELD(rightEyelid, facior, F);
    FIELD(eyeLocX, facior, F);
    FIELD(eyeLocY, facior, F);
    FIELD(upperFaceType, facior, I);
    FIELD(upperFacePower, facior, F);
    FIELD(lowerFaceType, facior, I);
    FIELD(lowerFacePower, facior, F);
    FIELD(enoughTrainingData, facior, I);
    FIELD(isEyeLidActive, facior, I);
    FIELD(isEyeMovementActive, facior, I);
    FIELD(isUpperFaceActive, facior, I);
    FIELD(isLowerFaceActive, facior, I);
    indexed(group("[reserve...]", facior), 15, offsetof(ZuvState, faciorReserved), I);

    const int moodra = group("Moodra", -1);
    FIELD(instGrad, moodra, F);
    FIELD(instScaledGrad, moodra, F);
    FIELD(longTermGrad, moodra, F);
    FIELD(longTermScaledGrad, moodra, F);
    FIELD(band1Grad, moodra, F);
    FIELD(band2Grad, moodra, F);
    FIELD(instSwp, moodra, F);
    FIELD(instScaledSwp, moodra, F);
    FIELD(longTermSwp, moodra, F);
    FIELD(longTermScaledSwp, moodra, F);
    FIELD(band1Swp, moodra, F);
    FIELD(band2Swp, moodra, F);
    FIELD(isExcitementActive, moodra, I);
    FIELD(meditationScore, moodra, F);
    FIELD(isMeditationActive, moodra, I);
    FIELD(frustrationScore1, moodra, F);
    FIELD(frustrationScore2, moodra, F);
    FIELD(isFrustrationActive, moodra, I);
    indexed(group("[reserve...]", moodra), 5, offsetof(ZuvState, moodraReserved), F);

    const int mentrix = group("Mentrix", -1);
    FIELD(actionLabel, mentrix, I);
    FIELD(actionPower, mentrix, F);
    FIELD(levelRating, mentrix, F);
    FIELD(isActive, mentrix, I);
    indexed(group("[reserve...]", mentrix), 5, offsetof(ZuvState, mentrixReserved), I);

    const int engine = group("ZuvEngine", -1);
    FIELD(timeFromStart, engine, F);
    FIELD(wirelessSignalStrength, engine, F);
    FIELD(headsetOn, engine, I);
    FIELD(signalQualityLen, engine, I);
    indexed(group("signalQualityData", engine), 40, offsetof(ZuvState, signalQualityData), I);
    indexed(group("[reserve...]", engine), 5, offsetof(ZuvState, engineReserved), I);
#undef FIELD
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
