#include "controlpanel/Centring.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace Zuvion {

namespace {

void centre(QWidget* dialog, const QWidget* window) {
    const QRect frame = dialog->frameGeometry();
    const QPoint middle = window->frameGeometry().center();
    dialog->move(middle.x() - frame.width() / 2, middle.y() - frame.height() / 2);
}

const char* const CENTRING_NAME = "zuvCentring";

// Lives as the dialog's child and watches both. The dialog's frame is known
// only once the window manager framed it: a change of the frame's size
// centres it again, while a move of the user's own leaves it where put.
class Centring : public QObject {
public:
    Centring(QWidget* dialog, QWidget* window) : QObject(dialog), dialog(dialog), window(window) {
        setObjectName(QLatin1String(CENTRING_NAME));
        dialog->installEventFilter(this);
        window->installEventFilter(this);
    }
    ~Centring() override {
        if (window)
            window->removeEventFilter(this);
    }

    void apply() {
        if (!window)
            return;
        centre(dialog, window);
        framed = dialog->frameGeometry().size();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool placed = type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show;
        if (!placed || !dialog->isVisible())
            return false;
        if (watched == window || type != QEvent::Move || dialog->frameGeometry().size() != framed)
            apply();
        return false;
    }

private:
    QWidget* dialog;
    QPointer<QWidget> window;
    QSize framed;
};

} // namespace

void keepCentredOver(QWidget* dialog, QWidget* window) {
    if (!dialog || !window)
        return;
    // One watcher a dialog, over the window asked for last.
    delete dialog->findChild<QObject*>(QLatin1String(CENTRING_NAME), Qt::FindDirectChildrenOnly);
    (new Centring(dialog, window))->apply();
}

} // namespace Zuvion
