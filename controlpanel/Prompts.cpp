#include "controlpanel/Prompts.h"

#include "controlpanel/Centring.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QTimer>

namespace Zuvion {

namespace {

// Room on a title bar beside the title: the window's icon and buttons.
constexpr int TITLE_BAR_ROOM = 120;

} // namespace

void keepTitleWhole(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TITLE_BAR_ROOM;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

QMessageBox::StandardButton MessageBoxPrompts::ask(QMessageBox::Icon icon, QWidget* parent,
                                                   const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton) {
    return askWhile([] { return true; }, icon, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton MessageBoxPrompts::askWhile(const std::function<bool()>& stillAsked,
                                                        QMessageBox::Icon icon, QWidget* parent,
                                                        const QString& title, const QString& text,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton) {
    if (!stillAsked())
        return QMessageBox::NoButton;
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    keepTitleWhole(box);
    if (parent)
        keepCentredOver(&box, parent->window());
    bool withdrawn = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &box, [&] {
        if (stillAsked())
            return;
        withdrawn = true;
        box.done(QMessageBox::NoButton);
    });
    check.start(STILL_ASKED_CHECK_MS);
    const int answer = box.exec();
    return withdrawn ? QMessageBox::NoButton : static_cast<QMessageBox::StandardButton>(answer);
}

void MessageBoxPrompts::tell(QWidget* parent, const QString& title, const QString& text,
                             std::function<void()> closed) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    if (closed)
        QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] { closed(); });
    keepTitleWhole(*box);
    if (parent)
        keepCentredOver(box, parent->window());
    box->show();
}

} // namespace Zuvion
