#include "controlpanel/Prompts.h"

#include <QTimer>

namespace Zuvion {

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

void MessageBoxPrompts::tell(QWidget* parent, const QString& title, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace Zuvion
