#include "foundation/Log.h"
#include "input/ChannelTypes.h"
#include "input/DataFileStream.h"
#include "support/CountedProfile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zuvion;

namespace {

class DataFileStreamTest : public testing::Test {
protected:
    // A stream over a file holding content, reading linesPerRead lines a read.
    std::unique_ptr<DataFileStream> playback(const std::string& content, int linesPerRead = 4,
                                             const std::string& name = "recording.csv") {
        path = dir.file(name);
        ZuvTest::writeFile(path, content);
        return std::make_unique<DataFileStream>(path, 0.0001220703125, 1.0, linesPerRead, nullptr, clock);
    }

    // The rows of one read, or the read's answer when it gives no frame.
    static int readRows(DataFileStream& stream, int id, std::vector<std::vector<double>>* rows = nullptr) {
        Matrix<double>* frame = nullptr;
        const int result = stream.read(id, &frame);
        if (result != INPUT_READ_DATA) {
            EXPECT_EQ(frame, nullptr);
            return -result;
        }
        std::unique_ptr<Matrix<double>> owned(frame);
        if (rows) {
            rows->clear();
            for (unsigned int r = 0; r < frame->rows(); ++r) {
                rows->emplace_back();
                for (unsigned int c = 0; c < frame->cols(); ++c)
                    rows->back().push_back((*frame)(r, c));
            }
        }
        return static_cast<int>(frame->rows());
    }

    static std::vector<int> channels(DataFileStream& stream, int id) {
        std::vector<int> types;
        EXPECT_EQ(stream.channelList(id, &types), 0);
        return types;
    }

    static std::string lines(int count, const char* eol = "\n") {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::to_string(i) + "," + std::to_string(100 + i) + eol;
        return text;
    }

    ZuvTest::TempDir dir;
    ManualClock clock{1000};
    std::string path;
};

} // namespace

TEST_F(DataFileStreamTest, MakesUpSquareWaveAndCounterWhenTheLabelsHaveNeither) {
    auto stream = playback("units:microvolts,sampling:128,labels:AF3 F7 GYRO1\n10,20,5\n11,21,6\n");
    const int id = stream->nextNewDevice();
    ASSERT_NE(id, NO_DEVICE);
    EXPECT_EQ(channels(*stream, id), (std::vector<int>{AF3, F7, GYRO1, SQWAVE, COUNTER}));
    std::vector<std::vector<double>> rows;
    ASSERT_EQ(readRows(*stream, id, &rows), 2);
    EXPECT_EQ(rows[0], (std::vector<double>{10, 20, 5, 16382, 0}));
    EXPECT_EQ(rows[1], (std::vector<double>{11, 21, 6, 16382, 1}));
}

