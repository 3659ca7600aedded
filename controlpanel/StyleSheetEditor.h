#pragma once
// A small modeless dialog that changes the look of the running program: it
// switches the application's widget style, loads style sheets from the
// folder "qss" under the working directory (a sheet's name is its file name
// without ".qss"), lets the user edit the sheet text and apply it to the
// whole application, and saves the text as a new sheet file. It starts
// empty: the application keeps its sheet until one is loaded or applied.
//
// Threads: GUI thread only.

#include "ui_StyleSheetEditor.h"

#include <QDialog>

#include <cstddef>

namespace Zuvion {

class FileChooser;
class Prompts;

class StyleSheetEditor : public QDialog {
    Q_OBJECT
public:
    // The sheet folder, relative to the working directory.
    static constexpr const char* FOLDER = "qss";
    // Sheets are a few KiB; a larger file is not loaded.
    static constexpr std::size_t MAX_SHEET_BYTES = 1024 * 1024;

    // The message boxes and the file dialog must outlive the editor.
    StyleSheetEditor(Prompts& prompts, FileChooser& files, QWidget* parent = nullptr);

    // Lists the folder's sheets, regular files only (a link to a device or
    // a FIFO is none); a missing folder leaves the list as it is.
    void listStyleSheets();
    // Loads the named sheet into the editor and applies it: UTF-8, or
    // Latin-1 when the bytes are no UTF-8. Anything but a regular file, or
    // one larger than MAX_SHEET_BYTES, loads as an empty sheet.
    void loadStyleSheet(const QString& name);

    Ui::StyleSheetEditor& form() { return ui; }

public slots:
    void on_styleCombo_activated(const QString& styleName);
    void on_styleSheetCombo_activated(const QString& styleSheetName);
    void on_styleTextEdit_textChanged();
    void on_applyButton_clicked();
    void on_saveAsButton_clicked();

private:
    Prompts& prompts;
    FileChooser& files;
    Ui::StyleSheetEditor ui;
};

} // namespace Zuvion
