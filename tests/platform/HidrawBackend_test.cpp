// The Linux backend on a machine that may have no HID device at all: what
// it must do whatever is plugged in.

#include "platform/HidrawBackend.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zuvion;

TEST(HidrawBackend, OpensOnlyHidrawNodesAndPollsWithoutBlocking) {
    HidrawBackend backend;
    for (const HidDeviceInfo& info : backend.enumerate())
        EXPECT_EQ(info.path.rfind("/dev/hidraw", 0), 0u) << info.path;
    ZuvTest::TempDir dir;
    ZuvTest::writeFile(dir.file("hidraw0"), "not a device");
    for (const std::string& path : {dir.file("hidraw0"), std::string("/dev/null"), std::string("/dev/hidraw"),
                                    std::string("/dev/hidraw0/../null"), std::string("")})
        EXPECT_FALSE(backend.open(path)) << path;
    if (auto monitor = backend.monitorChanges())
        monitor->poll(); // returns at once when nothing changed
}
