#include "controlpanel/suites/zuvkey/KeyboardEventSimulator.h"

#include <QChar>
#include <QDebug>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstring>

namespace Zuvion {

namespace {

// The US keyboard by rows of consecutive scan codes: what each key types
// unshifted and with Shift.
struct KeyRow {
    const char* plain;
    const char* shifted;
    uint16_t firstScan;
};

constexpr KeyRow KEY_ROWS[] = {
    {"1234567890", "!@#$%^&*()", 0x02},
    {"-=", "_+", 0x0C},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\", "|", 0x2B},
    {"zxcvbnm,./", "ZXCVBNM<>?", 0x2C},
    {" ", "", 0x39},
};

const std::array<ScanKey, 256>& characterTable() {
    static const std::array<ScanKey, 256> table = [] {
        std::array<ScanKey, 256> keys{};
        for (const KeyRow& row : KEY_ROWS) {
            for (std::size_t i = 0; row.plain[i]; ++i)
                keys[static_cast<unsigned char>(row.plain[i])] = {static_cast<uint16_t>(row.firstScan + i),
                                                                  false};
            for (std::size_t i = 0; row.shifted[i]; ++i)
                keys[static_cast<unsigned char>(row.shifted[i])] = {static_cast<uint16_t>(row.firstScan + i),
                                                                    true};
        }
        return keys;
    }();
    return table;
}

struct NamedKey {
    int key;
    const char* name; // empty for the modifiers, which have no name
    uint16_t scan;
};

// Keys behind the E0 prefix carry 0x80 added. "Left Click" is no keyboard
// key: only the low 16 bits of its value, 0x040C, are kept.
constexpr NamedKey NAMED_KEYS[] = {
    {Qt::Key_Escape, "Esc", 0x01},
    {Qt::Key_Tab, "Tab", 0x0F},
    {Qt::Key_Backspace, "Backspace", 0x0E},
    {Qt::Key_Return, "Return", 0x1C},
    {Qt::Key_Enter, "Enter", 0x1C},
    {1, "Left Click", 0x040C},
    {Qt::Key_Insert, "Insert", 0xD2},
    {Qt::Key_Delete, "Delete", 0xD3},
    {Qt::Key_Pause, "Pause", 0xC5},
    {Qt::Key_Cancel, "Break", 0xC5},
    {Qt::Key_SysReq, "Sys Req", 0xB7},
    {Qt::Key_Home, "Home", 0xC7},
    {Qt::Key_End, "End", 0xCF},
    {Qt::Key_Left, "Left", 0xCB},
    {Qt::Key_Up, "Up", 0xC8},
    {Qt::Key_Right, "Right", 0xCD},
    {Qt::Key_Down, "Down", 0xD0},
    {Qt::Key_PageUp, "Page Up", 0xC9},
    {Qt::Key_PageDown, "Page Down", 0xD1},
    {Qt::Key_CapsLock, "Caps Lock", 0x3A},
    {Qt::Key_NumLock, "Num Lock", 0x45},
    {Qt::Key_ScrollLock, "Scroll Lock", 0x46},
    {Qt::Key_F11, "F11", 0x57},
    {Qt::Key_F12, "F12", 0x58},
    {Qt::Key_Menu, "Menu", 0xDD},
    {Qt::Key_VolumeDown, "Volumn Down", 0xAE},
    {Qt::Key_VolumeMute, "Volumn Mute", 0xA0},
    {Qt::Key_VolumeUp, "Volumn Up", 0xB0},
    {Qt::Key_MediaPlay, "Media Play/Pause", 0xA2},
    {Qt::Key_MediaStop, "Media Stop", 0xA4},
    {Qt::Key_MediaPrevious, "Media Previous", 0x90},
    {Qt::Key_MediaNext, "Media Next", 0x99},
    {Qt::Key_HomePage, "Home Page", 0xB2},
    {Qt::Key_Shift, "", 0x2A},
    {Qt::Key_Control, "", 0x1D},
    {Qt::Key_Alt, "", 0x38},
    {Qt::Key_Meta, "", 0xDB},
};

const NamedKey* namedKey(int key) {
    for (const NamedKey& named : NAMED_KEYS)
        if (named.key == key)
            return &named;
    return nullptr;
}

// The unshifted character of a printable Qt key (the key of "A" types 'a'),
// or 0 when the key is not a printable one of the table.
char printableCharacter(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<char>(key - Qt::Key_A + 'a');
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<char>(key);
    if (key == 192) // the table's key for the back quote
        return '`';
    if (key < 0x80 && key != 0 && std::strchr(" ',-./;=[\\]", key))
        return static_cast<char>(key);
    return 0;
}

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ScanKey KeyboardEventSimulator::charToScanCode(char c) {
    const QChar character = QChar::fromLatin1(c);
    const auto lower = static_cast<unsigned char>(character.toLower().toLatin1());
    ScanKey key = characterTable()[lower];
    if (key.scan != 0 && character.category() == QChar::Letter_Uppercase)
        key.shift = true;
    return key;
}

QString KeyboardEventSimulator::qtKeyName(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    if (const NamedKey* named = namedKey(key))
        return QString::fromLatin1(named->name);
    if (key == Qt::Key_Space)
        return QStringLiteral("Space");
    if (char c = printableCharacter(key))
        return QString(QChar::fromLatin1(c)).toUpper();
    return QString();
}

uint16_t KeyboardEventSimulator::qtKeyToScanCode(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10)
        return static_cast<uint16_t>(0x3B + key - Qt::Key_F1);
    if (const NamedKey* named = namedKey(key))
        return named->scan;
    if (char c = printableCharacter(key))
        return charToScanCode(c).scan;
    return 0;
}

KeyboardEventSimulator::KeyboardEventSimulator(QObject* parent)
    : QThread(parent), m_injector(systemKeyInjector()),
      m_ownSleeper(std::make_unique<InterruptibleSleeper>()), m_sleeper(*m_ownSleeper) {}

KeyboardEventSimulator::KeyboardEventSimulator(KeyInjector& injector, Sleeper& sleeper, QObject* parent)
    : QThread(parent), m_injector(injector), m_sleeper(sleeper) {}

KeyboardEventSimulator::~KeyboardEventSimulator() {
    if (isRunning()) {
        stop();
        wait();
    }
    releaseAllKeys();
}

bool KeyboardEventSimulator::queueKeys(const QString& keys, bool holdKey, unsigned holdTime,
                                       unsigned triggerDelayTime) {
    auto job = std::make_unique<KeyEvent>();
    job->kind = KeyEvent::KeyString;
    job->holdKey = holdKey;
    job->holdTime = holdTime;
    job->triggerDelayTime = triggerDelayTime;
    job->keys = keys;
    return enqueue(std::move(job));
}

bool KeyboardEventSimulator::queueKeyCombo(const QList<int>& keyCombo, unsigned holdTime) {
    auto job = std::make_unique<KeyEvent>();
    job->kind = KeyEvent::KeyCombo;
    job->holdKey = false;
    job->holdTime = holdTime;
    job->triggerDelayTime = 20;
    job->keyCombo = keyCombo;
    return enqueue(std::move(job));
}

bool KeyboardEventSimulator::enqueue(std::unique_ptr<KeyEvent> job) {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (static_cast<int>(queue.size()) >= MAX_QUEUED_JOBS) {
        ++m_dropped;
        // One line a second at most: a mapping firing every tick would
        // otherwise flood the debug output.
        const int64_t now = steadyMs();
        if (m_lastDropReportMs < 0 || now - m_lastDropReportMs >= 1000) {
            qDebug("KeyboardEventSimulator: key queue full (%d jobs), %d key jobs dropped so far",
                   MAX_QUEUED_JOBS, m_dropped);
            m_lastDropReportMs = now;
        }
        return false;
    }
    queue.push_back(std::move(job));
    return true;
}

std::unique_ptr<KeyEvent> KeyboardEventSimulator::dequeue() {
    std::lock_guard<std::mutex> lock(queueMutex);
    if (queue.empty())
        return nullptr;
    std::unique_ptr<KeyEvent> job = std::move(queue.front());
    queue.pop_front();
    return job;
}

int KeyboardEventSimulator::queuedJobs() const {
    std::lock_guard<std::mutex> lock(queueMutex);
    return static_cast<int>(queue.size());
}

void KeyboardEventSimulator::stop() {
    m_stopping = true;
    m_sleeper.cancel();
    // The loop is ended by the thread itself on its next tick (at most
    // 10 ms away): a quit() from here would wake its event dispatcher while
    // the thread may already be closing it.
}

void KeyboardEventSimulator::run() {
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, &KeyboardEventSimulator::processKeyEvents, Qt::DirectConnection);
    timer.setInterval(TICK_MS);
    timer.start();
    if (!m_stopping)
        exec();
    timer.stop();
    releaseAllKeys();
    msleep(TICK_MS);
}

