// Arbitrary bytes through the key-mapping file reader into a model, then
// written and read again: whatever the reader takes must survive its own
// writer, so the second text must equal the first.
#include "controlpanel/suites/zuvkey/ZuvKeyFile.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Zuvion::ZuvKey;

namespace {
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QtMessageHandler previous = qInstallMessageHandler(dropMessage);
    (void)previous;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    ZuvMappingModel first;
    if (!parseZuvKeyBytes(bytes, &first))
        return 0;
    const QString text = writeZuvKeyText(&first, 0);
    ZuvMappingModel second;
    if (!parseZuvKeyText(text, &second) || second.count() != first.count() ||
        writeZuvKeyText(&second, 0) != text) {
        std::fprintf(stderr, "a written key-mapping text does not read back as written:\n%s\n",
                     qPrintable(text));
        std::abort();
    }
    return 0;
}
