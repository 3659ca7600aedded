#pragma once
// The rich text of the status and suite labels: the text in bold, in the
// colour, at the point size.

#include <QColor>
#include <QString>

namespace Zuvion {

QString formatStatusText(const QString& text, const QColor& colour, float pointSize);

} // namespace Zuvion
