#include "input/KeyLayouts.h"
#include "input/StreamDecoder.h"
#include "input/StreamKey.h"
#include "support/TempDir.h"

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace Zuvion;

namespace {

// A fixture layout pair; the real receivers' layouts are a user setting.
const char* const FIXTURE_SETTINGS =
    "# test receiver settings\n"
    "RECEIVER_IDS 0x1234:0x0001   # another receiver setting\n"
    "KEY_LAYOUT_1 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S0 0x77\n"
    "\n"
    "KEY_LAYOUT_0 0xA0 0xA1 S3 s2 S1 S0 0xA6 0xA7 S0 S1 S2 S3 0xAC 0xAD 0xAE 0xaf\n";

std::vector<uint8_t> keyBytes(const StreamKey& key) {
    return std::vector<uint8_t>(key.data(), key.data() + 16);
}

std::vector<uint8_t> encrypt(const uint8_t* key, const std::vector<uint8_t>& plain) {
    CryptoPP::ECB_Mode<CryptoPP::AES>::Encryption cipher(key, 16);
    std::vector<uint8_t> out(plain.size());
    cipher.ProcessData(out.data(), plain.data(), plain.size());
    return out;
}

std::vector<uint8_t> packetBytes(int packets) {
    std::vector<uint8_t> bytes(static_cast<size_t>(packets) * 32);
    for (int i = 0; i < packets; ++i) {
        bytes[static_cast<size_t>(i) * 32] = static_cast<uint8_t>(i);             // counter
        bytes[static_cast<size_t>(i) * 32 + 1] = 0x80;                            // value[0] = 8192
        bytes[static_cast<size_t>(i) * 32 + 29] = static_cast<uint8_t>(0x60 + i); // gyro X
    }
    return bytes;
}

} // namespace

TEST(StreamKey, DecryptsTheAesKnownAnswerBlock) {
    // AES-128 example vector of FIPS-197, appendix C.1.
    const uint8_t key[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const uint8_t cipherText[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                    0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    const uint8_t plainText[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                   0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    StreamKey streamKey;
    streamKey.set(key);
    uint8_t out[16] = {};
    EXPECT_EQ(decryptStream(streamKey, out, cipherText, 16), 16u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), std::vector<uint8_t>(plainText, plainText + 16));
}

TEST(StreamKey, DecryptsBlocksIndependentlyAndDropsARemainder) {
    const uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> plain = packetBytes(2);
    const std::vector<uint8_t> cipherText = encrypt(key, plain);
    StreamKey streamKey;
    streamKey.set(key);
    std::vector<uint8_t> out(64, 0xEE);
    // 40 bytes: two whole blocks and 8 that are dropped, never zero-filled.
    EXPECT_EQ(decryptStream(streamKey, out.data(), cipherText.data(), 40), 32u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 32, plain.begin()));
    EXPECT_EQ(out[32], 0xEE);
    // A later block decrypts on its own.
    EXPECT_EQ(decryptStream(streamKey, out.data(), cipherText.data() + 48, 16), 16u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, plain.begin() + 48));
    EXPECT_EQ(decryptStream(streamKey, out.data(), cipherText.data(), 15), 0u);
}

TEST(KeyLayouts, BuildKeysFromTheLastFourSerialCharacters) {
    auto layouts = StreamKeyLayouts::parse(FIXTURE_SETTINGS);
    StreamKey key;
    layouts->buildKey(L"SN20Aw\x1234Z", 1, key); // last four: 'A' 'w' U+1234 'Z'
    const uint8_t a = 'A', w = 'w', u = 0x34, z = 'Z';
    EXPECT_EQ(keyBytes(key),
              (std::vector<uint8_t>{a, 0x00, w, 0x11, u, 0x22, z, 0x33, z, 0x44, u, 0x55, w, 0x66, a, 0x77}));
    layouts->buildKey(L"SN20Aw\x1234Z", 0, key);
    EXPECT_EQ(keyBytes(key),
              (std::vector<uint8_t>{0xA0, 0xA1, z, u, w, a, 0xA6, 0xA7, a, w, u, z, 0xAC, 0xAD, 0xAE, 0xAF}));
    layouts->buildKey(L"ABCD", 1, key); // fewer than five characters
    EXPECT_EQ(keyBytes(key), std::vector<uint8_t>(16, 0));
}

TEST(KeyLayouts, MalformedSettingsAreRefusedWithoutShowingValues) {
    const std::string good1 =
        "KEY_LAYOUT_1 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S0 0x77\n";
    const std::string good0 =
        "KEY_LAYOUT_0 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S0 0x77\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {good1, "KEY_LAYOUT_0 is missing"},
        {good1 + good0 + good1, "line 3: KEY_LAYOUT_1 appears twice"},
        {good1 + "KEY_LAYOUT_0 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S0\n",
         "fewer than 16"},
        {good1 + "KEY_LAYOUT_0 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S0 0x77 0x88\n",
         "more than 16"},
        {good1 + "KEY_LAYOUT_0 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S0 0x7G\n", "neither"},
        {good1 + "KEY_LAYOUT_0 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S4 0x77\n", "neither"},
        {good1 + "KEY_LAYOUT_0 S0 0x00 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S1 0x77\n",
         "exactly twice"},
        {good1 + "KEY_LAYOUT_0 S0 0x100 S1 0x11 S2 0x22 S3 0x33 S3 0x44 S2 0x55 S1 0x66 S0 0x77\n",
         "neither"},
    };
    for (const auto& c : cases) {
        try {
            StreamKeyLayouts::parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const KeyLayoutError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            for (const char* value : {"0x11", "0x7", "0x100", "S4"})
                EXPECT_EQ(what.find(value), std::string::npos) << what;
        }
    }
}

