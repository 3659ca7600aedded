#include "input/ChannelTypes.h"
#include "input/DataFileStream.h"
#include "input/ReceiverDevice.h"
#include "input/StreamDecoder.h"
#include "support/SyntheticTraces.h"
#include "support/TempDir.h"
#include "tools/SyntheticEyes.h"
#include "tools/SyntheticRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Zuvion;
using namespace Zuvion::Synthetic;

namespace {

using ZuvTest::goertzel;
using ZuvTest::trace;

double mean(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x)
        sum += v;
    return sum / static_cast<double>(x.size());
}

double differenceRms(const std::vector<double>& x) {
    double sum = 0;
    for (size_t i = 1; i < x.size(); ++i)
        sum += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    return std::sqrt(sum / static_cast<double>(x.size() - 1));
}

const char* const FIXTURE_LAYOUTS =
    "KEY_LAYOUT_1 S0 0x10 S1 0x21 S2 0x32 S3 0x43 S3 0x54 S2 0x65 S1 0x76 S0 0x87\n"
    "KEY_LAYOUT_0 0x98 S0 0xA9 S1 0xBA S2 0xCB S3 S3 0xDC S2 0xED S1 0xFE S0 0x0F\n";

} // namespace

TEST(SyntheticRecording, BandAmplitudesMeasureAsChosen) {
    Plan plan;
    plan.seconds = 8; // 1024 samples: every band frequency falls on a bin
    plan.noiseMicrovolts = 0;
    plan.mainsMicrovolts = 4;
    plan.mainsHz = 50;
    plan.bands = {6, 0, 10, 3, 0};
    plan.channelBands[O1] = {0, 5, 20, 0, 2};
    const Recording r = generate(plan);
    ASSERT_EQ(r.samples.size(), 1024u);

    for (const int electrode : {AF3, O1, T8}) {
        const std::vector<double> x = trace(r, electrode);
        const BandAmplitudes& b = electrode == O1 ? plan.channelBands[O1] : plan.bands;
        const double chosen[BAND_COUNT] = {b.delta, b.theta, b.alpha, b.beta, b.gamma};
        for (int band = 0; band < BAND_COUNT; ++band) {
            double power = 0;
            for (const double f : BAND_FREQUENCIES[band])
                power += std::pow(goertzel(x, f), 2);
            EXPECT_NEAR(std::sqrt(power), chosen[band], 0.05 * chosen[band] + 0.15)
                << "electrode " << electrode << " band " << band;
        }
        EXPECT_NEAR(goertzel(x, 50), 4.0, 0.2);
        EXPECT_LT(goertzel(x, 13), 0.15); // nothing between the bands
    }
}

TEST(SyntheticRecording, EventsShowWhereTheTruthSaysTheyAre) {
    Plan plan;
    plan.seconds = 12;
    plan.events = {{EventKind::Blink, 1.0, 0.3},
                   {EventKind::LookLeft, 3.0, 1.0},
                   {EventKind::LookRight, 5.0, 1.0},
                   {EventKind::MuscleBurst, 7.0, 1.5},
                   {EventKind::ContactLoss, 9.0, 2.0, 0, T7},
                   {EventKind::GyroMotion, 10.0, 1.0}};
    const Recording r = generate(plan);

    // A blink lifts the frontal electrodes far above their rest, the back not at all.
    const double blinkAF3 = mean(trace(r, AF3, 1.05, 1.25)) - mean(trace(r, AF3, 0, 1));
    EXPECT_GT(blinkAF3, 100);
    EXPECT_NEAR(mean(trace(r, O1, 1.05, 1.25)) - mean(trace(r, O1, 0, 1)), 0, 15);
    EXPECT_GT(mean(trace(r, F7, 3.2, 3.8)), 50); // looking left: F7 up, F8 down
    EXPECT_LT(mean(trace(r, F8, 3.2, 3.8)), -50);
    EXPECT_LT(mean(trace(r, F7, 5.2, 5.8)), -50); // and the other way round
    EXPECT_GT(mean(trace(r, F8, 5.2, 5.8)), 50);
    EXPECT_GT(differenceRms(trace(r, T7, 7.1, 8.4)), 4 * differenceRms(trace(r, T7, 0, 1)));
    EXPECT_GT(mean(trace(r, T7, 9.5, 11)), 1000); // the lifted electrode drifts away

    for (size_t i = 0; i < r.samples.size(); ++i) {
        const Sample& s = r.samples[i];
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        if (s.counter < 128 && s.counter % 64 == 4) { // T7's contact slot
            EXPECT_EQ(s.values[SQUARE_WAVE_SLOT], t >= 9 && t < 11 ? 0 : 462) << t;
        }
        if (s.counter < 128 && s.counter % 64 == 2) { // AF3 keeps contact
            EXPECT_EQ(s.values[SQUARE_WAVE_SLOT], 452);
        }
        if (t < 10) {
            EXPECT_NEAR(s.gyroX, GYRO_REST_X, 1);
        }
    }
    EXPECT_NEAR(r.samples[static_cast<size_t>(10.5 * SAMPLE_RATE)].gyroX, GYRO_REST_X + 120, 2);

    const std::string truth = truthText(r);
    EXPECT_NE(truth.find("event:contactLoss,start:9,duration:2,amplitude:1500,channel:5"), std::string::npos)
        << truth;
    EXPECT_NE(truth.find("bands:O1,delta:8,theta:5,alpha:10,beta:4,gamma:1.5"), std::string::npos);
}

