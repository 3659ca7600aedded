#pragma once
// The controller of one MultiPenChart's pens: a table with a row per pen,
// where a check box shows or hides the pen and a combo box picks its colour
// by name. Rows belong to pens by name (column 2), not by position, and a
// row whose name is no pen of the chart is ignored.
//
// The table has no parent and is never shown by the panels that use it: the
// controller decides the pens' colours at start-up (setFixedChart overrides
// the first three) and clears its chart on request. It deletes its table.
// GUI thread only.

#include <QColor>
#include <QObject>
#include <QStringList>

#include <memory>

class QComboBox;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace Zuvion {

class MultiPenChart;

class ChartControlWidget : public QObject {
    Q_OBJECT
public:
    enum Column { SHOW_COLUMN = 0, COLOR_COLUMN = 1, NAME_COLUMN = 2 };
    static constexpr int FIXED_PEN_WIDTH = 3;
    static constexpr int PEN_WIDTH = 2;

    // The colour names of every row's combo, in combo order.
    static const QStringList& colourNames();
    // The fixed colours of pens 0, 1 and 2.
    static const QColor FIXED_COLOURS[3];

    // `container` is not used: the table stays unshown.
    ChartControlWidget(MultiPenChart* chart, QWidget* container, QObject* parent);
    ~ChartControlWidget() override;

    // Empties the chart's history and its visible samples.
    void clearChart();

    QTableWidget* table() const { return m_table.get(); }
    MultiPenChart* chart() const { return m_chart; }
    QComboBox* colourCombo(int row) const;

public slots:
    // Adds a row for every pen name that has none yet.
    void pensAddedToChart();
    // Pens 0, 1 and 2 get their fixed colours at width 3.
    void setFixedChart();

protected slots:
    // Applies the row of `entry` to its pen and repaints the chart.
    void controlActivated(QTableWidgetItem* entry);
    // Applies every row, then redraws the chart.
    void redrawChart();

private:
    void createTable();
    void addRow(const QString& penName);
    void fillColourCombo(QComboBox* combo) const;
    bool hasRowFor(const QString& penName) const;
    // Gives pen `pen` the look of row `row`: transparent when unchecked,
    // else the combo's colour at PEN_WIDTH.
    void applyRow(int row, int pen);

    MultiPenChart* m_chart;
    std::unique_ptr<QTableWidget> m_table;
};

} // namespace Zuvion
