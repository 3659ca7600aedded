#pragma once
// Collects the lines written to Qt's debug output while it exists, in place
// of printing them. One at a time per process.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ZuvTest {

class DebugLines {
public:
    DebugLines() {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_lines->append(text); });
    }
    ~DebugLines() {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& line) const { return m_lines.contains(line); }

private:
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace ZuvTest