TEST(SyntheticRecording, SameSeedSameRecording) {
    Plan plan = demoPlan(4, 11);
    EXPECT_EQ(dataFileText(generate(plan)), dataFileText(generate(plan)));
    Plan other = plan;
    other.seed = 12;
    EXPECT_NE(dataFileText(generate(plan)), dataFileText(generate(other)));
}

TEST(SyntheticRecording, PacketStreamDecodesToTheSamples) {
    Plan plan;
    plan.seconds = 3;
    plan.battery = 77;
    plan.events = {{EventKind::LostPackets, 1.0, 2.0 / SAMPLE_RATE}};
    const Recording r = generate(plan);
    const std::vector<uint8_t> bytes = encodePackets(r);
    ASSERT_EQ(bytes.size(), (r.samples.size() - 2) * PACKET_SIZE);

    int battery = 127;
    const std::vector<SampleRecord> records =
        decodePackets(battery, splitPackets(bytes.data(), bytes.size()));
    size_t next = 0;
    bool batterySeen = false; // the first battery packet (sample 128) is among the lost ones
    for (const Sample& s : r.samples) {
        if (s.lost)
            continue;
        const SampleRecord& rec = records[next++];
        ASSERT_EQ(rec.counter, s.counter);
        batterySeen = batterySeen || s.counter == 128;
        EXPECT_EQ(rec.battery, batterySeen ? 77 : 127);
        EXPECT_EQ(std::vector<int>(rec.value, rec.value + 16),
                  std::vector<int>(s.values.begin(), s.values.end()));
        EXPECT_EQ(rec.gyroX, s.gyroX);
        EXPECT_EQ(rec.gyroY, s.gyroY);
    }
    EXPECT_EQ(next, records.size());
}

TEST(SyntheticRecording, EncryptedStreamDecryptsWithTheSameLayouts) {
    const auto layouts = StreamKeyLayouts::parse(FIXTURE_LAYOUTS);
    const Recording r = generate(demoPlan(1, 5));
    const std::vector<uint8_t> plain = encodePackets(r);
    for (const int flag : {0, 1}) {
        const std::vector<uint8_t> sent = encryptStream(plain, *layouts, L"UD2024ABCD", flag);
        ASSERT_EQ(sent.size(), plain.size());
        EXPECT_NE(sent, plain);
        StreamDecoder decoder(layouts);
        if (flag == 0)
            decoder.headsetVersionRead(0x0562);
        decoder.rebuildKeyIfLayoutChanged(L"UD2024ABCD");
        int battery = 127;
        std::vector<SampleRecord> fromCipher, fromPlain;
        decoder.decode(sent.data(), sent.size(), 0x0562, battery, fromCipher);
        battery = 127;
        decoder.decode(plain.data(), plain.size(), 1000, battery, fromPlain);
        ASSERT_EQ(fromCipher.size(), fromPlain.size());
        for (size_t i = 0; i < fromPlain.size(); ++i)
            ASSERT_EQ(std::memcmp(&fromCipher[i], &fromPlain[i], sizeof(SampleRecord)), 0) << i;
    }
}

