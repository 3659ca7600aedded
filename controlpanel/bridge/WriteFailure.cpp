#include "controlpanel/bridge/WriteFailure.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>

namespace Zuvion {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("Zuvion::WriteFailure", text);
}

} // namespace

QString writeFailureReason(const std::error_code& error, const QString& folder) {
    if (!error)
        return QString();
    const QString shown = QDir::toNativeSeparators(folder);
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        switch (error.value()) {
        case ENOSPC:
        case EDQUOT:
            return tr(": the disk is full. Free some space on the disk.");
        case EROFS:
            return tr(": the folder %1 is on a read-only disk. Make the disk writable (mount it with write "
                      "access), or ask your system administrator to.")
                .arg(shown);
        case EACCES:
        case EPERM:
            return tr(": you have no permission to write in the folder %1. Give your user account write "
                      "permission on that folder, or ask your system administrator to.")
                .arg(shown);
        default:
            break;
        }
    }
    return tr(": the system answered \"%1\" for the folder %2. Check that the folder exists and that you "
              "can write in it.")
        .arg(QString::fromStdString(error.message()), shown);
}

QString withWriteFailureReason(const QString& sentence, const std::error_code& error, const QString& folder) {
    const QString reason = writeFailureReason(error, folder);
    if (reason.isEmpty())
        return sentence;
    return (sentence.endsWith(QLatin1Char('.')) ? sentence.chopped(1) : sentence) + reason;
}

} // namespace Zuvion
