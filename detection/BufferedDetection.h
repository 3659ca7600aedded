#pragma once
// The detection from which every concrete detection derives. It picks the
// rows of the channels the detection asked for out of each sample block,
// keeps them in a sample buffer, cuts the buffer into segments of a fixed
// length advanced by a fixed step, and hands each segment to detect().
//
// What a derived class provides: a constructor that passes the segment
// length and step (seconds) and then calls setChannels with its channel
// types; clone; detect; setDefaultParameters; applyOptimization and
// clearOptimization; usually its own init (starting with
// BufferedDetection::init), stop and parameterSanityCheck.
//
// Segment indices handed to detect():
//   0, 1, 2 ...       the segments cut during one run() call, counted from 0
//                     in every call;
//   SEGMENT_NONE (-1) the call cut no segment; the argument is the empty
//                     matrix;
//   SEGMENT_DISABLED (-2) the detection is disabled; the argument is the
//                     whole sample buffer, zeroed right after the call.
//
// Channels: setSession looks up each requested channel, in order, in the
// session's channel list, after the redirections of "channelRemap.cfg" in
// the working directory (ChannelRemap.h: a channel the file does not list
// keeps its own type). When one is missing the detection has no channels:
// init answers 1, blocks are ignored and run() reaches detect() only with
// SEGMENT_NONE (or SEGMENT_DISABLED). Nothing throws out of setSession.
//
// Parameters: readParameter and its siblings read the session's profile
// through one ParameterReader per detection (DetectionParameters.h: a missing
// key gets its default written, a bad value gives the default and one
// warning per key and init). Derived classes read every parameter that way.
//
// Threads: engine main thread only, like every detection. The buffer never
// holds more than one segment plus one block while the detection is
// enabled, since each cut segment's step is dropped from its front. It cuts
// segments as MatrixStream::nextAndConsume would over a matrix of the
// buffered columns, but keeps the samples in rows with room to spare, so
// that a block is appended and a step dropped without copying the rest.

#include "detection/DetectionParameters.h"
#include "engine/session/Detection.h"
#include "foundation/numeric/Matrix.h"
#include "foundation/numeric/MatrixStream.h"

#include <memory>
#include <string>
#include <vector>

struct ZuvState;

namespace Zuvion {

class LogLimiter;
class ZuvProfile;

class BufferedDetection : public Detection {
public:
    static constexpr int SEGMENT_NONE = -1;
    static constexpr int SEGMENT_DISABLED = -2;

    // Empty buffer, no segment stream, no channels.
    BufferedDetection(float segmentLength, float segmentStep);
    // Deletes the segment stream.
    ~BufferedDetection() override;
    BufferedDetection& operator=(const BufferedDetection&) = delete;

    bool isTrainable() const override;
    // 1 without channels; else a new segment stream over an emptied buffer
    // (window rate x length, step rate x step samples) and 0.
    int init() override;
    // appendSamples, then every segment the buffer holds to detect (see the
    // indices above). Answers 0.
    int run(Matrix<double>& block) override;
    // Deletes the segment stream; the buffer keeps its content. Answers 0.
    int stop() override;
    // stop, the defaults into the session's profile, init; stop's non-zero
    // answer is returned at once.
    int reset() override;
    // Stores the session and maps the requested channels to rows of its
    // blocks (see Channels above).
    void setSession(UserSession* session) override;

    // Analyses one segment (channels x samples, rows in requested order).
    virtual int detect(Matrix<double>& segment, int index);
    // Appends the block's mapped rows to the buffer. Ignored without
    // channels; a block with too few rows for the mapped rows is skipped with
    // a rate-limited warning.
    virtual void appendSamples(Matrix<double>& block);
    // The next segment with its step dropped from the buffer; the empty
    // matrix without a stream or while the buffer holds less than a segment.
    virtual Matrix<double> nextSegment();
    // The requested channel types, in the order of the buffer's rows.
    virtual void setChannels(const std::vector<int>& channels);
    // Writes the detection's default parameters into the profile.
    virtual void setDefaultParameters(ZuvProfile* profile) = 0;

    float segmentLength() const { return m_segmentLength; }
    float segmentStep() const { return m_segmentStep; }
    const std::vector<int>& requestedChannels() const { return m_requestedChannels; }
    // The block row of each requested channel; empty without channels.
    const std::vector<int>& mappedRows() const { return m_mappedRows; }
    // The buffered samples, rows in requested order (the empty matrix when
    // nothing is buffered).
    Matrix<double> sampleBuffer() const;
    bool hasSegmentStream() const { return m_streaming; }

protected:
    // Copies the configuration (lengths and requested channels) into an
    // uninitialised detection without session, samples or stream, for clones.
    BufferedDetection(const BufferedDetection& other);

    // The session's profile and state record; null without a session.
    ZuvProfile* profile() const;
    ZuvState* state() const;
    // The class name, for messages.
    const std::string& detectionName() const;

    double readParameter(const DetectionParameter& parameter);
    float readFloatParameter(const DetectionParameter& parameter);
    int readIntParameter(const DetectionParameter& parameter);

    // What applyOptimization does with its verdict: enabled while the
    // detection is kept (enable() called only when disabled), else disabled.
    void enableWhile(bool kept);

private:
    // Buffered columns, counting a lone row holding one 0 as none: what the
    // empty matrix would stand for.
    unsigned int bufferedColumns() const;
    double* bufferRow(unsigned int r) { return m_samples.data() + std::size_t(r) * m_capacity + m_first; }
    const double* bufferRow(unsigned int r) const {
        return m_samples.data() + std::size_t(r) * m_capacity + m_first;
    }
    // Empties the buffer (nothing to drop later).
    void clearBuffer();
    // Room for count more columns after the buffered ones.
    void reserveColumns(unsigned int count);
    // Drops count columns from the front; those not buffered yet are dropped
    // as they arrive.
    void dropColumns(unsigned int count);

    // rows x m_capacity, row-major; row r's buffered samples are the columns
    // m_first .. m_first + m_count - 1 of its row.
    std::vector<double> m_samples;
    unsigned int m_rows = 0;
    unsigned int m_capacity = 0;
    unsigned int m_first = 0;
    unsigned int m_count = 0;
    unsigned int m_skip = 0; // columns still to drop from the front as they arrive
    // The segment stream's geometry (MatrixStream's samples of rate x seconds);
    // no segment before init and after stop.
    bool m_streaming = false;
    int m_window = 0;
    int m_step = 0;
    Matrix<double> m_spareSegment; // the last segment analysed, its array kept for the next
    float m_segmentLength;
    float m_segmentStep;
    std::vector<int> m_mappedRows;
    std::vector<int> m_requestedChannels;
    ParameterReader m_parameters;
    std::unique_ptr<LogLimiter> m_blockWarnings;
    mutable std::string m_name; // filled on first use, after construction
};

} // namespace Zuvion