TEST(SyntheticRecording, DataFilePlaysBackAsTheReceiverWouldDeliverIt) {
    ZuvTest::TempDir dir;
    Plan plan;
    plan.seconds = 2;
    plan.events = {{EventKind::LostPackets, 0.5, 3.0 / SAMPLE_RATE}};
    const Recording r = generate(plan);
    const std::string path = dir.file("synthetic.csv");
    writeRecording(r, path);
    EXPECT_NE(ZuvTest::readFile(path + ".truth").find("lostSamples:3"), std::string::npos);

    DataFileStream stream(path, 0.0001220703125, 1.0, 1000, nullptr);
    const int id = stream.nextNewDevice();
    ASSERT_NE(id, NO_DEVICE);
    std::vector<int> types;
    stream.channelList(id, &types);
    EXPECT_EQ(types, (std::vector<int>{COUNTER, INTERPOLATED, F3, FC5, AF3, F7, T7, P7, O1, SQWAVE, O2, P8,
                                       T8, F8, AF4, FC6, F4, GYRO1, GYRO2}));
    Matrix<double>* raw = nullptr;
    ASSERT_EQ(stream.read(id, &raw), INPUT_READ_DATA);
    std::unique_ptr<Matrix<double>> frame(raw);
    ASSERT_EQ(frame->rows(), r.samples.size() - 3);
    unsigned int row = 0;
    for (const Sample& s : r.samples) {
        if (s.lost)
            continue;
        const Matrix<double>& f = *frame;
        EXPECT_EQ(f(row, 0), s.counter);
        EXPECT_EQ(f(row, 2), s.values[0] * RECEIVER_EEG_SCALE); // what the receiver stream makes of it
        EXPECT_EQ(f(row, 9), s.values[SQUARE_WAVE_SLOT]);
        EXPECT_EQ(f(row, 16), s.values[15] * RECEIVER_EEG_SCALE);
        EXPECT_EQ(f(row, 17), s.gyroX);
        ++row;
    }
}

TEST(SyntheticRecording, BundledDemoIsTheGeneratorsOutput) {
    const std::string path = std::string(ZUV_SOURCE_DIR) + "/Resources/demo_recording.csv";
    const Recording demo = generate(demoPlan());
    EXPECT_EQ(demo.samples.size(), 60u * SAMPLE_RATE);
    EXPECT_TRUE(ZuvTest::readFile(path) == dataFileText(demo)) << "regenerate with zuv_synth --out " << path;
    EXPECT_EQ(ZuvTest::readFile(path + ".truth"), truthText(demo));
}

namespace {

// Power of x between low and high Hz by the Goertzel oracle, over the bins of
// a whole-second trace (1 Hz apart).
double bandPower(const std::vector<double>& x, double low, double high) {
    double power = 0;
    for (double f = low; f <= high; f += 1)
        power += std::pow(goertzel(x, f), 2) / 2;
    return power;
}

double variance(const std::vector<double>& x) {
    const double m = mean(x);
    double sum = 0;
    for (const double v : x)
        sum += (v - m) * (v - m);
    return sum / static_cast<double>(x.size());
}

} // namespace

TEST(SyntheticRecording, ExpressionsPutMuscleActivityWhereTheirPatternSays) {
    // Each expression with an electrode where it must be strong and one where weak.
    const struct {
        int expression, strong, weak;
    } cases[] = {{FACIOR_CLENCH, T7, AF3},      {FACIOR_CLENCH, T8, F3},      {FACIOR_SMILE, F7, O1},
                 {FACIOR_SMILE, FC6, AF4},      {FACIOR_EYEBROW, AF3, T7},    {FACIOR_EYEBROW, AF4, FC6},
                 {FACIOR_FURROW, F3, F7},       {FACIOR_FURROW, F4, T8},      {FACIOR_SMIRK_LEFT, F7, F8},
                 {FACIOR_SMIRK_LEFT, FC5, FC6}, {FACIOR_SMIRK_RIGHT, F8, F7}, {FACIOR_LAUGH, FC5, O2}};
    for (const auto& c : cases) {
        Plan plan = facialBackgroundPlan(4, 3);
        plan.events = {{EventKind::Expression, 1, 2, 0, -1, c.expression}};
        const Recording r = generate(plan);
        const std::vector<double> strong = trace(r, c.strong, 1.5, 2.5);
        const double muscle = bandPower(strong, 22, 58);
        EXPECT_GT(muscle, 20 * bandPower(trace(r, c.strong, 0, 1), 22, 58)) << c.expression; // quiet before
        EXPECT_GT(muscle, 5 * bandPower(trace(r, c.weak, 1.5, 2.5), 22, 58))
            << c.expression << " at " << c.weak;
        // The amplitude is the activity's spread where the pattern is strongest.
        EXPECT_GT(std::sqrt(variance(strong)), 0.5 * expressionAmplitude(c.expression)) << c.expression;
        EXPECT_LT(std::sqrt(variance(strong)), 1.5 * expressionAmplitude(c.expression)) << c.expression;
    }
}