void KeyboardEventSimulator::processKeyEvents() {
    if (m_stopping) {
        exit();
        return;
    }
    std::unique_ptr<KeyEvent> job;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (queue.empty())
            return;
        job = std::move(queue.front());
        queue.pop_front();
        m_running = job.get();
        m_runningCancellations = m_cancellations;
    }
    perform(*job);
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        m_running = nullptr;
    }
    if (m_stopping)
        exit();
}

void KeyboardEventSimulator::perform(const KeyEvent& job) {
    switch (job.kind) {
    case KeyEvent::KeyString:
        simulateKeys(job.keys, job.holdKey, job.holdTime, job.triggerDelayTime);
        break;
    case KeyEvent::KeyCombo:
        simulateKeyCombo(job.keyCombo, job.holdTime);
        break;
    case KeyEvent::KeyRelease:
        if (!job.keys.isEmpty())
            releaseNow(job.keys.at(0).toLatin1());
        break;
    case KeyEvent::ReleaseAll:
        releaseAllKeys();
        break;
    default:
        break;
    }
}

void KeyboardEventSimulator::pressScan(uint16_t scan) {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_injector.press(scan);
    m_held.pressed(scan);
}

void KeyboardEventSimulator::releaseScan(uint16_t scan) {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    m_injector.release(scan);
    m_held.released(scan);
}

