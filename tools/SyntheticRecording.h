#pragma once
// Seeded synthetic headset recordings with known content, for tests,
// benchmarks and the bundled demo recording: band rhythms per electrode,
// eye blinks and looks, muscle bursts, mains hum, contact loss, lost packets
// and head motion. A recording can be written as a recorded data file (with
// a truth file beside it) or encoded as the headset's packet stream,
// optionally encrypted with given key layouts.

#include "detection/facior/FaciorClasses.h"
#include "foundation/numeric/Matrix.h"
#include "input/KeyLayouts.h"
#include "input/PacketDecoder.h"
#include "input/RawUsbRecord.h"
#include "tools/SyntheticMoodra.h"
#include "tools/SyntheticQuality.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zuvion::Synthetic {

inline constexpr int SAMPLE_RATE = 128;
// One count of a 14-bit sample value, and the value of 0 microvolts.
inline constexpr double MICROVOLTS_PER_COUNT = 0.5128205128205129;
inline constexpr int ZERO_MICROVOLT_COUNT = 8192;
inline constexpr int GYRO_REST_X = 1650;
inline constexpr int GYRO_REST_Y = 1700;
inline constexpr int ELECTRODE_COUNT = 14;

// The 14 electrodes in the order of their square-wave slots; PACKET_SLOT
// gives each one's position among the packet's 16 values.
extern const std::array<int, ELECTRODE_COUNT> ELECTRODES;
extern const std::array<int, ELECTRODE_COUNT> PACKET_SLOT;
// The position of an electrode (ChannelType) among the packet's values; a
// std::invalid_argument for a channel the headset does not carry.
size_t packetSlotOf(int electrode);
inline constexpr int SQUARE_WAVE_SLOT = 7;
inline constexpr int UNUSED_SLOT = 8;

// Amplitude of each band in microvolts: the band's power equals that of one
// sine wave of this amplitude, spread over three frequencies in the band.
struct BandAmplitudes {
    double delta = 0, theta = 0, alpha = 0, beta = 0, gamma = 0;
};
inline constexpr int BAND_COUNT = 5;
// The three frequencies (Hz) of each band, in the order delta .. gamma.
extern const double BAND_FREQUENCIES[BAND_COUNT][3];

// Mental states, for the Mentrix detection (off unless a plan asks for them).
// The detection's default bands in hertz, (low, high), both edges inside.
inline constexpr int MENTRIX_BAND_COUNT = 7;
extern const double MENTRIX_BANDS[MENTRIX_BAND_COUNT][2];
using BandDecibels = std::array<double, MENTRIX_BAND_COUNT>;

// A stretch of time in which the wearer holds one mental state.
struct MentalSegment {
    double start = 0;    // seconds from the first sample
    double duration = 0; // seconds
    int action = 1;      // Mentrix action code; 1 is neutral
};

enum class EventKind {
    Blink,
    LookLeft,
    LookRight,
    MuscleBurst,
    ContactLoss,
    LostPackets,
    GyroMotion,
    Expression, // a facial expression's muscle activity, see Event::expression
    WinkLeft,   // the left eyelid with a small burst of the muscles around it
    WinkRight,
};

// Expression events carry a facial expression bit (FaciorExpression: eyebrow
// 32 ... smirk right 2048). Each is 20-60 Hz muscle activity in a spatial
// pattern of its own: eyebrow at AF3/AF4 with a slow frontal rise, furrow at
// F3/F4 with some AF3/AF4, smile at F7/F8 and FC5/FC6 with less at T7/T8,
// clench strongest at T7/T8, laugh a smile bursting 4.5 times a second with
// the jaw's wave, each smirk on its own side only.

// The default amplitude of an Expression event: the muscle activity's
// standard deviation in microvolts at its strongest electrode.
double expressionAmplitude(int expression);

struct Event {
    EventKind kind;
    double start = 0;     // seconds from the first sample
    double duration = 0;  // seconds
    double amplitude = 0; // microvolts (gyro units for motion); 0 takes the kind's default
    int channel = -1;     // the electrode (ChannelType) of a contact loss; -1 for all
    int expression = 0;   // the FaciorExpression bit of an Expression event
    // Eyelid events (blinks and winks): how strongly the lids reach each
    // side, as factors on the amplitude at that side's electrodes (left AF3,
    // F7, F3, FC5; right AF4, F8, F4, FC6), and how far F7 and F8 follow AF3
    // and AF4 (0 takes the default, 0.6). Real blinks seldom reach both
    // sides alike.
    double leftReach = 1, rightReach = 1;
    double leftSpread = 0, rightSpread = 0;
};