TEST(SyntheticRecording, LaughBurstsAtItsRateAndEyebrowLiftsTheForehead) {
    Plan plan = facialBackgroundPlan(10, 4);
    plan.events = {{EventKind::Expression, 1, 2, 0, -1, FACIOR_LAUGH},
                   {EventKind::Expression, 6, 2, 0, -1, FACIOR_EYEBROW}};
    const Recording r = generate(plan);
    // The laugh's jaw wave shows at 4.5 Hz (a bin of a 2 s trace) at T7, and not after it.
    EXPECT_GT(goertzel(trace(r, T7, 1, 3), 4.5), 8);
    EXPECT_LT(goertzel(trace(r, T7, 3.5, 5.5), 4.5), 3);
    // The eyebrow's slow rise lifts the frontal electrodes' level, not the back.
    const double rise = mean(trace(r, AF3, 6.5, 7.5)) - mean(trace(r, AF3, 4, 5));
    EXPECT_GT(rise, 2 * expressionAmplitude(FACIOR_EYEBROW));
    EXPECT_NEAR(mean(trace(r, O1, 6.5, 7.5)) - mean(trace(r, O1, 4, 5)), 0, 10);
}

TEST(SyntheticRecording, WinksMoveOneSideAndOffsetsShiftTheirElectrode) {
    Plan plan = facialBackgroundPlan(4, 5);
    plan.offsets[F3] = -60;
    plan.events = {{EventKind::WinkLeft, 1.0, 0.4}, {EventKind::WinkRight, 2.5, 0.4}};
    const Recording r = generate(plan);
    const auto lift = [&r](int electrode, double at) {
        return mean(trace(r, electrode, at + 0.1, at + 0.3)) - mean(trace(r, electrode, 0, 0.9));
    };
    EXPECT_GT(lift(AF3, 1.0), 100);
    EXPECT_GT(lift(F7, 1.0), 50);
    EXPECT_NEAR(lift(AF4, 1.0), 0, 12);
    EXPECT_GT(lift(AF4, 2.5), 100);
    EXPECT_NEAR(lift(AF3, 2.5), 0, 12);
    EXPECT_NEAR(mean(trace(r, AF4, 0, 0.9)), 173, 8);
    EXPECT_NEAR(mean(trace(r, F3, 0, 0.9)), -60, 8);
    EXPECT_NEAR(mean(trace(r, O1, 0, 0.9)), 0, 8);

    const std::string truth = truthText(r);
    EXPECT_NE(truth.find("offset:F3,-60\n"), std::string::npos) << truth;
    EXPECT_NE(truth.find("event:winkLeft,start:1,duration:0.4,amplitude:150\n"), std::string::npos);
    const std::string facial = truthText(generate(facialPlan(12, 6)));
    EXPECT_NE(facial.find("event:expression,start:2,duration:2,amplitude:40,expression:128\n"),
              std::string::npos)
        << facial;
    EXPECT_NE(facial.find("offset:AF4,173\n"), std::string::npos);
}

