#include "controlpanel/ZuvStatePlotter.h"

#include "controlpanel/ZuvStateDialog.h"
#include "controlpanel/suites/charts/RealTimeChart.h"

#include <QTreeWidgetItem>
#include <QVector>

#include <qwt_plot.h>

namespace Zuvion {

namespace {

constexpr double SPAN_SECONDS = 10.0;
constexpr int LABEL_COLUMN = ZuvStateDialog::LABEL_COLUMN;
constexpr int VALUE_COLUMN = ZuvStateDialog::VALUE_COLUMN;
constexpr int PLOT_COLUMN = ZuvStateDialog::PLOT_COLUMN;

} // namespace

ZuvStatePlotter::ZuvStatePlotter(QTreeWidgetItem* row, QWidget* parent) : QDialog(parent), row(row) {
    ui.setupUi(this);
    chart = new RealTimeChart(this, ui.zuvStatePlot, tr("ZuvState Plot"), 1, 0, SPAN_SECONDS);
    ui.zuvStatePlot->enableAxis(QwtPlot::xBottom, false);
    ui.zuvStatePlot->setCanvasBackground(Qt::white);
    setWindowTitle(row->text(LABEL_COLUMN));
    applyRange();
    setAttribute(Qt::WA_DeleteOnClose);
    // The box clears as the window closes, not when its deletion comes
    // round: by then the row may have been checked again for a new window.
    connect(this, &QDialog::finished, this, [this] { clearRow(); });
}

ZuvStatePlotter::~ZuvStatePlotter() {
    clearRow();
    delete chart;
}

void ZuvStatePlotter::clearRow() {
    if (!open)
        return;
    open = false;
    row->setCheckState(PLOT_COLUMN, Qt::Unchecked);
}

void ZuvStatePlotter::updateValue(double time) {
    // The shown text, as the row has it: a value that is not a number is 0.
    const double value = row->text(VALUE_COLUMN).toDouble();
    chart->append(time, QVector<double>{value});
    chart->repaint();
    if (row->checkState(PLOT_COLUMN) != Qt::Checked)
        accept();
}

void ZuvStatePlotter::on_minValueLineEdit_textChanged(const QString&) {
    applyRange();
}

void ZuvStatePlotter::on_maxValueLineEdit_textChanged(const QString&) {
    applyRange();
}

void ZuvStatePlotter::applyRange() {
    const double max = ui.maxValueLineEdit->text().toDouble();
    const double min = ui.minValueLineEdit->text().toDouble();
    ui.zuvStatePlot->setAxisScale(QwtPlot::yLeft, min, max);
    chart->clearData();
    ui.zuvStatePlot->replot();
}

} // namespace Zuvion