// How the contact-quality detection scales a square-wave amplitude a: by the
// electrode's divisor (a / divisor), or by the older formula (a - 35) / 220.
enum class SquareWaveScaling { Divisor, Offset };

// From start on, the electrode (ChannelType; -1 for all) reports a square-wave
// amplitude that reads as the contact-quality level (0 no signal .. 4 good).
struct ContactLevelChange {
    double start = 0;
    int electrode = -1;
    int level = 4;
};

// From start on, the headset reports a battery value that reads as the level
// (-1 unknown .. 4 full).
struct BatteryLevelChange {
    double start = 0;
    int level = 4;
};

struct Plan {
    uint64_t seed = 1;
    double seconds = 10;
    BandAmplitudes bands{8, 5, 10, 4, 1.5}; // every electrode without its own entry
    std::map<int, BandAmplitudes> channelBands;
    double noiseMicrovolts = 1.5; // white noise, standard deviation
    double mainsHz = 50;
    double mainsMicrovolts = 0;
    int battery = 100; // 0..127
    std::vector<Event> events;
    // Band-limited random noise in each Mentrix band on every electrode,
    // standard deviation in microvolts; all 0 adds none.
    std::array<double, MENTRIX_BAND_COUNT> bandNoiseMicrovolts{};
    std::vector<MentalSegment> mentalSegments; // the first one holding a time wins
    // Per action code and electrode (ChannelType), the decibels by which all
    // activity of each band on that electrode (its sines and its noise) is
    // scaled inside the action's segments, with 0.1-s ramps at their edges.
    std::map<int, std::map<int, BandDecibels>> actionOffsets;
    std::map<int, double> offsets; // constant microvolts added to an electrode (ChannelType)
    // Square-wave contact levels over time, the latest change holding a time
    // winning; empty keeps every electrode at level 4 (good) except during a
    // contact loss, which reads 0 whatever the levels say.
    std::vector<ContactLevelChange> contactLevels;
    SquareWaveScaling squareWaveScaling = SquareWaveScaling::Divisor;
    // The board of the receiver that delivers the recording: its frames
    // (sampleBlocks) copy the square wave on boards 3 and 5 and scale it like
    // the EEG elsewhere, so the amplitudes are chosen to read as their levels
    // after that.
    int receiverBoard = 3;
    // Battery levels over time; empty keeps the battery value above.
    std::vector<BatteryLevelChange> batteryLevels;
    // Versions the device reports in its information text; 0 reports none.
    unsigned int headsetVersion = 0;
    unsigned int dongleVersion = 0;
    // Flat, humming, shared, drifting or stepped electrodes (SyntheticQuality.h); none by default.
    std::vector<QualityEvent> qualityEvents;
    // Band rises and channel faults for the Moodra detections (SyntheticMoodra.h).
    std::vector<BandRise> bandRises;
    std::vector<ChannelOverride> channelOverrides;
};

// One 128 Hz sample as the headset sends it.
struct Sample {
    bool lost = false; // lost on the way: not in the file, not in the stream
    int counter = 0;   // 0..127, 128 for the battery packet
    int battery = 0;
    std::array<int, 16> values{}; // 14-bit counts in packet order
    int gyroX = 0, gyroY = 0;     // 12 bits
};

struct Recording {
    Plan plan;
    std::vector<Sample> samples; // one per sample period, lost ones included
};

Recording generate(const Plan& plan);

// A minute (or the given length) of varied content: the bundled demo.
Plan demoPlan(double seconds = 60, uint64_t seed = 20240601);

// The demo with what the window can show placed early, not spread over its
// length: every TOUR_SECONDS the same round over the demo's rhythms, all
// within the round's first ninety seconds: contact changes on four
// electrodes (levels 3, 2, 1 and 0, then all good again), blinks, a look left
// and one right, a left and a right wink, a smile, a clench and a head
// movement. A round that would not fit is left out.
inline constexpr double TOUR_SECONDS = 120;
Plan demoTourPlan(double seconds = 600, uint64_t seed = 20240601);

// Facial activity over a quiet background of a few microvolts with an offset
// at AF4 (the background that the universal expression signature is trained
// on): each expression and each wink in turn, 2 s each with 2 s between them.
Plan facialPlan(double seconds = 60, uint64_t seed = 20240602);
// The background alone.
Plan facialBackgroundPlan(double seconds, uint64_t seed);

