#pragma once
// The file dialogs of the control panel, as a seam: the program uses Qt's own
// file dialog (the same on every desktop); tests give stand-ins that answer a
// name at once. Empty means cancelled. GUI thread only.

#include <QString>

class QWidget;

namespace Zuvion {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                                 const QString& filter) = 0;
};

class DialogFileChooser : public FileChooser {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& directory,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& directory,
                         const QString& filter) override;
};

} // namespace Zuvion
