#pragma once
// Working dialogs as the user does: a modal dialog is reached by a timer once
// it is up (its own loop keeps the test's code from running), and a tree
// row's check box is clicked where the view draws it.

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace ZuvTest {

// Runs `work` on the next modal dialog of the class that comes up, once it
// is up; other modal dialogs (a headset's user dialogs) are left alone.
template <typename Dialog = QDialog> void whenModal(std::function<void(Dialog*)> work) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, work] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        work(dialog);
    });
    poll->start(10);
}

// Chooses an entry of a menu on a shown window's menu bar as the user does:
// a click on the menu's title opens it, a click on the entry chooses it (a
// modal dialog that the entry opens runs inside the second click). False
// when the menu did not come up or does not hold the entry.
inline bool chooseMenuEntry(QMenuBar* bar, QMenu* menu, QAction* entry) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 20000))
        return false;
    const QRect place = menu->actionGeometry(entry);
    if (!menu->actions().contains(entry) || place.isEmpty()) {
        menu->hide();
        return false;
    }
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());
    return true;
}

// The texts of a menu's entries in order, separators as empty texts.
inline QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString() : action->text());
    return texts;
}

// A cell of a tree row in viewport coordinates; the first column of a child
// row starts one indentation in (the tree shows no root decoration).
inline QRect treeCell(QTreeWidget* view, QTreeWidgetItem* item, int column) {
    const QRect line = view->visualItemRect(item);
    const int indent = column == 0 && item->parent() ? view->indentation() : 0;
    return QRect(view->columnViewportPosition(column) + indent, line.top(),
                 view->columnWidth(column) - indent, line.height());
}

// A click on the check box in the first column of a row.
inline void clickTreeCheckBox(QTreeWidget* view, QTreeWidgetItem* item) {
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = treeCell(view, item, 0);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState(0);
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// A click in the middle of a row's cell.
inline void clickTreeCell(QTreeWidget* view, QTreeWidgetItem* item, int column) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      treeCell(view, item, column).center());
}

} // namespace ZuvTest
