#include "controlpanel/FileChooser.h"

#include <QFileDialog>

namespace Zuvion {

QString DialogFileChooser::openFileName(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, directory, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

QString DialogFileChooser::saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, directory, filter, nullptr,
                                        QFileDialog::DontUseNativeDialog);
}

} // namespace Zuvion