TEST(SyntheticRecording, EyelidsReachEachSideAsTheirEventSays) {
    Plan plan = facialBackgroundPlan(5, 7);
    Event blink{EventKind::Blink, 1.0, 0.3, 150};
    blink.leftReach = 2.0;
    blink.leftSpread = 0.4;
    blink.rightSpread = 0.8;
    Event wink{EventKind::WinkRight, 3.0, 0.4, 150};
    wink.rightSpread = 0.3;
    plan.events = {blink, wink};
    const Recording r = generate(plan);
    // At the eyelid's peak, over the level before it.
    const auto lift = [&r](int electrode, const Event& e) {
        const double peak = e.start + e.duration / 2;
        return mean(trace(r, electrode, peak - 0.02, peak + 0.02)) - mean(trace(r, electrode, 0, 0.9));
    };
    EXPECT_NEAR(lift(AF3, blink), 300, 12);
    EXPECT_NEAR(lift(AF4, blink), 150, 12);
    EXPECT_NEAR(lift(F7, blink), 120, 12); // 2 x 150 x 0.4
    EXPECT_NEAR(lift(F8, blink), 120, 12); // 150 x 0.8
    EXPECT_NEAR(lift(AF4, wink), 150, 15);
    EXPECT_NEAR(lift(F8, wink), 45, 15);
    EXPECT_NEAR(lift(AF3, wink), 0, 12);
    const std::string truth = truthText(r);
    EXPECT_NE(truth.find("event:blink,start:1,duration:0.3,amplitude:150,leftReach:2,rightReach:1,"
                         "leftSpread:0.4,rightSpread:0.8\n"),
              std::string::npos)
        << truth;
}

TEST(SyntheticRecording, EyelidPlanBlinksAreUnevenLikeRealOnes) {
    std::vector<double> ratios;
    int leftLed = 0, winks = 0;
    for (const Event& e : eyelidPlan(1200, 31, EyeBackground::Facial).events) {
        EXPECT_GE(e.leftSpread, 0.35);
        EXPECT_LE(e.leftSpread, 0.85);
        EXPECT_GE(e.rightSpread, 0.35);
        EXPECT_LE(e.rightSpread, 0.85);
        if (e.kind != EventKind::Blink) {
            ++winks;
            EXPECT_GE(e.amplitude, 110);
            EXPECT_LE(e.amplitude, 300);
            continue;
        }
        // The weaker side 110 to 250 uV, the stronger one at most 450.
        const double ratio = std::max(e.leftReach, e.rightReach);
        EXPECT_EQ(std::min(e.leftReach, e.rightReach), 1.0);
        EXPECT_GE(e.amplitude, 110);
        EXPECT_LE(e.amplitude, 250);
        EXPECT_LE(e.amplitude * ratio, 450 + 1e-9);
        EXPECT_LE(ratio, 3.0);
        ratios.push_back(ratio);
        leftLed += e.leftReach > 1.0 ? 1 : 0;
    }
    ASSERT_GT(ratios.size(), 250u);
    EXPECT_GT(winks, 250);
    std::sort(ratios.begin(), ratios.end());
    const auto at = [&ratios](double q) { return ratios[static_cast<size_t>(q * (ratios.size() - 1))]; };
    EXPECT_NEAR(at(0.5), 1.35, 0.08);
    EXPECT_NEAR(at(0.1), 1.06, 0.04);
    EXPECT_NEAR(at(0.9), 2.08, 0.15);
    EXPECT_NEAR(static_cast<double>(leftLed) / static_cast<double>(ratios.size()), 0.5, 0.1);
}

