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
#include "engine/model/RequestEvent.h"
#include "engine/model/ZuvEngineEvent.h"
#include "engine/remote/RemoteZuvEventClient.h"
#include "support/EventLoop.h"
#include "support/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QSet>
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

// One event as the client received it.
struct Arrival {
    int kind = 0;       // ZuvEventKind: 5 request, 6 reply, 7 engine event
    int type = 0;       // engine event type, or the request type of a reply
    unsigned user = 0;  // engine events
    int code = 0;       // reply code
    std::string text;   // reply text
    float value = 0.0f; // reply float
    unsigned integer = 0;
    int x = -1;
    int y = -1;
    Zuvion::OptimizationParam_s optimization;
    int mentrixEvent = 0;
    int faciorEvent = 0;
    bool hasState = false;
    ZuvState state{};
    qint64 arrivedMs = 0; // since the inbox was made
};

// What the client received, in order; filled on the client's thread.
class ClientInbox {
public:
    ClientInbox() { m_clock.start(); }

    void add(Zuvion::ZuvEvent* event) {
        std::unique_ptr<Zuvion::ZuvEvent> owned(event);
        Arrival arrival;
        arrival.kind = event->kind();
        if (auto* reply = dynamic_cast<Zuvion::ReplyEvent*>(event)) {
            arrival.type = reply->getRequestType();
            arrival.code = reply->getCode();
            arrival.text = reply->getText();
            arrival.value = reply->getFloat();
            arrival.integer = reply->getInt();
            reply->getValuePair(arrival.x, arrival.y);
            arrival.optimization = reply->getOptimization();
        } else if (auto* engineEvent = dynamic_cast<Zuvion::ZuvEngineEvent*>(event)) {
            arrival.type = engineEvent->getType();
            arrival.user = engineEvent->getUserId();
            arrival.mentrixEvent = engineEvent->getMentrixEvent();
            arrival.faciorEvent = engineEvent->getFaciorEvent();
            if (const ZuvState* state = engineEvent->getZuvState()) {
                arrival.hasState = true;
                arrival.state = *state;
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        arrival.arrivedMs = m_clock.elapsed();
        m_arrivals.push_back(arrival);
    }
    std::vector<Arrival> all() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals;
    }
    std::size_t size() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals.size();
    }
    // Engine events of the type, in order.
    std::vector<Arrival> ofType(int kind, int type) const {
        std::vector<Arrival> out;
        for (const Arrival& a : all()) {
            if (a.kind == kind && a.type == type)
                out.push_back(a);
        }
        return out;
    }
    std::vector<Arrival> states() const { return ofType(Zuvion::ENGINE_EVENT, ZE_STATE_UPDATED); }
    std::vector<Arrival> replies(int requestType) const { return ofType(Zuvion::REPLY_EVENT, requestType); }
    // Pumps the GUI thread until the condition holds on the arrivals.
    bool waitUntil(const std::function<bool(const std::vector<Arrival>&)>& done, int limitMs = 20000) const {
        return runEventsUntil([&] { return done(all()); }, limitMs);
    }
    bool waitForCount(std::size_t count, int limitMs = 20000) const {
        return waitUntil([count](const std::vector<Arrival>& a) { return a.size() >= count; }, limitMs);
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrivals.clear();
    }
    // Errors of the connection, such as the server closing it.
    void addError(const std::string& message) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_errors.push_back(message);
    }
    std::vector<std::string> errors() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;   // guarded by m_mutex
    std::vector<std::string> m_errors; // guarded by m_mutex
    QElapsedTimer m_clock;
};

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

// The number of different colours in a picture: a blank or one-colour
// screenshot has very few.
inline int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            colours.insert(rgb.pixel(x, y));
    }
    return colours.size();
}

// Saves the widget's picture as <build>/screenshots/<name>.png and returns it.
inline QImage saveScreenshot(QWidget* widget, const QString& name) {
    const QImage image = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(ZUV_SCREENSHOT_DIR));
    image.save(QStringLiteral(ZUV_SCREENSHOT_DIR "/%1.png").arg(name));
    return image;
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
    void newClient() {
        client = std::make_unique<Zuvion::RemoteZuvEventClient>();
        client->setEventReceivedCallback([this](Zuvion::ZuvEvent* event) { inbox.add(event); });
        client->setErrorCallback([this](const std::string& message) { inbox.addError(message); });
    }
    // The server listens again only once it has seen an earlier client go,
    // so a refused connect is tried anew with a fresh client.
    bool connectWithRetry() {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (client->connect("127.0.0.1", std::to_string(window->server()->port())))
                return true;
            newClient();
            runEventsFor(20);
        }
        return false;
    }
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
        Zuvion::RequestEvent probe;
        make(probe);
        const std::size_t before = inbox.replies(probe.getType()).size();
        sendRequest(make);
        const int type = probe.getType();
        EXPECT_TRUE(inbox.waitUntil(
            [&](const std::vector<Arrival>&) { return inbox.replies(type).size() > before; }));
        const auto replies = inbox.replies(type);
        return replies.size() > before ? replies.at(before) : Arrival();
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
