#include "model/HardwareConfig.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zuvion;

TEST(HardwareConfig, BuildRecordAndItsCopy) {
    const HardwareConfig& config = hardwareConfig();
    EXPECT_EQ(&config, &hardwareConfig());
    HardwareConfig copy = config;
    for (const HardwareConfig* c : {&config, static_cast<const HardwareConfig*>(&copy)}) {
        EXPECT_EQ(c->version, "1.0.0.0");
        EXPECT_EQ(c->build, "25199");
        EXPECT_EQ(c->harness, 0);
        EXPECT_EQ(c->board, 3);
        EXPECT_EQ(c->inputMode, 2);
        EXPECT_EQ(c->mapping, 0);
        EXPECT_EQ(c->sqMode, 1);
    }
    copy.version[0] = '9';
    EXPECT_EQ(config.version, "1.0.0.0");
}

TEST(HardwareConfig, DisplayNamesOfEveryCode) {
    struct Case {
        std::string (*name)(unsigned int);
        unsigned int code;
        const char* expected;
    } cases[] = {
        {harnessName, 0, "Velcor"},
        {harnessName, 1, "Brinel"},
        {harnessName, 2, "Jellun"},
        {harnessName, 3, "Tinvex"},
        {harnessName, 4, "Shielded Tinvex"},
        {harnessName, 5, "Unknown harness"},
        {harnessName, 0xFFFFFFFFu, "Unknown harness"},
        {boardName, 0, "SDK Board"},
        {boardName, 1, "Consumer 1.3"},
        {boardName, 2, "Consumer 1.5"},
        {boardName, 3, "Consumer 1.5.1"},
        {boardName, 4, "Consumer 1.5.2"},
        {boardName, 5, "Consumer 3.0"},
        {boardName, 6, "Consumer 4.0"},
        {boardName, 7, "Unknown board"},
        {mappingName, 0, "SF Mapping"},
        {mappingName, 1, "Sydney Mapping"},
        {mappingName, 2, "Unknown mapping"},
        {sqModeName, 0, "SQ On"},
        {sqModeName, 1, "SQ Off"},
        {sqModeName, 2, "Unknown SQ mode"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name(c.code), c.expected) << c.expected;
}
