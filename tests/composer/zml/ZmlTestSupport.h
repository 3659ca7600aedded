#pragma once
// Reading ZML text in tests: through the reader on an in-memory device, or
// through a file for the controller.

#include "composer/zml/ZmlScript.h"
#include "composer/zml/ZmlScriptHandler.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

namespace ZuvTest {

struct ZmlRead {
    bool ok;
    QString error;
};

inline ZmlRead readZml(const QByteArray& text, Zuvion::Composer::ZmlScript& script) {
    QBuffer buffer;
    buffer.setData(text);
    Zuvion::Composer::ZmlScriptHandler handler(&buffer);
    const bool ok = handler.parse(&script);
    return {ok, handler.errorString()};
}

// A whole document around `body`, the root's start tag on line 1.
inline QByteArray zmlDocument(const QByteArray& body) {
    return "<ZML version=\"1.0\" language=\"en_US\">" + body + "</ZML>";
}

// A document with one sequence holding `blocks`.
inline QByteArray zmlSequence(const QByteArray& blocks) {
    return zmlDocument("<sequence>" + blocks + "</sequence>");
}

} // namespace ZuvTest