void KeyboardEventSimulator::releaseAllKeys() {
    std::lock_guard<std::mutex> lock(m_heldMutex);
    for (uint16_t scan : m_held.takeAll())
        m_injector.release(scan);
}

void KeyboardEventSimulator::cancelJobs() {
    std::deque<std::unique_ptr<KeyEvent>> dropped;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        dropped.swap(queue);
        ++m_cancellations;
        if (m_running && isRunning() && QThread::currentThread() != this) {
            auto job = std::make_unique<KeyEvent>();
            job->kind = KeyEvent::ReleaseAll;
            queue.push_back(std::move(job));
        }
    }
    m_sleeper.interrupt();
    releaseAllKeys();
}

bool KeyboardEventSimulator::sleepFor(unsigned ms, const char* function) {
    const bool ownThread = QThread::currentThread() == this;
    if (!ownThread)
        qDebug("Warning: KeyboardEventSimulator::%s() is blocking another thread!", function);
    // A job whose jobs were cancelled while it ran types no further.
    const auto cancelled = [&] { return ownThread && m_cancellations != m_runningCancellations; };
    if (cancelled())
        return false;
    return m_sleeper.sleepMs(ms) && !cancelled();
}

void KeyboardEventSimulator::triggerKey(char keychar) {
    const ScanKey key = charToScanCode(keychar);
    if (key.shift)
        pressScan(0x2A);
    pressScan(key.scan);
}

void KeyboardEventSimulator::releaseNow(char keychar) {
    const ScanKey key = charToScanCode(keychar);
    if (key.shift)
        releaseScan(0x2A);
    releaseScan(key.scan);
}

void KeyboardEventSimulator::releaseKey(char keychar) {
    if (!deferRelease(keychar))
        releaseNow(keychar);
}

bool KeyboardEventSimulator::presses(const KeyEvent& job, uint16_t scan) {
    if (job.kind == KeyEvent::KeyString) {
        for (QChar c : job.keys)
            if (charToScanCode(c.toLatin1()).scan == scan)
                return true;
    } else if (job.kind == KeyEvent::KeyCombo) {
        for (int key : job.keyCombo)
            if (qtKeyToScanCode(key) == scan)
                return true;
    }
    return false;
}

