#include "controlpanel/StyleSheetEditor.h"

#include "controlpanel/FileChooser.h"
#include "controlpanel/Prompts.h"
#include "foundation/RegularFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyle>
#include <QStyleFactory>
#include <QTextCodec>

#include <filesystem>
#include <string>
#include <system_error>

namespace Zuvion {

StyleSheetEditor::StyleSheetEditor(Prompts& prompts, FileChooser& files, QWidget* parent)
    : QDialog(parent), prompts(prompts), files(files) {
    ui.setupUi(this);
    resize(size().expandedTo(minimumSizeHint()));

    // The style class QFusionStyle is listed as Fusion.
    QString current = QString::fromLatin1(QApplication::style()->metaObject()->className());
    const QRegularExpression styleClass(QRegularExpression::anchoredPattern(QStringLiteral("Q(.*)Style")));
    const QRegularExpressionMatch match = styleClass.match(current);
    if (match.hasMatch())
        current = match.captured(1);
    ui.styleCombo->addItems(QStyleFactory::keys());
    ui.styleCombo->setCurrentIndex(
        ui.styleCombo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
    listStyleSheets();
}

void StyleSheetEditor::listStyleSheets() {
    const QDir folder(QString::fromLatin1(FOLDER));
    if (!folder.exists())
        return;
    // Only names that end in ".qss" exactly, so that every listed sheet opens,
    // and only regular files, so that none holds the window in its open.
    QStringList sheets;
    for (const QFileInfo& entry :
         folder.entryInfoList({QStringLiteral("*.qss")}, QDir::Files | QDir::System | QDir::CaseSensitive,
                              QDir::Name | QDir::IgnoreCase)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(QFile::encodeName(entry.filePath()).toStdString(), error))
            sheets << entry.fileName();
    }
    ui.styleSheetCombo->clear();
    if (sheets.isEmpty()) {
        ui.styleSheetCombo->addItem(tr("[No stylesheets found]"));
        ui.styleSheetCombo->setEnabled(false);
        return;
    }
    for (const QString& sheet : sheets)
        ui.styleSheetCombo->addItem(sheet.left(sheet.size() - 4));
    ui.styleSheetCombo->setEnabled(true);
}

void StyleSheetEditor::loadStyleSheet(const QString& name) {
    // File names keep their case here: the lower-case name first, then the
    // name as listed.
    const QString folder = QStringLiteral("./%1/").arg(QLatin1String(FOLDER));
    QString path = folder + name.toLower() + QStringLiteral(".qss");
    if (!QFile::exists(path))
        path = folder + name + QStringLiteral(".qss");
    RegularFile file;
    std::string bytes;
    QString text;
    if (file.open(QFile::encodeName(path).toStdString()) && file.readAll(bytes, MAX_SHEET_BYTES)) {
        // Saved as UTF-8; an older sheet of Latin-1 bytes still reads.
        QTextCodec::ConverterState state;
        text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.data(), static_cast<int>(bytes.size()),
                                                            &state);
        if (state.invalidChars > 0)
            text = QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
    }
    ui.styleTextEdit->setPlainText(text);
    qApp->setStyleSheet(text);
    ui.applyButton->setEnabled(false);
}

void StyleSheetEditor::on_styleCombo_activated(const QString& styleName) {
    QApplication::setStyle(styleName);
    ui.applyButton->setEnabled(false);
}

void StyleSheetEditor::on_styleSheetCombo_activated(const QString& styleSheetName) {
    loadStyleSheet(styleSheetName);
}

void StyleSheetEditor::on_styleTextEdit_textChanged() {
    ui.applyButton->setEnabled(true);
}

void StyleSheetEditor::on_applyButton_clicked() {
    qApp->setStyleSheet(ui.styleTextEdit->toPlainText());
    ui.applyButton->setEnabled(false);
}

void StyleSheetEditor::on_saveAsButton_clicked() {
    const QString extension = QStringLiteral("qss");
    const QString name =
        files.saveFileName(this, tr("Save As"), QLatin1String(FOLDER) + tr("/stylesheet.") + extension,
                           tr("%1 Files (*.%2)").arg(tr("Qt Stylesheet"), extension));
    if (name.isEmpty())
        return;
    // Written beside the old file and renamed over it: a failed write leaves
    // the old sheet whole. UTF-8, so that no character becomes '?'.
    QSaveFile file(name);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Text) &&
                       file.write(ui.styleTextEdit->toPlainText().toUtf8()) >= 0 && file.commit();
    if (!saved) {
        prompts.ask(QMessageBox::Critical, this, tr("Error in saving stylesheet"),
                    tr("Cannot write stylesheet into file %1").arg(name), QMessageBox::Ok,
                    QMessageBox::NoButton);
        return;
    }
    listStyleSheets();
}

} // namespace Zuvion