TEST(SyntheticRecording, EpochCutterLabelsEpochsFromTheTruth) {
    Plan plan = facialBackgroundPlan(6, 8);
    plan.events = {{EventKind::Expression, 2.0, 1.0, 0, -1, FACIOR_SMILE},
                   {EventKind::Blink, 4.0, 0.3},
                   {EventKind::LostPackets, 5.0, 2.0 / SAMPLE_RATE}};
    const Recording r = generate(plan);
    const std::vector<int> channels = {AF3, F7, F3, FC5, T7, P7, O1, O2, P8, T8, FC6, F4, F8, AF4};
    const std::vector<LabelledEpoch> epochs = cutEpochs(r, channels);

    size_t smiles = 0, blinks = 0;
    for (const LabelledEpoch& e : epochs) {
        ASSERT_EQ(e.samples.rows(), 14u);
        ASSERT_EQ(e.samples.cols(), 64u);
        const auto first = static_cast<size_t>(std::lround(e.start * SAMPLE_RATE));
        EXPECT_EQ(first % 16, 0u);
        for (size_t i = first; i < first + 64; ++i)
            EXPECT_FALSE(r.samples[i].lost) << e.start; // epochs over lost samples are left out
        // Row 12 is F8, as the receiver stream scales it.
        EXPECT_EQ(e.samples(12, 5), r.samples[first + 5].values[packetSlotOf(F8)] * RECEIVER_EEG_SCALE);
        const double inside =
            std::clamp(std::min(e.start + 0.5, 3.0) - std::max(e.start, 2.0), 0.0, 0.5) / 0.5;
        if (e.label == FACIOR_SMILE) {
            ++smiles;
            EXPECT_NEAR(e.coverage, inside, 1.0 / 64) << e.start;
        } else if (e.label == 2) {
            ++blinks;
        } else {
            EXPECT_EQ(e.label, 1) << e.start;
            EXPECT_EQ(e.coverage, 1.0);
        }
    }
    EXPECT_EQ(smiles, 11u); // every epoch that touches the second of smiling
    EXPECT_EQ(blinks, 6u);
    EXPECT_EQ(epochs.size(), 45u - 4u); // 45 start points, 4 of them over the lost samples
    EXPECT_THROW(cutEpochs(r, {COUNTER}), std::invalid_argument);
}

TEST(SyntheticRecording, FacialEventsLeaveOtherPlansAsTheyWere) {
    // Muscles draw from their own stream: the same plan with a facial event
    // keeps every sample outside the event.
    Plan plain = demoPlan(6, 9);
    Plan facial = plain;
    facial.events.push_back({EventKind::Expression, 4, 1, 0, -1, FACIOR_CLENCH});
    const Recording a = generate(plain), b = generate(facial);
    for (size_t i = 0; i < 4 * SAMPLE_RATE; ++i)
        ASSERT_EQ(a.samples[i].values, b.samples[i].values) << i;
}

// The tour repeats one round every two minutes, over the demo's rhythms, for
// as many rounds as fit; each round has every kind within its first 90 s and
// ends with every electrode's contact good.
TEST(SyntheticRecording, TheDemoTourRepeatsItsRoundEveryTwoMinutes) {
    const Plan demo = demoPlan(600);
    const struct {
        double seconds;
        size_t rounds;
    } cases[] = {{600, 5}, {89, 0}, {90, 1}, {210, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const Plan tour = demoTourPlan(c.seconds);
        EXPECT_EQ(tour.seconds, c.seconds);
        EXPECT_EQ(tour.channelBands.size(), demo.channelBands.size());
        EXPECT_EQ(tour.mainsMicrovolts, demo.mainsMicrovolts);
        std::map<int, std::vector<double>> starts; // per round: the event starts
        for (const Event& e : tour.events) {
            const auto round = static_cast<int>(e.start / TOUR_SECONDS);
            EXPECT_LE(e.start + e.duration - round * TOUR_SECONDS, 90.0);
            EXPECT_LE(e.start + e.duration, c.seconds);
            starts[round].push_back(e.start - round * TOUR_SECONDS);
        }
        ASSERT_EQ(starts.size(), c.rounds);
        for (const auto& [round, times] : starts)
            EXPECT_EQ(times, starts.begin()->second) << "round " << round;
        EXPECT_EQ(tour.contactLevels.size(), 5 * c.rounds);
        if (c.rounds > 0) {
            EXPECT_EQ(tour.contactLevels.back().electrode, -1);
            EXPECT_EQ(tour.contactLevels.back().level, 4);
        }
    }
    std::set<std::pair<EventKind, int>> kinds;
    for (const Event& e : demoTourPlan(90).events)
        kinds.insert({e.kind, e.expression});
    EXPECT_EQ(kinds, (std::set<std::pair<EventKind, int>>{{EventKind::Blink, 0},
                                                          {EventKind::LookLeft, 0},
                                                          {EventKind::LookRight, 0},
                                                          {EventKind::WinkLeft, 0},
                                                          {EventKind::WinkRight, 0},
                                                          {EventKind::Expression, FACIOR_SMILE},
                                                          {EventKind::Expression, FACIOR_CLENCH},
                                                          {EventKind::GyroMotion, 0}}));
}
