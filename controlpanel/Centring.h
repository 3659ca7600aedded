#pragma once
// Dialogs centred over their own window, and kept there while they are up:
// a window manager places the main window only once it is mapped, which on
// a first start comes after the first prompt was placed. GUI thread only.

class QWidget;

namespace Zuvion {

// Centres `dialog`'s frame over `window`'s frame now, and again whenever the
// window moves or changes size or the dialog is shown or changes size, for
// as long as both exist.
void keepCentredOver(QWidget* dialog, QWidget* window);

} // namespace Zuvion
