#pragma once
// Dialogs centred over their own window, and kept there while they are up:
// a window manager places the main window only once it is mapped, which on
// a first start comes after the first prompt was placed. Either way a dialog
// stays on its screen, its title bar in sight. GUI thread only.

class QWidget;

namespace Zuvion {

// Centres `dialog`'s frame over `window`'s frame now, and again whenever the
// window moves or changes size or the dialog is shown or changes size, for
// as long as both exist; a place off the screen's edges is moved in.
void keepCentredOver(QWidget* dialog, QWidget* window);

// Keeps `dialog`'s frame inside the available area of its screen whenever it
// is shown or its frame changes size: made smaller when it is larger (down
// to its minimum size), then moved in. Where it is otherwise put (by the
// toolkit, which centres a dialog over its parent, or by the user) is left
// alone.
void keepOnScreen(QWidget* dialog);

} // namespace Zuvion