// Microvolts of an electrode's packet value, as the headset's streams scale it.
inline double microvolts(int count) {
    return (count - ZERO_MICROVOLT_COUNT) * MICROVOLTS_PER_COUNT;
}

// The recorded data file, one line per sample that was not lost.
std::string dataFileText(const Recording& recording);
// What went into the recording, for the tests and detections that use it.
std::string truthText(const Recording& recording);
// Writes the data file at path and the truth file at path + ".truth";
// throws std::runtime_error when either cannot be written.
void writeRecording(const Recording& recording, const std::string& path);

// One epoch cut from a recording, labelled from the recording's events.
struct LabelledEpoch {
    Matrix<double> samples; // channels x length, microvolts as the receiver streams scale them
    double start = 0;       // seconds from the first sample
    // Expression bit of the event that covers most of the epoch: blink 2,
    // winks 4 and 8, looks 16, an Expression its own bit; 0 for any other
    // event (muscle burst, contact loss, gyro motion); 1 (neutral) for none.
    int label = 1;
    double coverage = 1; // share of the epoch's samples inside that event (1 for neutral)
};

// Epochs of length samples every step samples, rows in the order of the given
// channel types (electrodes only); epochs that hold a lost sample are left out.
std::vector<LabelledEpoch> cutEpochs(const Recording& recording, const std::vector<int>& channels,
                                     int length = 64, int step = 16);

Packet encodePacket(const Sample& sample);
// The headset's packet stream: 32 bytes per sample that was not lost.
std::vector<uint8_t> encodePackets(const Recording& recording);
// The stream as a receiver with that serial number and layout flag sends it.
std::vector<uint8_t> encryptStream(const std::vector<uint8_t>& plain, const StreamKeyLayouts& layouts,
                                   const std::wstring& serial, int keyLayoutFlag);

// The battery value (0..127) that the headset reports at a level (-1 .. 4).
int batteryValueOfLevel(int level);

// The recording as the acquisition thread hands it to the engine main
// thread, in memory: the samples that were not lost, samplesPerBlock at a
// time (the last block may be shorter), each block one frame of the plan's
// receiver board (its channel list, through receiverFrame: list A, or lists
// B and C for boards 0 and 1 as BoardPacketLayout lays them out) with a CLOCK
// column of seconds from the first sample, transposed to channels x samples.
// Each entry of channels picks its frame column (the board's list followed by
// CLOCK when channels is empty); a type the frame lacks gives a row of zeros.
struct SampleBlocks {
    std::vector<int> channels;                  // one type per block row
    std::string deviceInfo;                     // as the receiver reports it
    std::vector<Zuvion::Matrix<double>> blocks; // channels x samples
};
SampleBlocks sampleBlocks(const Recording& recording, const std::vector<int>& channels = {},
                          int samplesPerBlock = 4);

// The research receiver's values of a sample: the 16 electrodes of the raw
// USB stream's channel list as 24-bit counts of 1/78 microvolt (0 for the
// four the headset does not carry), then gyro X and Y as they are and seven
// motion values of 0.
inline constexpr int RAW_USB_COUNTS_PER_PACKET_COUNT = 40; // 78 x MICROVOLTS_PER_COUNT
std::array<int32_t, 25> rawUsbValues(const Sample& sample);
// The recording as the research receiver sends it, plain: four 23-byte
// packets for each sample that was not lost, the frame counter being the
// sample's index mod 64 (so a lost sample is a lost frame).
std::vector<RawUsbPacket> encodeRawUsbPackets(const Recording& recording);

// Length of one trial of a training session.
inline constexpr double TRIAL_SECONDS = 10;

// The offsets a training session gives an action code 2^i (i = 1 .. 13): +6 dB
// in one band on one electrode pair, a different pair or band for each
// action. Push (2) raises 8-12 Hz on O1 and O2. Other codes are a
// std::invalid_argument.
std::map<int, BandDecibels> trainingOffsets(int action);

// A Mentrix training session over the demo's rhythms (without its events),
// with band noise on: `trials` rounds of 10-s trials of neutral and then each
// action in the given order, followed by held-out segments, one 10-s segment
// of each class in reverse order. Each action gets trainingOffsets. Actions
// that are not single action codes, repeated actions, or fewer than one trial
// are a std::invalid_argument.
Plan trainingSessionPlan(const std::vector<int>& actions, int trials = 3, uint64_t seed = 20240601);

} // namespace Zuvion::Synthetic
