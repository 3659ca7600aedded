#pragma once
// The state inspector: every field of the selected user's latest state
// record as a tree of named rows, shown raw as the record stores it (the time
// unscaled, the wireless signal as its float), and a plot window per row whose
// "Plot" box is checked. The main window makes it on first use and feeds it
// while it is visible.
//
// Rows are read straight from the record's bytes at their offsets, through
// one table (stateRows) that builds the tree and fills it.
//
// Threads: GUI thread only; the plot windows hang on valueUpdated directly.

#include "model/state/ZuvState.h"
#include "foundation/MillisecondClock.h"
#include "ui_ZuvStateDialog.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

class QTreeWidgetItem;

namespace Zuvion {

class ZuvStatePlotter;

class ZuvStateDialog : public QDialog {
    Q_OBJECT
public:
    // The tree's columns: a row's label, its value, its "Plot" box.
    static constexpr int LABEL_COLUMN = 0;
    static constexpr int VALUE_COLUMN = 1;
    static constexpr int PLOT_COLUMN = 2;

    // One row of the tree: a suite or a group row (no field) or a value row
    // with its field's byte offset in the record.
    struct Row {
        enum Type { None, Float, Int };
        QString label;
        int parent = -1; // index of the parent row in the table; -1 for a suite row
        int offset = -1; // byte offset of the field; -1 without one
        Type type = None;
    };
    // The tree's rows in order, parents before their children.
    static const std::vector<Row>& stateRows();

    // `clock` times the updates for the "freq" field; by default the
    // milliseconds since the program started.
    explicit ZuvStateDialog(QWidget* parent = nullptr, const MillisecondClock& clock = uptimeClock());
    // Closes the plot windows first, while the rows they plot still exist.
    ~ZuvStateDialog() override;

    // Shows the record; nothing for null.
    void updateState(const ZuvState* state);

    // The open plot windows, in the order they were opened.
    QList<ZuvStatePlotter*> plotters() const;

    // The tree rows in table order.
    const QList<QTreeWidgetItem*>& rowItems() const { return rows; }
    Ui::ZuvStateDialogClass& form() { return ui; }

    // Milliseconds since the program started, on the steady clock.
    static const MillisecondClock& uptimeClock();
    // A field as the inspector shows it: a float with six significant
    // digits, an int in decimal; empty for a row without a field.
    static QString fieldText(const ZuvState& state, const Row& row);

signals:
    // The record time of the latest update, for the plot windows.
    void valueUpdated(double time);

private slots:
    void on_zuvStateTreeWidget_itemClicked(QTreeWidgetItem* item, int column);

private:
    QList<QTreeWidgetItem*> rows;
    Ui::ZuvStateDialogClass ui;
    const MillisecondClock& clock;
    int64_t lastClock = 0;
    double lastTime = 0.0;
};

} // namespace Zuvion