bool KeyboardEventSimulator::deferRelease(char keychar) {
    const uint16_t scan = charToScanCode(keychar).scan;
    if (scan == 0 || QThread::currentThread() == this || m_stopping || !isRunning())
        return false;
    std::lock_guard<std::mutex> lock(queueMutex);
    // Right behind the last queued job that presses the key, or first in the
    // queue when only the running job does; once only, however often the
    // mapping evaluation asks while the press waits.
    std::ptrdiff_t lastPress = -1, lastRelease = -1;
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const KeyEvent& queued = *queue[i];
        if (presses(queued, scan))
            lastPress = static_cast<std::ptrdiff_t>(i);
        else if (queued.kind == KeyEvent::KeyRelease && !queued.keys.isEmpty() &&
                 charToScanCode(queued.keys.at(0).toLatin1()).scan == scan)
            lastRelease = static_cast<std::ptrdiff_t>(i);
    }
    if (lastPress < 0 && !(m_running && presses(*m_running, scan)))
        return false;
    if (lastRelease > lastPress)
        return true;
    const auto position = queue.begin() + (lastPress + 1);
    auto job = std::make_unique<KeyEvent>();
    job->kind = KeyEvent::KeyRelease;
    job->keys = QString(QChar::fromLatin1(keychar));
    queue.insert(position, std::move(job));
    return true;
}

void KeyboardEventSimulator::simulateKey(char keychar, bool holdKey, unsigned holdTime) {
    triggerKey(keychar);
    if (holdKey)
        return;
    if (holdTime > 0)
        sleepFor(holdTime, "simulateKey");
    releaseNow(keychar);
}

void KeyboardEventSimulator::simulateKeys(const QString& keys, bool holdKey, unsigned holdTime,
                                          unsigned triggerDelayTime) {
    const bool keepSingleKey = holdKey && keys.size() == 1;
    for (QChar character : keys) {
        const char c = character.toLatin1(); // 0 outside Latin-1
        triggerKey(c);
        if (!keepSingleKey) {
            // A cut-short hold still lets go of the key; the rest of the
            // string is dropped.
            const bool held = holdTime == 0 || sleepFor(holdTime, "simulateKey");
            releaseNow(c);
            if (!held)
                return;
        }
        if (triggerDelayTime > 0 && !sleepFor(triggerDelayTime, "simulateKeys"))
            return;
    }
}

void KeyboardEventSimulator::triggerKeyCombo(const QList<int>& keyCombo) {
    for (int key : keyCombo)
        pressScan(qtKeyToScanCode(key));
}

void KeyboardEventSimulator::releaseKeyCombo(const QList<int>& keyCombo) {
    for (auto it = keyCombo.crbegin(); it != keyCombo.crend(); ++it)
        releaseScan(qtKeyToScanCode(*it));
}

void KeyboardEventSimulator::simulateKeyCombo(const QList<int>& keyCombo, unsigned holdTime) {
    if (keyCombo.isEmpty())
        return;
    triggerKeyCombo(keyCombo);
    if (holdTime > 0)
        sleepFor(holdTime, "simulateKeyCombo");
    releaseKeyCombo(keyCombo);
}

void KeyboardEventSimulator::sendKeyToWindow(WindowRef windowHandle, char key) {
    if (windowHandle != 0)
        m_injector.postChar(windowHandle, static_cast<uint8_t>(key));
}

void KeyboardEventSimulator::sendKeysToWindow(WindowRef windowHandle, const QString& keys) {
    if (windowHandle == 0)
        return;
    for (QChar character : keys)
        m_injector.postChar(windowHandle, static_cast<uint8_t>(character.toLatin1()));
}

void KeyboardEventSimulator::sendKeyToWindow(const QString& windowTitle, char key) {
    sendKeyToWindow(m_injector.findWindow(windowTitle.toStdString()), key);
}

void KeyboardEventSimulator::sendKeysToWindow(const QString& windowTitle, const QString& keys) {
    sendKeysToWindow(m_injector.findWindow(windowTitle.toStdString()), keys);
}

} // namespace Zuvion
