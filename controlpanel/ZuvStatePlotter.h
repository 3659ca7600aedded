#pragma once
// One inspector row's value against the record time, in a small window of
// its own: the inspector opens one when the row's "Plot" box is checked and
// feeds it on every update it shows. The window closes itself once the box
// is unchecked and, when it closes any other way, clears the box.
//
// Threads: GUI thread only.

#include "ui_ZuvStatePlotter.h"

#include <QDialog>
#include <QString>

class QTreeWidgetItem;

namespace Zuvion {

class RealTimeChart;

class ZuvStatePlotter : public QDialog {
    Q_OBJECT
public:
    // Plots `row`, which must outlive the window (the inspector closes its
    // plot windows before its rows go). Deletes itself when closed.
    ZuvStatePlotter(QTreeWidgetItem* row, QWidget* parent);
    // Unchecks the row's box unless the window was closed before, then
    // deletes the chart.
    ~ZuvStatePlotter() override;

    QTreeWidgetItem* plottedRow() const { return row; }
    // False once closed, while the deletion is still to come.
    bool isOpen() const { return open; }
    RealTimeChart* realTimeChart() const { return chart; }
    Ui::ZuvStatePlotterClass& form() { return ui; }

public slots:
    // Adds the row's shown value at record time `time` (text that is no
    // number counts as 0); closes the window when the row's box is clear.
    void updateValue(double time);

private slots:
    void on_minValueLineEdit_textChanged(const QString& text);
    void on_maxValueLineEdit_textChanged(const QString& text);

private:
    // The y axis from the two range fields (text that is no number counts as
    // 0); the curve starts again empty.
    void applyRange();
    // Once, as the window closes or goes: unchecks the row's box.
    void clearRow();

    RealTimeChart* chart = nullptr;
    QTreeWidgetItem* row;
    Ui::ZuvStatePlotterClass ui;
    bool open = true;
};

} // namespace Zuvion
