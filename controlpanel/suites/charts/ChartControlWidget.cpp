#include "controlpanel/suites/charts/ChartControlWidget.h"

#include "controlpanel/suites/charts/MultiPenChart.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPen>
#include <QTableWidget>

namespace Zuvion {

const QColor ChartControlWidget::FIXED_COLOURS[3] = {QColor(0xfd, 0x7f, 0x2b), QColor(0x66, 0x66, 0x66),
                                                     QColor(0x63, 0xc0, 0xf4)};

const QStringList& ChartControlWidget::colourNames() {
    static const QStringList names = {"gold", "red",  "blue",    "green",   "black",  "orange",
                                      "lime", "aqua", "crimson", "fuchsia", "indigo", "gray"};
    return names;
}

ChartControlWidget::ChartControlWidget(MultiPenChart* chart, QWidget* /*container*/, QObject* parent)
    : QObject(parent), m_chart(chart) {
    createTable();
    connect(m_chart, &MultiPenChart::pensAdded, this, &ChartControlWidget::pensAddedToChart);
    connect(m_table.get(), &QTableWidget::itemClicked, this, &ChartControlWidget::redrawChart);
    connect(m_table.get(), &QTableWidget::itemChanged, this, &ChartControlWidget::redrawChart);
}

ChartControlWidget::~ChartControlWidget() = default;

void ChartControlWidget::createTable() {
    m_table = std::make_unique<QTableWidget>(0, 3);
    m_table->setHorizontalHeaderLabels({QCoreApplication::translate("ChartControlWidget", "Show"),
                                        QCoreApplication::translate("ChartControlWidget", "Color"),
                                        QCoreApplication::translate("ChartControlWidget", "Detection Name")});
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    QHeaderView* header = m_table->horizontalHeader();
    header->setEditTriggers(QAbstractItemView::NoEditTriggers);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->hide();
    m_table->setGridStyle(Qt::NoPen);
}

QComboBox* ChartControlWidget::colourCombo(int row) const {
    return qobject_cast<QComboBox*>(m_table->cellWidget(row, COLOR_COLUMN));
}

bool ChartControlWidget::hasRowFor(const QString& penName) const {
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* name = m_table->item(row, NAME_COLUMN);
        if (name && QString::localeAwareCompare(name->text(), penName) == 0)
            return true;
    }
    return false;
}

void ChartControlWidget::pensAddedToChart() {
    const QStringList names = m_chart->penNames();
    if (m_table->rowCount() >= names.size())
        return;
    for (const QString& name : names)
        if (!hasRowFor(name))
            addRow(name);
}

void ChartControlWidget::addRow(const QString& penName) {
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const Qt::ItemFlags fixed = ~(Qt::ItemIsSelectable | Qt::ItemIsEditable);

    auto* show = new QTableWidgetItem();
    show->setCheckState(Qt::Checked);
    show->setFlags(show->flags() & fixed);
    m_table->setItem(row, SHOW_COLUMN, show);

    auto* combo = new QComboBox();
    fillColourCombo(combo);
    m_table->setCellWidget(row, COLOR_COLUMN, combo);
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &ChartControlWidget::redrawChart);

    auto* name = new QTableWidgetItem(penName);
    name->setFont(m_table->font());
    name->setFlags(name->flags() & fixed);
    m_table->setItem(row, NAME_COLUMN, name);

    m_table->resizeColumnToContents(SHOW_COLUMN);
    m_table->resizeColumnToContents(NAME_COLUMN);
    m_table->resizeRowsToContents();
    controlActivated(show);
}

void ChartControlWidget::fillColourCombo(QComboBox* combo) const {
    const QStringList& names = colourNames();
    for (int i = 0; i < names.size(); ++i) {
        const QColor colour(names.at(i));
        combo->addItem(names.at(i), colour);
        combo->setItemData(i, colour, Qt::DecorationRole);
    }
    // The row already exists here, so row r picks entry r + 1.
    const int rows = m_table->rowCount();
    combo->setCurrentIndex(rows < names.size() ? rows : names.indexOf("black"));
}

void ChartControlWidget::applyRow(int row, int pen) {
    const QTableWidgetItem* show = m_table->item(row, SHOW_COLUMN);
    if (show && show->checkState() == Qt::Unchecked) {
        m_chart->setPen(pen, QPen(Qt::transparent));
        return;
    }
    if (const QComboBox* combo = colourCombo(row))
        m_chart->setPenColor(pen, QColor(combo->currentText()), PEN_WIDTH);
}

void ChartControlWidget::controlActivated(QTableWidgetItem* entry) {
    if (!entry)
        return;
    const int row = entry->row();
    const QTableWidgetItem* name = m_table->item(row, NAME_COLUMN);
    const int pen = name ? m_chart->penNames().indexOf(name->text()) : -1;
    if (pen != -1 && (entry->column() == SHOW_COLUMN || entry->column() == COLOR_COLUMN))
        applyRow(row, pen);
    m_chart->repaint();
}

void ChartControlWidget::redrawChart() {
    const QStringList penNames = m_chart->penNames();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* name = m_table->item(row, NAME_COLUMN);
        const int pen = name ? penNames.indexOf(name->text()) : -1;
        if (pen != -1 && m_table->item(row, SHOW_COLUMN))
            applyRow(row, pen);
    }
    m_chart->redraw();
}

void ChartControlWidget::setFixedChart() {
    for (int pen = 0; pen < 3; ++pen)
        m_chart->setPenColor(pen, FIXED_COLOURS[pen], FIXED_PEN_WIDTH);
}

void ChartControlWidget::clearChart() {
    m_chart->clearHistory();
    m_chart->clearData();
}

} // namespace Zuvion
