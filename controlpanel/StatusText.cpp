#include "controlpanel/StatusText.h"

namespace Zuvion {

QString formatStatusText(const QString& text, const QColor& colour, float pointSize) {
    return QStringLiteral(
               "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">p, li { "
               "white-space: "
               "pre-wrap; }</style></head><body style=\" font-family:MS Shell Dlg 2; font-size:%1pt; "
               "font-weight:400; font-style:normal; text-decoration:none;\"><p style=\" margin-top:0px; "
               "margin-bottom:0px; margin-left:0px; margin-right:0px; -qt-block-indent:0; text-indent:0px; "
               "font-family:MS; font-size:8pt;\"><span style=\" font-weight:600; "
               "color:%2;\">%3</span></p></body></html>")
        .arg(QString::number(static_cast<double>(pointSize), 'g'), colour.name(), text);
}

} // namespace Zuvion
