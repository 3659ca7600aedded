// zuvComposer: the headset and engine simulator.
//
//   zuvComposer [--address ADDR]
//
// The event server listens on ADDR (127.0.0.1 unless given), port 1726.

#include "composer/ZuvComposer.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuvComposer"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulates a Zuvion headset and engine for TCP clients."));
    parser.addHelpOption();
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Serve clients on <address> (default 127.0.0.1)."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    parser.addOption(address);
    parser.process(app);

    Zuvion::Composer::ComposerOptions options;
    options.address = parser.value(address);
    int result = 0;
    {
        Zuvion::Composer::ZuvComposer window(nullptr, {}, options);
        window.show();
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QCoreApplication::quit);
        result = app.exec();
    }
    return result;
}