TEST_F(DataFileStreamTest, HeaderKeysSetScalesAndChannelList) {
    const struct {
        const char* header;
        double eegScale, gyroScale;
        std::vector<int> types;
    } cases[] = {
        {"labels:AF3 GYRO2,units:biosemis", 0.0001220703125, 1.0, {AF3, GYRO2, SQWAVE, COUNTER}},
        {"units:microvolts,eegScalingFactor:3,labels:F3", 1.0, 1.0, {F3, SQWAVE, COUNTER}},
        {"units:other,eegScalingFactor:3,labels:F3", 0.0001220703125, 1.0, {F3, SQWAVE, COUNTER}},
        {"eegScalingFactor:0.5128205128205129,gyroScalingFactor:2.5,labels:F3 COUNTER",
         0.5128205128205129,
         2.5,
         {F3, COUNTER}},
        {"eegScalingFactor:abc,gyroScalingFactor:,labels:SQWAVE F3", 0.0001220703125, 1.0, {SQWAVE, F3}},
        {"fileName:x.csv,headsetVersion:9,labels:OZ PO4 F3",
         0.0001220703125,
         1.0,
         {O1, O2, F3, SQWAVE, COUNTER}},
        {"labels:OZ PO4 O1", 0.0001220703125, 1.0, {OZ, PO4, O1, SQWAVE, COUNTER}},
        {"labels: AF3  F7,sampling:128",
         0.0001220703125,
         1.0,
         {UNMATCHED, AF3, UNMATCHED, F7, SQWAVE, COUNTER}},
        {"labels:FC1 PO3 BATTERY af3 MARKER",
         0.0001220703125,
         1.0,
         {FC1, PO3, UNMATCHED, UNMATCHED, MARKER, SQWAVE, COUNTER}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        auto stream = playback(std::string(c.header) + "\r\n");
        const int id = stream->nextNewDevice();
        ASSERT_NE(id, NO_DEVICE);
        EXPECT_EQ(stream->eegScale(), c.eegScale);
        EXPECT_EQ(stream->gyroScale(), c.gyroScale);
        EXPECT_EQ(channels(*stream, id), c.types);
    }
}

TEST_F(DataFileStreamTest, RowsAreScaledByChannelType) {
    auto stream = playback("units:biosemis,gyroScalingFactor:2,labels: AF3 GYRO1 COUNTER MARKER\n"
                           "7,8192,100,12,3\n");
    const int id = stream->nextNewDevice();
    std::vector<std::vector<double>> rows;
    ASSERT_EQ(readRows(*stream, id, &rows), 1);
    // The unmatched first column takes the first number unscaled.
    EXPECT_EQ(rows[0], (std::vector<double>{7, 1.0, 200, 12, 3}));
}

TEST_F(DataFileStreamTest, AFailedHeaderLineIsSkippedAndTheNextOneTried) {
    auto stream = playback("sampling:256,labels:AF3\nunits:microvolts\nsampling:128 ,labels:F7\n5\n");
    EXPECT_EQ(stream->nextNewDevice(), NO_DEVICE); // sampling other than 128
    EXPECT_EQ(stream->nextNewDevice(), NO_DEVICE); // no labels
    const int id = stream->nextNewDevice();
    ASSERT_NE(id, NO_DEVICE);
    EXPECT_EQ(stream->eegScale(), 1.0); // applied by the failed second line
    EXPECT_EQ(channels(*stream, id)[0], F7);
    EXPECT_EQ(stream->nextNewDevice(), NO_DEVICE); // announced already
}

TEST_F(DataFileStreamTest, FixedReadsKeepTheLastRowsAndEndOnce) {
    for (const char* eol : {"\n", "\r\n"}) {
        for (bool finalBreak : {true, false}) {
            std::string content = "labels:AF3 F7\n" + lines(10, eol);
            if (!finalBreak)
                content.resize(content.size() - std::strlen(eol));
            auto stream = playback(content);
            const int id = stream->nextNewDevice();
            std::vector<std::vector<double>> rows;
            EXPECT_EQ(readRows(*stream, id), 4);
            EXPECT_EQ(readRows(*stream, id), 4);
            ASSERT_EQ(readRows(*stream, id, &rows), 2);
            EXPECT_EQ(rows[1][1], 109 * 0.0001220703125);
            EXPECT_EQ(readRows(*stream, id), -INPUT_READ_ENDED);
            EXPECT_TRUE(stream->ended());
            stream->close(id);
            EXPECT_FALSE(stream->owns(id));
            EXPECT_EQ(stream->nextNewDevice(), NO_DEVICE);
            EXPECT_EQ(stream->count(), 1);
        }
    }
}

TEST_F(DataFileStreamTest, MalformedLinesAreSkippedAndNamed) {
    const std::string log = dir.file("log.txt");
    logSetFileName(log.c_str());
    logSetFlags(LOG_FLAG_FLUSH);
    const int threshold = logSetLevel(LOG_WARNING);

    auto stream = playback("labels:AF3 F7 MARKER\n"
                           "1,2,3\n"           // line 2
                           "4,5\n"             // fewer numbers than labels
                           "\n"                // empty: skipped, rows kept
                           "6,x,7\n"           // not a number
                           "8,9,10,junk,11\n"  // numbers beyond the labels are ignored
                           "nan,1,2\n"         // line 7
                           "1,inf,2\n"         // line 8
                           "1,2,1e13\n"        // line 9: absurd
                           "+12 , -13,\t14\n"  // line 10
                           "1,2,3abc\n"        // line 11
                           "1e400,2,3\n"       // line 12: beyond double
                           "+-1,2,3\n"         // line 13
                           "5e2,-0.25,1E-3\n", // line 14
                           100);
    const int id = stream->nextNewDevice();
    std::vector<std::vector<double>> rows;
    ASSERT_EQ(readRows(*stream, id, &rows), 4);
    const double s = 0.0001220703125;
    EXPECT_EQ(rows[0], (std::vector<double>{1 * s, 2 * s, 3, 16382, 0}));
    EXPECT_EQ(rows[1], (std::vector<double>{8 * s, 9 * s, 10, 16382, 1}));
    EXPECT_EQ(rows[2], (std::vector<double>{12 * s, -13 * s, 14, 16382, 2}));
    EXPECT_EQ(rows[3], (std::vector<double>{500 * s, -0.25 * s, 0.001, 16382, 3}));

    logClose();
    logSetLevel(threshold);
    const std::string text = ZuvTest::readFile(log);
    EXPECT_NE(text.find("line 3 skipped: fewer numbers than labels"), std::string::npos) << text;
    EXPECT_NE(text.find("line 5 skipped: a value that is not a number"), std::string::npos) << text;
    EXPECT_NE(text.find("line 7 skipped: a value that is not finite"), std::string::npos) << text;
    EXPECT_EQ(text.find("line 4 "), std::string::npos) << text; // the empty line is no fault
    EXPECT_EQ(text.find("line 6 "), std::string::npos) << text;
}

TEST_F(DataFileStreamTest, OverlongLinesAreSkipped) {
    const std::string longLine(DataFileStream::MAX_LINE_LENGTH + 1, '1');
    const std::string justFits = "1," + std::string(DataFileStream::MAX_LINE_LENGTH - 2, '0');
    auto stream = playback("labels:AF3 F7\n1,2\n" + longLine + "\n" + justFits + "\n3,4\n", 10);
    const int id = stream->nextNewDevice();
    std::vector<std::vector<double>> rows;
    ASSERT_EQ(readRows(*stream, id, &rows), 3); // a line of exactly 10239 characters is read
    EXPECT_EQ(rows[1][0], 1 * 0.0001220703125);
    EXPECT_EQ(rows[1][1], 0.0);
    EXPECT_EQ(rows[2][0], 3 * 0.0001220703125);
}

TEST_F(DataFileStreamTest, MadeUpCounterWrapsAfter128) {
    std::string content = "labels:AF3\n";
    for (int i = 0; i < 131; ++i)
        content += "1\n";
    auto stream = playback(content, 200);
    const int id = stream->nextNewDevice();
    std::vector<std::vector<double>> rows;
    ASSERT_EQ(readRows(*stream, id, &rows), 131);
    EXPECT_EQ(rows[128][2], 128);
    EXPECT_EQ(rows[129][2], 0);
    EXPECT_EQ(rows[130][2], 1);
}

TEST_F(DataFileStreamTest, RealTimePacingCarriesTheFractionOfAPeriod) {
    auto stream = playback("labels:AF3\n" + lines(400), 0);
    const int id = stream->nextNewDevice();
    EXPECT_EQ(readRows(*stream, id), -INPUT_READ_NOTHING_YET); // no time has passed
    clock.advanceMs(20);
    EXPECT_EQ(readRows(*stream, id), 2); // 2.56 periods
    int total = 2;
    // 980 ms more in uneven steps: exactly 128 samples in the whole second.
    for (int step = 0; step < 140; ++step) {
        clock.advanceMs(step % 2 ? 3 : 11);
        const int got = readRows(*stream, id);
        total += got > 0 ? got : 0;
    }
    EXPECT_EQ(total, 128);
}

TEST_F(DataFileStreamTest, DeviceQueriesNeedTheAnnouncedId) {
    int profilesDeleted = 0;
    ZuvProfile* hint = new ZuvTest::CountedProfile(profilesDeleted);
    path = dir.file("take,1:a\tb.csv");
    ZuvTest::writeFile(path, "labels:AF3\n1\n");
    DataFileStream stream(path, 1.0, 1.0, 4, hint, clock);
    int value = -5;
    std::string info;
    ZuvProfile* got = nullptr;
    EXPECT_EQ(stream.samplingRate(NO_DEVICE, &value), 1);
    EXPECT_EQ(stream.read(NO_DEVICE, nullptr), INPUT_READ_ENDED);

    const int id = stream.nextNewDevice();
    ASSERT_NE(id, NO_DEVICE);
    EXPECT_TRUE(stream.owns(id));
    EXPECT_FALSE(stream.owns(id + 1));
    EXPECT_EQ(stream.signalStatus(id + 1, &value), 1);
    EXPECT_EQ(stream.channelList(id + 1, nullptr), 1);
    EXPECT_EQ(stream.samplingRate(id, &value), 0);
    EXPECT_EQ(value, 128);
    EXPECT_EQ(stream.signalStatus(id, &value), 0);
    EXPECT_EQ(value, 128);
    EXPECT_EQ(stream.deviceInfo(id, &info), 0);
    EXPECT_EQ(info, "fileName:" + dir.path().string() +
                        "/take1ab.csv,sr:0.0078125,headsetVersion:1376,"
                        "dongleVersion:4624");
    EXPECT_EQ(stream.userHint(id, &got), 0);
    EXPECT_EQ(got, hint);
    // The profile went with the answer: the stream neither hands it out
    // again nor deletes it.
    std::unique_ptr<ZuvProfile> taken(got);
    EXPECT_EQ(stream.userHint(id, &got), 0);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(stream.executeInputDeviceCommand(id, "spd,1", nullptr));

    stream.close(id + 1); // not its id: nothing happens
    EXPECT_TRUE(stream.owns(id));
    stream.close(id);
    EXPECT_FALSE(stream.owns(id));
    EXPECT_EQ(stream.deviceInfo(id, &info), 1);
}

TEST_F(DataFileStreamTest, MissingFileOffersNothing) {
    int profilesDeleted = 0;
    {
        // A profile that was never handed out goes with the stream.
        DataFileStream unplayed(dir.file("absent.csv"), 1.0, 1.0, 4,
                                new ZuvTest::CountedProfile(profilesDeleted), clock);
        EXPECT_EQ(unplayed.nextNewDevice(), NO_DEVICE);
    }
    EXPECT_EQ(profilesDeleted, 1);
    DataFileStream stream(dir.file("absent.csv"), 1.0, 1.0, 4, nullptr, clock);
    EXPECT_EQ(stream.count(), 1);
    EXPECT_EQ(stream.nextNewDevice(), NO_DEVICE);
    EXPECT_EQ(stream.nextNewDevice(), NO_DEVICE);
    DataFileStream folder(dir.path().string(), 1.0, 1.0, 4, nullptr, clock);
    EXPECT_EQ(folder.nextNewDevice(), NO_DEVICE);
    // Created later, the file is found by a later poll.
    ZuvTest::writeFile(dir.file("absent.csv"), "labels:AF3\n1\n");
    EXPECT_NE(stream.nextNewDevice(), NO_DEVICE);
}
