#pragma once
// Whether something listens on a TCP port of this machine (IPv4), read from
// the kernel's table, so that no probe takes a server's one connection.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace ZuvTest {

inline bool portListens(int port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QString local = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && QString::fromLatin1(fields[1]).endsWith(local) && fields[3] == "0A")
            return true;
    }
    return false;
}

} // namespace ZuvTest