TEST(KeyLayouts, SettingsFileThatOthersMayWriteIsRefused) {
    ZuvTest::TempDir dir;
    const std::string path = dir.file("receiver.cfg");
    ZuvTest::writeFile(path, FIXTURE_SETTINGS);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_NE(StreamKeyLayouts::loadFile(path), nullptr);
    EXPECT_NE(loadConfiguredKeyLayouts(path), nullptr);

    for (mode_t mode : {0620, 0602, 0666}) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_THROW(StreamKeyLayouts::loadFile(path), ReceiverSettingsError) << std::oct << mode;
        EXPECT_EQ(loadConfiguredKeyLayouts(path), nullptr);
    }
    EXPECT_THROW(StreamKeyLayouts::loadFile(dir.path().string()), ReceiverSettingsError);
    EXPECT_EQ(loadConfiguredKeyLayouts(dir.file("missing.cfg")), nullptr);
    EXPECT_EQ(loadConfiguredKeyLayouts(""), nullptr);
}

TEST(KeyLayouts, SettingsPathComesFromTheEnvironmentOrTheConfigurationFolder) {
    const char* keep = std::getenv(RECEIVER_SETTINGS_ENV);
    const std::string kept = keep ? keep : "";
    const char* keepXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string keptXdg = keepXdg ? keepXdg : "";

    setenv(RECEIVER_SETTINGS_ENV, "/etc/somewhere/receiver-test.cfg", 1);
    EXPECT_EQ(receiverSettingsPath(), "/etc/somewhere/receiver-test.cfg");
    unsetenv(RECEIVER_SETTINGS_ENV);
    setenv("XDG_CONFIG_HOME", "/home/u/.cfg", 1);
    EXPECT_EQ(receiverSettingsPath(), "/home/u/.cfg/zuvion/receiver.cfg");

    if (keep)
        setenv(RECEIVER_SETTINGS_ENV, kept.c_str(), 1);
    if (keepXdg)
        setenv("XDG_CONFIG_HOME", keptXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

TEST(StreamDecoder, PlainBelowVersion1362AndDecryptedFrom1362) {
    auto layouts = StreamKeyLayouts::parse(FIXTURE_SETTINGS);
    const std::wstring serial = L"SN0012345678";
    StreamKey expectedKey;
    layouts->buildKey(serial, 1, expectedKey);

    const std::vector<uint8_t> plain = packetBytes(3);
    const std::vector<uint8_t> cipherText = encrypt(expectedKey.data(), plain);

    StreamDecoder decoder(layouts);
    decoder.buildStreamKey(serial);
    EXPECT_EQ(keyBytes(decoder.streamKey()), keyBytes(expectedKey));

    int battery = 127;
    std::vector<SampleRecord> records;
    ASSERT_TRUE(decoder.decode(plain.data(), plain.size(), 1361, battery, records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].counter, 2);
    EXPECT_EQ(records[2].value[0], 8192);
    EXPECT_EQ(records[2].gyroX, 0x62 * 16);

    std::vector<SampleRecord> decrypted;
    ASSERT_TRUE(decoder.decode(cipherText.data(), cipherText.size(), 1362, battery, decrypted));
    ASSERT_EQ(decrypted.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(decrypted[i].counter, records[i].counter);
        EXPECT_EQ(decrypted[i].value[0], 8192);
        EXPECT_EQ(decrypted[i].gyroX, records[i].gyroX);
    }
    // The plain bytes read as if encrypted turn into something else entirely.
    std::vector<SampleRecord> wrong;
    decoder.decode(plain.data(), plain.size(), 1362, battery, wrong);
    EXPECT_NE(wrong[1].value[0], 8192);
}

TEST(StreamDecoder, LayoutFlagsAreKeptPerDecoder) {
    auto layouts = StreamKeyLayouts::parse(FIXTURE_SETTINGS);
    const std::wstring serial = L"SN0012345678";
    StreamDecoder a(layouts), b(layouts);
    // The first read after start-up rebuilds the key.
    EXPECT_TRUE(a.keyLayoutChanged());
    a.rebuildKeyIfLayoutChanged(serial);
    b.rebuildKeyIfLayoutChanged(serial);
    EXPECT_FALSE(a.keyLayoutChanged());

    // Headset a reports a version with bits 8-11 set: layout 0 from its next read on.
    a.headsetVersionRead(0x0562);
    EXPECT_EQ(a.keyLayoutFlag(), 0);
    EXPECT_EQ(a.lastKeyLayoutFlag(), 1);
    a.rebuildKeyIfLayoutChanged(serial);
    b.headsetVersionRead(0x1062); // bits 8-11 clear: layout 1 stays
    EXPECT_FALSE(b.keyLayoutChanged());

    StreamKey key0, key1;
    layouts->buildKey(serial, 0, key0);
    layouts->buildKey(serial, 1, key1);
    EXPECT_EQ(keyBytes(a.streamKey()), keyBytes(key0));
    EXPECT_EQ(keyBytes(b.streamKey()), keyBytes(key1));
}

TEST(StreamDecoder, EncryptedStreamWithoutLayoutsDeliversNothing) {
    StreamDecoder decoder(nullptr);
    decoder.buildStreamKey(L"SN0012345678");
    const std::vector<uint8_t> bytes = packetBytes(4);
    int battery = 127;
    std::vector<SampleRecord> records;
    EXPECT_FALSE(decoder.decode(bytes.data(), bytes.size(), 1400, battery, records));
    EXPECT_TRUE(records.empty());
    EXPECT_TRUE(decoder.decode(bytes.data(), bytes.size(), 1000, battery, records)); // plain still works
    EXPECT_EQ(records.size(), 4u);
}
