// Every reader of the input layer meets a FIFO where it expects a file: it
// must refuse it at once instead of waiting in open for a writer.

#include "input/CqConfig.h"
#include "input/DataFileStream.h"
#include "input/HidReceiverIds.h"
#include "input/KeyLayouts.h"
#include "input/LineReader.h"
#include "input/ReceiverSettings.h"
#include "support/Fifo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace Zuvion;

TEST(InputReaders, AFifoInPlaceOfAFileIsRefusedWithoutWaitingForAWriter) {
    ZuvTest::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ZuvTest::makeFifo(fifo);
    ManualClock clock{1000};
    const std::vector<std::pair<const char*, std::function<bool()>>> readers = {
        {"LineReader", [&] { return LineReader().open(fifo); }},
        {"recorded data file",
         [&] { return DataFileStream(fifo, 1.0, 1.0, 4, nullptr, clock).nextNewDevice() != NO_DEVICE; }},
        {"receiver settings",
         [&] {
             try {
                 readReceiverSettingsFile(fifo);
                 return true;
             } catch (const ReceiverSettingsError& e) {
                 return std::string(e.what()).find("not a regular file") == std::string::npos;
             }
         }},
        {"key layouts", [&] { return loadConfiguredKeyLayouts(fifo) != nullptr; }},
        {"receiver ids", [&] { return !loadReceiverIds(fifo).empty(); }},
        {"CQ.cfg", [&] { return loadCqConfig(fifo).slope != CqSettings::builtIn().slope; }},
    };
    for (const auto& reader : readers) {
        bool accepted = true;
        EXPECT_TRUE(ZuvTest::finishesWithoutAWriter(fifo, [&] { accepted = reader.second(); }))
            << reader.first;
        EXPECT_FALSE(accepted) << reader.first;
    }
}
