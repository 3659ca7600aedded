// The simulator's script path: loading a ZML script (read, check and render
// every covered tick into a key frame), serving the state of consecutive
// ticks through the script state controller, and delivering those states
// through the event-server front to a client over loopback. Playback needs
// 32 ticks a second; the "x_playback" counters give each figure as a
// multiple of that.

#include "composer/engine/VirtualZuvEngine.h"
#include "composer/profiles/VirtualProfile.h"
#include "composer/server/ZuvComposerServer.h"
#include "composer/zml/ZuvStateController.h"
#include "model/ZuvEngineEvent.h"
#include "engine/remote/RemoteZuvEventClient.h"

#include "Arrivals.h"
#include "tests/support/EventLoop.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Zuvion::Composer;

namespace {

constexpr int kSeconds = 600; // ten minutes

// One block a second with a shaped event in every group and a score of each
// Moodra timeline, and a contact-quality change every ten seconds. `width`
// is the seconds each shape lasts: 1 covers every tick, 0.5 leaves the
// second half of each second to the controller's derived frames.
std::string generateScript(double width) {
    const char* shapes[] = {"normal", "triangle"};
    const char* commands[] = {"push", "pull", "lift", "drop", "left", "right"};
    const char* faces[] = {"smile", "clench", "laugh", "smirk_left", "smirk_right"};
    const char* eyes[] = {"blink", "wink_left", "wink_right", "look_left", "look_right"};
    const char* moodra[] = {"excitement_short_term", "excitement_long_term", "engagement_boredom", "meditation",
                            "frustration"};
    const std::string w = " scale_width=\"" + std::to_string(width) + "\"";
    std::string xml = "<ZML version=\"1.0\" language=\"en_US\"><config>"
                      "<autoreset group=\"facior_eye\" event=\"blink\" value=\"1\"/>"
                      "<autoreset group=\"facior_eye\" event=\"look_left\" value=\"1\"/></config><sequence>\n";
    for (int s = 0; s < kSeconds; ++s) {
        const std::string shape = std::string(" shape=\"") + shapes[s % 2] + "\"" + w;
        xml += "<time value=\"" + std::to_string(s) + "s\">";
        xml += std::string("<mentrix event=\"") + commands[s % 6] + "\"" + shape + " scale_height=\"0.9\"/>";
        xml += std::string("<facior_upperface event=\"") + (s % 2 ? "furrow" : "eyebrow_raised") + "\"" + shape + "/>";
        xml += std::string("<facior_lowerface event=\"") + faces[s % 5] + "\"" + shape + "/>";
        xml += std::string("<facior_eye event=\"") + eyes[s % 5] + "\"" + shape + " offset_left=\"0.25\"/>";
        for (const char* score : moodra)
            xml += std::string("<moodra event=\"") + score + "\"" + shape + "/>";
        if (s % 10 == 0)
            xml += "<contact_quality value=\"G,G,G,F,P,VB,NS,G,G,G,G,F,F,P,G,G,G,G\"/>";
        xml += "</time>\n";
    }
    return xml + "</sequence></ZML>\n";
}

// The script in a file of its own for the life of the benchmark.
class ScriptFile {
public:
    explicit ScriptFile(double width) {
        m_path = (std::filesystem::temp_directory_path() /
                  ("bench_composer_" + std::to_string(getpid()) + "_" + std::to_string(width) + ".zuv"))
                     .string();
        std::ofstream(m_path) << generateScript(width);
    }
    ~ScriptFile() { std::remove(m_path.c_str()); }
    QString path() const { return QString::fromStdString(m_path); }

private:
    std::string m_path;
};

void setPlaybackCounters(benchmark::State& state, double ticksPerIteration) {
    const double ticks = ticksPerIteration * static_cast<double>(state.iterations());
    state.counters["ticks_per_s"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate);
    state.counters["x_playback"] = benchmark::Counter(ticks / 32.0, benchmark::Counter::kIsRate);
}

// Rendered ticks per second of load time.
void BM_LoadScript(benchmark::State& state) {
    const ScriptFile file(state.range(0) ? 0.5 : 1.0);
    ZuvStateController controller(nullptr);
    for (auto _ : state) {
        if (!controller.load(file.path())) {
            state.SkipWithError(qPrintable(controller.errorString()));
            return;
        }
        benchmark::DoNotOptimize(controller.length());
    }
    // Every tick of the ten minutes is rendered (with width 1; half of
    // them with width 0.5).
    setPlaybackCounters(state, kSeconds * 32.0 * (state.range(0) ? 0.5 : 1.0));
}
BENCHMARK(BM_LoadScript)->ArgName("gaps")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// frame() for every tick of the script in order, as playback asks.
void BM_FrameConsecutiveTicks(benchmark::State& state) {
    const ScriptFile file(state.range(0) ? 0.5 : 1.0);
    ZuvStateController controller(nullptr);
    if (!controller.load(file.path())) {
        state.SkipWithError(qPrintable(controller.errorString()));
        return;
    }
    const unsigned length = controller.length();
    ZuvState destination;
    for (auto _ : state) {
        for (unsigned tick = 0; tick < length; ++tick)
            benchmark::DoNotOptimize(controller.frame(&destination, tick));
        benchmark::ClobberMemory();
    }
    setPlaybackCounters(state, length);
}
BENCHMARK(BM_FrameConsecutiveTicks)->ArgName("gaps")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// States a loopback client receives per second: each tick's state is taken
// from a script engine, made a state-updated event as the mediator does, and
// sent through the front; the client counts arrivals. A batch of ten seconds
// of playback is sent, then awaited.
void BM_StatesToLoopbackClient(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench_composer";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv); // the front's timer needs one
    const ScriptFile file(1.0);
    VirtualProfile profile(QStringLiteral("Player-0"));
    VirtualZuvEngine engine(nullptr, &profile);
    if (!engine.loadScript(file.path())) {
        state.SkipWithError("the script did not load");
        return;
    }
    ZuvComposerServer front(nullptr, nullptr, QStringLiteral("127.0.0.1"), 0);
    bool greeted = false;
    ZuvBench::Arrivals received;
    QObject::connect(&front, &ZuvComposerServer::newClientConnection, &front, [&] { greeted = true; });
    Zuvion::RemoteZuvEventClient client;
    client.setEventReceivedCallback([&](Zuvion::ZuvEvent* event) {
        delete event;
        received.arrive();
    });
    if (!front.isListening() || !client.connect("127.0.0.1", std::to_string(front.port()))) {
        state.SkipWithError("no loopback connection");
        return;
    }
    // The front greets a client on this thread, in line with its requests,
    // and sends states only to a greeted client.
    if (!ZuvTest::runEventsUntil([&] { return greeted; }, 30000)) {
        state.SkipWithError("the front never greeted the client");
        return;
    }

    constexpr int kBatch = 320;
    const unsigned length = engine.scriptLength();
    unsigned tick = 0;
    ZuvState record;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            engine.stateAtTick(&record, static_cast<int>(tick));
            tick = (tick + 1) % length;
            Zuvion::ZuvEngineEvent event;
            event.setStateUpdated(0, &record);
            front.sendZuvEvent(&event);
        }
        received.waitFor(kBatch);
    }
    client.disconnect();
    setPlaybackCounters(state, kBatch);
}
BENCHMARK(BM_StatesToLoopbackClient)->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
