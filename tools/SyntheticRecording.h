#pragma once
// Seeded synthetic headset recordings with known content, for tests,
// benchmarks and the bundled demo recording: band rhythms per electrode,
// eye blinks and looks, muscle bursts, mains hum, contact loss, lost packets
// and head motion. A recording can be written as a recorded data file (with
// a truth file beside it) or encoded as the headset's packet stream,
// optionally encrypted with given key layouts.

#include "input/KeyLayouts.h"
#include "input/PacketDecoder.h"
#include "input/RawUsbRecord.h"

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

enum class EventKind { Blink, LookLeft, LookRight, MuscleBurst, ContactLoss, LostPackets, GyroMotion };

struct Event {
    EventKind kind;
    double start = 0;     // seconds from the first sample
    double duration = 0;  // seconds
    double amplitude = 0; // microvolts (gyro units for motion); 0 takes the kind's default
    int channel = -1;     // the electrode (ChannelType) of a contact loss; -1 for all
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

Packet encodePacket(const Sample& sample);
// The headset's packet stream: 32 bytes per sample that was not lost.
std::vector<uint8_t> encodePackets(const Recording& recording);
// The stream as a receiver with that serial number and layout flag sends it.
std::vector<uint8_t> encryptStream(const std::vector<uint8_t>& plain, const StreamKeyLayouts& layouts,
                                   const std::wstring& serial, int keyLayoutFlag);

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
