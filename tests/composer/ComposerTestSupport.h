#pragma once
// Support for the tests of the simulator's window: a window whose front
// listens on a free loopback port with its dialogs answered by the test, a
// real client of the remote-event protocol whose arrivals are kept as plain
// records, and screenshots saved under the build folder.
//
// The mediator runs on the GUI thread: every wait pumps that thread's event
// loop (runEventsUntil) while the client's thread fills the inbox.

#include "composer/ZuvComposer.h"
#include "composer/ZuvComposerMediator_v1.h"
#include "composer/engine/VirtualZuvEngine.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "model/RequestEvent.h"
#include "model/ZuvEngineEvent.h"
#include "support/ClientInbox.h"
#include "support/EventLoop.h"
#include "support/GuiTestApplication.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '[' << texts.join(QStringLiteral("|")).toStdString() << ']';
}

namespace ZuvTest {

// What the window's dialogs were asked, with the answers to give.
struct DialogRecord {
    QStringList fileDialogDirectories;
    QString nextFile; // answered by the next file dialog; empty cancels
    QStringList criticalTitles;
    QStringList criticalTexts;
    std::function<void(QMessageBox&)> onAbout;
};

inline Zuvion::Composer::ComposerDialogs recordingDialogs(DialogRecord& record) {
    Zuvion::Composer::ComposerDialogs dialogs;
    dialogs.openFileName = [&record](QWidget*, const QString&, const QString& directory, const QString&) {
        record.fileDialogDirectories << directory;
        return record.nextFile;
    };
    dialogs.critical = [&record](QWidget*, const QString& title, const QString& text) {
        record.criticalTitles << title;
        record.criticalTexts << text;
    };
    dialogs.about = [&record](QMessageBox& box) {
        if (record.onAbout)
            record.onAbout(box);
    };
    return dialogs;
}

// Saves the widget's picture as <build>/screenshots/<name>.png and returns it.
inline QImage saveScreenshot(QWidget* widget, const QString& name) {
    const QImage image = widget->grab().toImage();
    return ZuvTest::saveScreenshot(image, name);
}

// A window on a free loopback port, its dialogs recorded, and a client that
// can connect to it. The client goes first at the end, then the window.
class ComposerTest : public ::testing::Test {
protected:
    using Mediator = Zuvion::Composer::ZuvComposerMediator_v1;
    using Engine = Zuvion::Composer::VirtualZuvEngine;

    ComposerTest() {
        Zuvion::Composer::ComposerOptions options;
        options.port = 0;
        options.dialogs = recordingDialogs(dialogs);
        window = std::make_unique<Zuvion::Composer::ZuvComposer>(nullptr, Qt::WindowFlags(), options);
        ui = &window->form();
        mediator = qobject_cast<Mediator*>(window->mediator());
        newClient();
    }
    ~ComposerTest() override {
        client.reset();
        window.reset();
    }

    // A client of its own, not yet connected.
    void newClient() { client = newClientOf(inbox); }
    bool connectWithRetry() { return ZuvTest::connectWithRetry(client, inbox, window->server()->port()); }
    // Connects and waits for the user-added event that every connection gets.
    void connectClient() {
        ASSERT_TRUE(window->server()->isListening()) << qPrintable(window->server()->listenError());
        ASSERT_TRUE(connectWithRetry());
        ASSERT_TRUE(inbox.waitUntil([](const std::vector<Arrival>& a) {
            for (const Arrival& arrival : a) {
                if (arrival.type == ZE_USER_ADDED)
                    return true;
            }
            return false;
        }));
    }
    void sendRequest(const std::function<void(Zuvion::RequestEvent&)>& make) {
        Zuvion::RequestEvent request;
        make(request);
        client->send(&request);
    }
    // Sends the request and returns its reply (the next reply of its type).
    Arrival request(const std::function<void(Zuvion::RequestEvent&)>& make) {
        return requestReply(*client, inbox, make);
    }
    // Returns once the client has heard everything the window sent so far:
    // the reply to a gyroscope request, answered by the front itself, comes
    // after it on the one connection.
    void heardEverythingSent() {
        request([](Zuvion::RequestEvent& r) { r.makeGyroDelta(0); });
    }
    // The two engines of a user.
    Engine* scriptEngine(int user) const { return engines().value(2 * user); }
    Engine* interactiveEngine(int user) const { return engines().value(2 * user + 1); }
    QList<Engine*> engines() const {
        return window->findChildren<Engine*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // Every simulated delay at a hundredth (a Mentrix training takes 80 ms).
    void speedUpAlgorithms() {
        for (Engine* engine : engines())
            engine->algorithm()->scaleDelays(0.01);
    }
    QStringList requestListTexts() const {
        QStringList texts;
        for (int i = 0; i < ui->requestList->count(); ++i)
            texts << ui->requestList->item(i)->text();
        return texts;
    }
    int level(int id) const { return mediator->overlay()->indicator(id)->level(); }
    QVector<int> allLevels() const {
        QVector<int> levels;
        for (int id : mediator->overlay()->ids())
            levels << level(id);
        return levels;
    }
    // A path of the test data.
    static QString dataFile(const char* name) {
        return QStringLiteral(ZUV_TEST_DATA_DIR "/composer/%1").arg(QLatin1String(name));
    }
    // Loads a script through the form's file dialog, on the script tab.
    void loadScript(const QString& path) {
        ui->tabWidget->setCurrentIndex(Mediator::kScriptTab);
        dialogs.nextFile = path;
        ui->fileSelectionButton->click();
    }

    DialogRecord dialogs;
    ClientInbox inbox;
    std::unique_ptr<Zuvion::Composer::ZuvComposer> window;
    Zuvion::Composer::ZuvComposerMediator_v1* mediator = nullptr;
    Ui::ZuvComposerClass* ui = nullptr;
    std::unique_ptr<Zuvion::RemoteZuvEventClient> client;
};

} // namespace ZuvTest
