#pragma once
// The state inspector's rows for the tests: a value row found by its label
// and its parent's, and a click on a row's "Plot" box as a user makes it.

#include "controlpanel/ZuvStateDialog.h"

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace ZuvTest {

// The row labelled `label` under the row labelled `parent`; null when none.
inline QTreeWidgetItem* inspectorRow(const Zuvion::ZuvStateDialog& inspector, const QString& parent,
                                     const QString& label) {
    for (QTreeWidgetItem* item : inspector.rowItems()) {
        if (item->text(0) == label && item->parent() && item->parent()->text(0) == parent)
            return item;
    }
    return nullptr;
}

// A left click on the check box in the row's "Plot" cell, the row scrolled
// into view first; a box outside the tree's view (scrolled away sideways)
// fails the test.
inline void clickPlotBox(QTreeWidget& tree, QTreeWidgetItem* item) {
    constexpr int PLOT_COLUMN = Zuvion::ZuvStateDialog::PLOT_COLUMN;
    tree.scrollToItem(item);
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualItemRect(item);
    option.rect.setLeft(tree.header()->sectionViewportPosition(PLOT_COLUMN));
    option.rect.setWidth(tree.header()->sectionSize(PLOT_COLUMN));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    option.displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
    EXPECT_TRUE(tree.viewport()->rect().contains(box)) << "the Plot box is out of sight";
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// The same for the row labelled `label` under the row labelled `parent`.
inline void clickPlotBox(Zuvion::ZuvStateDialog& inspector, const QString& parent, const QString& label) {
    QTreeWidgetItem* item = inspectorRow(inspector, parent, label);
    ASSERT_NE(item, nullptr) << label.toStdString();
    clickPlotBox(*inspector.form().zuvStateTreeWidget, item);
}

} // namespace ZuvTest
