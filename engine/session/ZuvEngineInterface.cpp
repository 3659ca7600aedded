#include "engine/session/ZuvEngineInterface.h"

#include "model/EngineErrorCodes.h"

namespace Zuvion {

// The rows follow the contact-quality entries of ZuvState. FP1 and FP2 are
// positions the 14-electrode headset does not have.
const ChannelInfo ZuvEngineInterface::CHANNEL_TABLE[CHANNEL_COUNT] = {
    {0, 1, "CMS", -0.134, 0.348, 0.128},      {1, 1, "DRL", -0.134, -0.348, 0.128},
    {2, 0, "FP1", 0.95, 0.309, -0.0349},      {3, 1, "AF3", 0.885, 0.376, 0.276},
    {4, 1, "F7", 0.587, 0.809, -0.0349},      {5, 1, "F3", 0.673, 0.545, 0.5},
    {6, 1, "FC5", 0.339, 0.883, 0.326},       {7, 1, "T7", 6.12e-17, 0.999, -0.0349},
    {8, 1, "P7", -0.587, 0.809, -0.0349},     {9, 1, "O1", -0.95, 0.309, -0.0349},
    {10, 1, "O2", -0.95, -0.309, -0.0349},    {11, 1, "P8", -0.587, -0.809, -0.0349},
    {12, 1, "T8", 6.12e-17, -0.999, -0.0349}, {13, 1, "FC6", 0.339, -0.883, 0.326},
    {14, 1, "F4", 0.673, -0.545, 0.5},        {15, 1, "F8", 0.587, -0.809, -0.0349},
    {16, 1, "AF4", 0.885, -0.376, 0.276},     {17, 0, "FP2", 0.95, -0.309, -0.0349},
};

int ZuvEngineInterface::channelInfo(int index, ChannelInfo* out) {
    if (!out || index < 0 || index >= CHANNEL_COUNT)
        return ZE_INVALID_ARGUMENT;
    *out = CHANNEL_TABLE[index];
    return ZE_SUCCESS;
}

int ZuvEngineInterface::profileStatusToError(int status) {
    switch (status) {
    case 0:
        return ZE_SUCCESS;
    case 1:
        return ZE_PROFILE_CONVERSION_FAILED;
    case 3:
        return ZE_BAD_PROFILE_ARCHIVE;
    default:
        return ZE_FAILURE;
    }
}

int ZuvEngineInterface::gyroStatusToError(int status) {
    switch (status) {
    case 0:
        return ZE_SUCCESS;
    case 1:
        return ZE_NO_SUCH_USER;
    case 2:
        return ZE_GYRO_NOT_READY;
    case 3:
        return ZE_NO_GYRO_DATA;
    default:
        return ZE_FAILURE;
    }
}

} // namespace Zuvion
