// Archive throughput: a state-updated event package written and read back as
// the remote-event protocol does per frame (goal: 50 000 packages a second),
// and the profile bytes of a 20 MB profile, written and read.
#include "model/Archives.h"
#include "model/ZuvEngineEvent.h"
#include "model/ZuvProfile.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Zuvion;

namespace {

void BM_StateEventPackageRoundTrip(benchmark::State& state) {
    ZuvState record;
    ZS_Init(&record);
    ZS_MentrixSetActionSkills(&record, 10, 20, 30, 40);
    ZS_SetTimeFromStart(&record, 123.5f);
    ZuvEngineEvent event;
    event.setStateUpdated(3, &record);
    const ZuvEventPackage sent(&event);
    for (auto _ : state) {
        const std::string text = packageToText(sent);
        ZuvEventPackage received;
        packageFromText(text, received);
        std::unique_ptr<ZuvEvent> owner(received.event);
        benchmark::DoNotOptimize(owner.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StateEventPackageRoundTrip);

// About 20 MB, shaped like a trained profile: the Facior training rows of 19
// classes (320 x 232 each), 87 Mentrix trial covariances (112 x 112) and a few
// hundred scalar settings.
const HashTableProfile& largeProfile() {
    static const HashTableProfile profile = [] {
        HashTableProfile p;
        Matrix<double> rows(320, 232);
        for (unsigned i = 0; i < rows.size(); ++i)
            rows[i] = 0.001 * i;
        for (int c = 0; c < 19; ++c)
            p.set("ntfacior-trainingData_" + std::to_string(c), new ZuvVariant(rows));
        Matrix<double> covariance(112, 112);
        for (unsigned i = 0; i < covariance.size(); ++i)
            covariance[i] = 1.0 / (1 + i);
        for (int t = 0; t < 87; ++t)
            p.set("mentrix-gaussian_" + std::to_string(t), new ZuvVariant(covariance));
        for (int k = 0; k < 300; ++k)
            p.set("setting_" + std::to_string(k), new ZuvVariant(k * 0.5f));
        return p;
    }();
    return profile;
}

void BM_ProfileToBytes(benchmark::State& state) {
    const HashTableProfile& profile = largeProfile();
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string bytes = profileToBytes(profile);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["profile_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_ProfileToBytes)->Unit(benchmark::kMillisecond);

void BM_ProfileFromBytes(benchmark::State& state) {
    const std::string bytes = profileToBytes(largeProfile());
    for (auto _ : state) {
        std::unique_ptr<HashTableProfile> profile = profileFromBytes(bytes);
        benchmark::DoNotOptimize(profile.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["profile_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_ProfileFromBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
