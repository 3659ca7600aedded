// ZuvionControlPanel: the control panel program. The command line goes to
// the Qt application unchanged; the window runs until the last one closes.

#include "controlpanel/FileChooser.h"
#include "controlpanel/Prompts.h"
#include "controlpanel/QuitOnSignals.h"
#include "controlpanel/ZuvionControlPanel.h"
#include "controlpanel/bridge/ZeEngineApi.h"
#include "foundation/FreedMemory.h"
#include "foundation/MillisecondClock.h"
#include "platform/AppPaths.h"
#include "platform/PointerDevice.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv) {
    // So that a remote client's large request is given back once answered.
    Zuvion::allocateFromOneHeap();
    QApplication app(argc, argv);
    Zuvion::ZeEngineApi engine;
    Zuvion::MessageBoxPrompts prompts;
    Zuvion::DialogFileChooser files;
    const std::unique_ptr<Zuvion::PointerDevice> pointer = Zuvion::openSystemPointer();
    int result = 0;
    {
        // The window goes before the application, the engine seam and the pointer.
        Zuvion::ZuvionControlPanel window(Zuvion::ControlPanelServices{
            engine, prompts, files, Zuvion::processClock(), Zuvion::systemAppPaths(), pointer.get(),
            Zuvion::configuredRemoteServer()});
        window.show();
        QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
        // A kill, Ctrl+C or a closed terminal closes the window as the user
        // would, so that no key of ZuvKey stays down and the profiles are saved;
        // a dialog that is up ends with it.
        const Zuvion::QuitOnSignals quitOnSignals([&window] { window.close(); });
        result = app.exec();
    }
    return result;
}
