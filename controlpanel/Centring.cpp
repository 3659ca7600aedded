#include "controlpanel/Centring.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Zuvion {

namespace {

// The room a dialog has: the screen's area without its panels.
QRect room(const QWidget* widget) {
    const QScreen* screen = widget->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame moved into the room as far as it fits, its top left (and so
// its title bar) first.
QPoint inside(const QRect& frame, const QRect& area) {
    if (area.isEmpty())
        return frame.topLeft();
    QRect placed = frame;
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    return placed.topLeft();
}

// A dialog larger than the room is made smaller, down to its minimum size.
void fitSize(QWidget* dialog, const QRect& area) {
    if (area.isEmpty())
        return;
    const QSize frameExtra = dialog->frameGeometry().size() - dialog->size();
    const QSize most = (area.size() - frameExtra).expandedTo(dialog->minimumSize());
    if (dialog->width() > most.width() || dialog->height() > most.height())
        dialog->resize(dialog->size().boundedTo(most));
}

void centre(QWidget* dialog, const QWidget* window) {
    QRect frame = dialog->frameGeometry();
    const QPoint middle = window->frameGeometry().center();
    frame.moveTopLeft(QPoint(middle.x() - frame.width() / 2, middle.y() - frame.height() / 2));
    dialog->move(inside(frame, room(window)));
}

const char* const CENTRING_NAME = "zuvCentring";
const char* const ON_SCREEN_NAME = "zuvOnScreen";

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

// Lives as the dialog's child. It sizes the dialog as it is shown, before the
// toolkit places it, and moves it in once placed or framed; a move of the
// user's own, which keeps the frame's size, is left alone.
class OnScreen : public QObject {
public:
    explicit OnScreen(QWidget* dialog) : QObject(dialog), dialog(dialog) {
        setObjectName(QLatin1String(ON_SCREEN_NAME));
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            fitSize(dialog, room(dialog));
            moveIn = true; // once the toolkit has placed it
            return false;
        }
        if ((type != QEvent::Move && type != QEvent::Resize) || !dialog->isVisible())
            return false;
        const QRect frame = dialog->frameGeometry();
        if (!moveIn && frame.size() == framed)
            return false;
        moveIn = false;
        framed = frame.size();
        fitSize(dialog, room(dialog));
        const QPoint in = inside(dialog->frameGeometry(), room(dialog));
        if (in != dialog->frameGeometry().topLeft()) {
            // No place of the user's choosing: the toolkit goes on centring
            // it over its parent each time it is shown.
            const bool placedByCode = dialog->testAttribute(Qt::WA_Moved);
            dialog->move(in);
            dialog->setAttribute(Qt::WA_Moved, placedByCode);
        }
        return false;
    }

private:
    QWidget* dialog;
    bool moveIn = false;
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

void keepOnScreen(QWidget* dialog) {
    if (!dialog || dialog->findChild<QObject*>(QLatin1String(ON_SCREEN_NAME), Qt::FindDirectChildrenOnly))
        return;
    new OnScreen(dialog);
}

} // namespace Zuvion
