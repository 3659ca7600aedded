#pragma once
// The message boxes of the control panel, as a seam: the program shows
// QMessageBox boxes; tests give stand-ins that record the box and answer at
// once, so that no modal loop ever blocks them. The suite panels use it too.
// GUI thread only.

#include <QMessageBox>
#include <QString>

#include <functional>

namespace Zuvion {

class Prompts {
public:
    virtual ~Prompts() = default;

    // Shows a modal box over `parent` and answers the button pressed.
    virtual QMessageBox::StandardButton ask(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                            const QString& text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;

    // Asks like `ask` for as long as `stillAsked` answers true: none comes up
    // when it no longer does, and a box that is up closes unanswered
    // (NoButton) once it stops doing so. The stand-ins of tests look once
    // and then answer at once.
    virtual QMessageBox::StandardButton askWhile(const std::function<bool()>& stillAsked,
                                                 QMessageBox::Icon icon, QWidget* parent,
                                                 const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) {
        if (!stillAsked())
            return QMessageBox::NoButton;
        return ask(icon, parent, title, text, buttons, defaultButton);
    }

    // Tells the user without waiting for an answer (a box that stays up
    // while the window goes on): for what happens inside the engine pump,
    // where no modal loop may run. `closed` runs once the box is gone. The
    // stand-ins of tests just record it, as closed at once.
    virtual void tell(QWidget* parent, const QString& title, const QString& text,
                      std::function<void()> closed = {}) {
        warning(parent, title, text);
        if (closed)
            closed();
    }

    QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
        return ask(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton
    information(QWidget* parent, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
        return ask(QMessageBox::Information, parent, title, text, buttons, defaultButton);
    }
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Yes |
                                                                                QMessageBox::No,
                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
        return ask(QMessageBox::Question, parent, title, text, buttons, defaultButton);
    }
};

// Real QMessageBox boxes, each wide enough for its whole title.
class MessageBoxPrompts : public Prompts {
public:
    // How often a box of askWhile looks whether it is still asked.
    static constexpr int STILL_ASKED_CHECK_MS = 100;

    QMessageBox::StandardButton ask(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton askWhile(const std::function<bool()>& stillAsked, QMessageBox::Icon icon,
                                         QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
    // A warning box shown without a modal loop: the window behind it goes
    // on showing what happens but takes no input until the box is closed,
    // so that no other box can come up over it. It deletes itself when
    // closed.
    void tell(QWidget* parent, const QString& title, const QString& text,
              std::function<void()> closed = {}) override;
};

// Widens a box so that the window manager, which draws the title in a
// larger face than the form's and puts its buttons beside it, shows the
// whole title.
void keepTitleWhole(QMessageBox& box);

} // namespace Zuvion
